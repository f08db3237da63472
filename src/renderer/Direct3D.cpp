/*
 * Builds the renderer in two steps, first the factory and then a device that takes ownership of
 * the platform's presenter, with null returned when the platform cannot supply either.
 */
#include "renderer/Direct3D.h"

#include "system/PixelMemory.h"

namespace velmora {

std::unique_ptr<RenderDevice> Direct3D::CreateDevice(NativeWindow* window) {
  auto presenter = platform_.CreatePresenter(window);
  if (!presenter) return nullptr;
  return std::make_unique<RenderDevice>(std::move(presenter));
}

std::unique_ptr<Direct3D> CreateDirect3D(Platform& platform) {
  FixLargeAllocationPolicy();  // before the first picture is decoded
  if (!platform.CanCreateDirect3D()) return nullptr;
  // The factory keeps a reference, so the platform must outlive it.
  return std::make_unique<Direct3D>(platform);
}

}  // namespace velmora
