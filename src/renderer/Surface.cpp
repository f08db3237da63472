/*
 * Allocates and frees pixel storage whose rows are padded to whole groups of 16 pixels.
 */
#include "renderer/Surface.h"

#include "system/PixelMemory.h"

namespace velmora {

void PixelBuffer::Free::operator()(uint32_t* p) const { FreePixels(p, bytes); }

PixelBuffer::PixelBuffer(uint32_t width, uint32_t height) : width_(width), height_(height) {
  // Rounds up to a multiple of 16: width 1025 gives 1040.
  pitch_ = (static_cast<size_t>(width) + 15) & ~static_cast<size_t>(15);
  const size_t bytes = pitch_ * height * sizeof(uint32_t);
  data_ = std::unique_ptr<uint32_t, Free>(static_cast<uint32_t*>(AllocatePixels(bytes)), Free{bytes});
}

}  // namespace velmora
