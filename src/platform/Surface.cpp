/*
 * Allocates zeroed pixel storage on a 64-byte boundary, with each row padded to whole groups of 16
 * pixels.
 */
#include "platform/Surface.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace velmora {

void PixelBuffer::Free::operator()(uint32_t* p) const { std::free(p); }

PixelBuffer::PixelBuffer(uint32_t width, uint32_t height) : width_(width), height_(height) {
  // Rounds up to a multiple of 16: width 100 gives pitch 112.
  pitch_ = (static_cast<size_t>(width) + 15) & ~static_cast<size_t>(15);
  size_t bytes = pitch_ * height * sizeof(uint32_t);
  if (bytes == 0) bytes = 64;
  void* p = std::aligned_alloc(64, (bytes + 63) & ~static_cast<size_t>(63));
  if (p == nullptr) throw std::bad_alloc();
  std::memset(p, 0, bytes);
  data_.reset(static_cast<uint32_t*>(p));
}

}  // namespace velmora
