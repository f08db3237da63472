/*
 * Allocates pixel storage with padded rows and finds the part of a picture that shows.
 */
#include "renderer/Surface.h"

#include <algorithm>

#include "system/PixelMemory.h"

namespace velmora {

void PixelBuffer::Free::operator()(uint32_t* p) const { FreePixels(p, bytes); }

PixelBuffer::PixelBuffer(uint32_t width, uint32_t height) : width_(width), height_(height) {
  // Rounds up to a multiple of 16 pixels: 1000 becomes 1008, 1024 stays.
  pitch_ = (static_cast<size_t>(width) + 15) & ~static_cast<size_t>(15);
  const size_t bytes = pitch_ * height * sizeof(uint32_t);
  data_ = std::unique_ptr<uint32_t, Free>(static_cast<uint32_t*>(AllocatePixels(bytes)), Free{bytes});
}

Rect OpaqueBounds(const PixelBuffer& px) {
  // Starts inside out, so the first visible pixel sets every edge; with none, left stays at or
  // above right and the result is empty.
  Rect r{static_cast<int32_t>(px.Width()), static_cast<int32_t>(px.Height()), 0, 0};
  for (uint32_t y = 0; y < px.Height(); ++y) {
    const uint32_t* row = px.Row(y);
    for (uint32_t x = 0; x < px.Width(); ++x)
      if (row[x] >> 24 != 0) {
        r.left = std::min(r.left, static_cast<int32_t>(x)), r.right = std::max(r.right, static_cast<int32_t>(x) + 1);
        // Rows are visited downwards, so the latest hit is the lowest.
        r.top = std::min(r.top, static_cast<int32_t>(y)), r.bottom = static_cast<int32_t>(y) + 1;
      }
  }
  return r.left < r.right ? r : Rect{};
}

}  // namespace velmora
