// The frame's clear, deferred: rows are cleared as they are first drawn over, and only those nothing covers at
// the end of the scene.
#include <algorithm>
#include <cstring>

#include "renderer/RenderDevice.h"

namespace velmora {

// Writes no pixels: every row is marked as owing the clear, and a band left from before is
// dropped.
void RenderDevice::Clear(uint32_t colour) {
  clearColour_ = colour;
  clearPending_.fill(true);
  bandTop_ = bandBottom_ = 0;
}

// Records a draw over columns x0 up to x1 in a band of rows whose clear is still owed. Equal
// bandTop_ and bandBottom_ mean no band is open. False means nothing was recorded: a row was
// already settled, the rows differ from the open band's, or the span list is full. Rows are not
// clamped, so they must lie within the buffer.
bool RenderDevice::JoinBand(int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
  if (bandTop_ == bandBottom_) {
    for (int32_t y = y0; y < y1; ++y)
      if (!clearPending_[static_cast<size_t>(y)]) return false;
    bandTop_ = y0;
    bandBottom_ = y1;
    bandSpanCount_ = 0;
  } else if (y0 != bandTop_ || y1 != bandBottom_ || bandSpanCount_ == bandSpans_.size()) {
    return false;
  }
  bandSpans_[bandSpanCount_++] = {x0, x1};
  // Sorted by left edge, one pass finds how far the spans reach without a gap. Spans 0-400 and
  // 400-700 reach 700; a next one starting at 710 stops the pass.
  std::sort(bandSpans_.begin(), bandSpans_.begin() + static_cast<std::ptrdiff_t>(bandSpanCount_));
  int32_t reach = 0;
  for (size_t i = 0; i < bandSpanCount_ && bandSpans_[i].first <= reach; ++i)
    reach = std::max(reach, bandSpans_[i].second);
  if (reach >= static_cast<int32_t>(kWidth)) {  // tiled whole: nothing left to clear
    for (int32_t y = y0; y < y1; ++y) clearPending_[static_cast<size_t>(y)] = false;
    bandTop_ = bandBottom_ = 0;
  }
  return true;
}

void RenderDevice::SettleBand() {
  if (bandTop_ == bandBottom_) return;
  PixelBuffer& px = backBuffer_.Pixels();
  for (int32_t y = bandTop_; y < bandBottom_; ++y) {
    uint32_t* row = px.Row(static_cast<uint32_t>(y));
    int32_t x = 0;  // the spans are sorted: fill the gaps between them
    for (size_t i = 0; i < bandSpanCount_; ++i) {
      if (bandSpans_[i].first > x) std::fill(row + x, row + bandSpans_[i].first, clearColour_);
      // The maximum matters when spans overlap: after 10-50, a span 20-30 must not pull x back to
      // 30, or drawn pixels would be cleared.
      x = std::max(x, bandSpans_[i].second);
    }
    if (x < static_cast<int32_t>(kWidth)) std::fill(row + x, row + kWidth, clearColour_);
    clearPending_[static_cast<size_t>(y)] = false;
  }
  bandTop_ = bandBottom_ = 0;
}

void RenderDevice::Settle(int32_t y0, int32_t y1) {
  // Band rows already hold drawn pixels though their clear is still pending. The band must be
  // settled first, or the full-row fill below would wipe them.
  if (y0 < bandBottom_ && bandTop_ < y1) SettleBand();
  PixelBuffer& px = backBuffer_.Pixels();
  for (int32_t y = std::max(y0, 0); y < std::min<int32_t>(y1, kHeight); ++y)
    if (clearPending_[static_cast<size_t>(y)]) {
      std::fill_n(px.Row(static_cast<uint32_t>(y)), kWidth, clearColour_);
      clearPending_[static_cast<size_t>(y)] = false;
    }
}

void RenderDevice::Cover(int32_t y0, int32_t y1) {
  // A band left open here would later fill its gaps over the pixels the caller is about to write.
  if (y0 < bandBottom_ && bandTop_ < y1) SettleBand();
  for (int32_t y = std::max(y0, 0); y < std::min<int32_t>(y1, kHeight); ++y)
    clearPending_[static_cast<size_t>(y)] = false;
}

Surface& RenderDevice::BackBuffer() {
  Settle(0, kHeight);
  return backBuffer_;
}

// The caller must replace each pixel of the rectangle. Full-width rows then need no clear, while
// narrower ones are cleared first for the pixels at their sides.
PixelBuffer& RenderDevice::OverwriteRows(int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
  if (x0 <= 0 && x1 >= static_cast<int32_t>(kWidth))
    Cover(y0, y1);
  else
    Settle(y0, y1);
  return backBuffer_.Pixels();
}

PixelBuffer& RenderDevice::RowsToDraw(int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
  if (!alphaBlend_) return OverwriteRows(y0, y1, x0, x1);
  Settle(y0, y1);  // a blend reads what is below
  return backBuffer_.Pixels();
}

}  // namespace velmora
