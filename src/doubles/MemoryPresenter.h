#pragma once
// Keeps the last frame shown in memory, for tests and replays to look at.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/Presenter.h"

namespace velmora {

class MemoryPresenter : public Presenter {
 public:
  HRESULT Present(const uint32_t* pixels, size_t pitchPixels, uint32_t width, uint32_t height) override;
  const std::vector<uint32_t>& Frame() const { return frame_; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t At(uint32_t x, uint32_t y) const { return frame_[static_cast<size_t>(y) * width_ + x]; }
  int PresentCount() const { return presentCount_; }

 private:
  std::vector<uint32_t> frame_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  int presentCount_ = 0;
};

}  // namespace velmora
