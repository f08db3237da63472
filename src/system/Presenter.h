#pragma once
// Shows a finished 1024 x 768 frame.
#include <cstddef>
#include <cstdint>

#include "system/Types.h"

namespace velmora {

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual HRESULT Present(const uint32_t* pixels, size_t pitchPixels, uint32_t width, uint32_t height) = 0;
};

}  // namespace velmora
