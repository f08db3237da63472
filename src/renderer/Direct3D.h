#pragma once
// The factory of the one device, over the platform's presenter.
#include <cstdint>
#include <memory>

#include "renderer/RenderDevice.h"
#include "system/Platform.h"

namespace velmora {

// Stand-in for the Direct3D object: the factory of the one device.
class Direct3D {
 public:
  explicit Direct3D(Platform& platform) : platform_(platform) {}
  std::unique_ptr<RenderDevice> CreateDevice(NativeWindow* window);

 private:
  Platform& platform_;
};

std::unique_ptr<Direct3D> CreateDirect3D(Platform& platform);

}  // namespace velmora
