/*
 * Copies each presented picture row by row into a packed buffer, so a source pitch wider than the
 * picture leaves no gaps between the stored rows.
 */
#include "doubles/MemoryPresenter.h"

#include <cstring>

namespace velmora {

HRESULT MemoryPresenter::Present(const uint32_t* pixels, size_t pitchPixels, uint32_t width, uint32_t height) {
  // Sized once; later frames reuse the buffer.
  frame_.resize(static_cast<size_t>(width) * height);
  width_ = width;
  height_ = height;
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(frame_.data() + static_cast<size_t>(y) * width, pixels + y * pitchPixels, width * sizeof(uint32_t));
  ++presentCount_;
  return S_OK;
}

}  // namespace velmora
