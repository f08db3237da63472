// The perspective half of the view: its tables, the warp drawn on two threads, the warp kept while the view stays
// (with the overlay painted into it and taken out again), and the rows a change in the picture warps again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "panorama/PanoramaView.h"
#include "panorama/Warp.h"

namespace velmora {

void PanoramaView::PrepareWarp() const {
  const uint32_t width = picture_.Width(), height = picture_.Height();
  if (warpWidth_ == width && warpHeight_ == height) return;
  warpWidth_ = width;
  warpHeight_ = height;
  // A cylinder of radius r pixels; the focal length f makes the view span the angle the flat view spans.
  const double r = width / kTwoPi, h = HalfWidth();
  const double f = h / std::tan(h / r);
  const size_t columns = static_cast<size_t>(right_ - left_);
  warpColumn_.resize(columns);
  std::vector<int32_t> step(columns), base(columns);
  for (size_t i = 0; i < columns; ++i) {
    const double dx = static_cast<double>(i) - h;
    warpColumn_[i] = static_cast<float>(r * std::atan(dx / f));
    const float scale = static_cast<float>(r / std::sqrt(f * f + dx * dx));  // rows per screen row
    step[i] = static_cast<int32_t>(std::lround(scale * 65536.0f));
    // The source row of the view's top row, in 16.16; each row below adds the step, in drawing and in mapping alike.
    const double cy = (bottom_ - top_) / 2.0;
    base[i] = static_cast<int32_t>(std::lround((sourceTop_ + cy - cy * scale) * 65536.0));
  }
  warpRows_ = warp::MakeRows(std::move(base), std::move(step), bottom_ - top_, static_cast<int32_t>(height));
  // Aligned, so the vector paths' loads and stores of a group never straddle two cache lines.
  blended_ = PixelBuffer(static_cast<uint32_t>(columns), static_cast<uint32_t>(warpRows_.ringRows) * 2);
}

void PanoramaView::WarpPoint(int32_t x, int32_t y, float& pictureX, int32_t& rowFixed) const {
  PrepareWarp();
  const size_t i = static_cast<size_t>(x - left_);
  pictureX = position_ + warpColumn_[i];
  rowFixed = warpRows_.base[i] + (y - top_) * warpRows_.step[i];
}

void PanoramaView::DrawWarped(const Overlay* overlay) {
  PrepareWarp();
  const int32_t yStart = std::max(top_, 0), yEnd = std::min(bottom_, static_cast<int32_t>(RenderDevice::kHeight));
  const int32_t xEnd = std::min<int32_t>(right_ - left_, static_cast<int32_t>(RenderDevice::kWidth) - left_);
  if (left_ < 0 || xEnd <= 0 || yStart >= yEnd) return;  // the game's view always lies inside the screen
  const Span span{yStart, yEnd, xEnd};
  PixelBuffer& dst = device_->OverwriteRows(yStart, yEnd, left_, left_ + xEnd);
  // A view that has not moved shows what it showed: a still frame costs a copy. Turning frames warp straight to the
  // screen; the second frame at one place keeps its warp.
  if (warpedValid_ && warpedPosition_ == position_) {
    ShowKept(overlay, dst, span);
    return;
  }
  const bool keep = warpedPosition_ == position_;
  WarpAnew(overlay, dst, span);
  warpedPosition_ = position_;
  warpedValid_ = false;
  overlaidBy_ = nullptr;
  if (keep) Keep(dst, span);
  if (overlay) PaintOverlay(*overlay, dst, yStart, yEnd);  // over the frame, never into the kept warp
}

void PanoramaView::ShowKept(const Overlay* overlay, PixelBuffer& dst, const Span& span) {
  if (overlay) overlay->Prepare();
  if (overlaidBy_ && (overlay != overlaidBy_ || overlay->Version() != overlaidVersion_)) Uncover();
  if (dirtyTop_ <= dirtyBottom_) WarpChangedAgain(overlay, span);
  if (overlay && !overlaidBy_) {
    covered_.clear();
    coveredRow_.assign(warped_.Height() + 1, 0);
    CoverRows(*overlay, span.yStart - top_, span.yEnd - top_);
    overlaidBy_ = overlay, overlaidVersion_ = overlay->Version();
  }
  const size_t rowBytes = static_cast<size_t>(span.xEnd) * 4;
  for (int32_t y = span.yStart; y < span.yEnd; ++y)
    std::memcpy(dst.Row(static_cast<uint32_t>(y)) + left_, warped_.Row(static_cast<uint32_t>(y - top_)), rowBytes);
}

// Part of the picture changed under a still view: only the rows that show it are warped again, on this thread.
// Only the columns that show it, too: a warped pixel reads no screen column but its own.
void PanoramaView::WarpChangedAgain(const Overlay* overlay, const Span& span) {
  const PixelBuffer& src = picture_.GetSurface()->Pixels();
  const int32_t from = std::max(dirtyTop_, span.yStart - top_), to = std::min(dirtyBottom_ + 1, span.yEnd - top_);
  const int32_t firstColumn = dirtyLeft_, endColumn = std::min(dirtyRight_ + 1, span.xEnd);
  dirtyTop_ = 0, dirtyBottom_ = -1;
  if (from >= to || firstColumn >= endColumn) return;
  if (overlaidBy_) UncoverRows(from, to);  // the rows' other columns keep what they show
  const warp::Frame again{&warpRows_,
                          &warpColumns_,
                          src.Data(),
                          src.Pitch(),
                          static_cast<int32_t>(src.Height()),
                          warped_.Row(static_cast<uint32_t>(from)),
                          from,
                          warped_.Pitch(),
                          span.xEnd,
                          firstColumn,
                          endColumn};
  bands_.Reset(from, to);
  bands_.Open();
  warp::DrawBands(again, bands_, warp::End::Top, blended_.Data());
  if (overlaidBy_) CoverRows(*overlay, from, to);
}

void PanoramaView::WarpAnew(const Overlay* overlay, PixelBuffer& dst, const Span& span) {
  const PixelBuffer& src = picture_.GetSurface()->Pixels();
  dirtyTop_ = 0, dirtyBottom_ = -1;                                                // drawn whole
  static const int cores = static_cast<int>(std::thread::hardware_concurrency());  // asked once: it reads a file
  const int threads = warpThreads_ > 0 ? warpThreads_ : std::min(cores, 2);
  const warp::Frame frame{&warpRows_,
                          &warpColumns_,
                          src.Data(),
                          src.Pitch(),
                          static_cast<int32_t>(src.Height()),
                          dst.Row(static_cast<uint32_t>(span.yStart)) + left_,
                          span.yStart - top_,
                          dst.Pitch(),
                          span.xEnd};
  bands_.Reset(span.yStart - top_, span.yEnd - top_);
  // The helper's part: it draws from the bottom up into the second ring. Lives until the helper is waited for.
  struct Lower {
    const warp::Frame* frame;
    warp::Bands* bands;
    uint32_t* ring;
  } lower{&frame, &bands_, blended_.Row(static_cast<uint32_t>(warpRows_.ringRows))};
  Worker* helper = nullptr;
  if (threads > 1 && span.yEnd - span.yStart >= 2) {
    if (!lentHelper_ && !helper_) helper_ = std::make_unique<Worker>();  // once per view
    helper = lentHelper_ ? lentHelper_ : helper_.get();
    // Woken first, as waking takes a while: it waits for the bands to open while the columns are made here.
    helper->Start(
        [](void* p) {
          const auto* part = static_cast<const Lower*>(p);
          warp::DrawBands(*part->frame, *part->bands, warp::End::Bottom, part->ring);
        },
        &lower);
  }
  warp::FillColumns(warpColumns_, position_, warpColumn_, static_cast<int32_t>(src.Width()),
                    static_cast<int32_t>(src.Pitch()));
  bands_.Open();
  if (overlay) overlay->Prepare();  // meanwhile the helper takes more of the bands
  warp::DrawBands(frame, bands_, warp::End::Top, blended_.Data());
  if (helper) helper->Wait();
}

// The frame just warped, kept to show again while the view stays.
void PanoramaView::Keep(const PixelBuffer& dst, const Span& span) {
  const int32_t columns = right_ - left_, rows = bottom_ - top_;
  if (warped_.Width() != static_cast<uint32_t>(columns) || warped_.Height() != static_cast<uint32_t>(rows))
    warped_ = PixelBuffer(static_cast<uint32_t>(columns), static_cast<uint32_t>(rows));  // once per view
  const size_t rowBytes = static_cast<size_t>(span.xEnd) * 4;
  for (int32_t y = span.yStart; y < span.yEnd; ++y)
    std::memcpy(warped_.Row(static_cast<uint32_t>(y - top_)), dst.Row(static_cast<uint32_t>(y)) + left_, rowBytes);
  warpedValid_ = true;
}

void PanoramaView::CoverRows(const Overlay& overlay, int32_t from, int32_t to) {
  const uint32_t columns = warped_.Width();
  fresh_.clear();
  freshCount_.clear();
  const int32_t x0 = std::max(left_, 0), x1 = std::min(right_, left_ + static_cast<int32_t>(columns));
  for (int32_t r = from; r < to; ++r) {
    const size_t before = fresh_.size();
    if (x0 < x1) overlay.PaintRow(r + top_, warped_.Row(static_cast<uint32_t>(r)) + (x0 - left_), x0, x1, &fresh_);
    if (x0 > left_)  // the places count from the row's start
      for (size_t i = before; i < fresh_.size(); ++i) fresh_[i].x += static_cast<uint32_t>(x0 - left_);
    freshCount_.push_back(static_cast<uint32_t>(fresh_.size() - before));
  }
  // In place of what the rows held before (nothing: never painted, or put back before part of them was warped again).
  const uint32_t begin = coveredRow_[static_cast<size_t>(from)], end = coveredRow_[static_cast<size_t>(to)];
  covered_.erase(covered_.begin() + begin, covered_.begin() + end);
  covered_.insert(covered_.begin() + begin, fresh_.begin(), fresh_.end());
  uint32_t at = begin;
  for (int32_t r = from; r < to; ++r) {
    coveredRow_[static_cast<size_t>(r)] = at;
    at += freshCount_[static_cast<size_t>(r - from)];
  }
  for (size_t r = static_cast<size_t>(to); r < coveredRow_.size(); ++r) coveredRow_[r] = coveredRow_[r] - end + at;
}

void PanoramaView::UncoverRows(int32_t from, int32_t to) {
  for (size_t r = static_cast<size_t>(from); r < static_cast<size_t>(to) && r + 1 < coveredRow_.size(); ++r) {
    uint32_t* row = warped_.Row(static_cast<uint32_t>(r));
    // Backwards: a pixel painted twice (a rim under an edge) gets back what it held before the first.
    for (uint32_t i = coveredRow_[r + 1]; i > coveredRow_[r]; --i) row[covered_[i - 1].x] = covered_[i - 1].pixel;
  }
}

void PanoramaView::Uncover() {
  UncoverRows(0, static_cast<int32_t>(coveredRow_.size()));
  covered_.clear();
  coveredRow_.clear();
  overlaidBy_ = nullptr;
}

void PanoramaView::PictureChanged(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!DrawsInPerspective() || !warpedValid_ || warpedPosition_ != position_) return;  // the next draw reads it all
  const int32_t columns = right_ - left_, rows = bottom_ - top_;
  for (int32_t i = 0; i < columns && i < static_cast<int32_t>(warpColumns_.x0.size()); ++i) {
    const size_t k = static_cast<size_t>(i);
    const int32_t x0 = warpColumns_.x0[k], x1 = warpColumns_.x1[k];
    if ((x0 < left || x0 > right) && (x1 < left || x1 > right)) continue;
    // Each screen row blends two picture rows: any row from top - 1 to bottom reaches the change.
    const int64_t base = warpRows_.base[k], step = warpRows_.step[k];
    if (step <= 0) continue;
    // Rows past the picture's edges show its edge rows: a change there reaches to the view's end.
    const int32_t lastRow = static_cast<int32_t>(picture_.Height()) - 1;
    const int64_t first = top <= 0 ? 0 : (static_cast<int64_t>(top - 1) * 65536 - base) / step - 1;
    const int64_t last = bottom >= lastRow ? rows - 1 : (static_cast<int64_t>(bottom + 1) * 65536 - base) / step + 1;
    const int32_t y0 = static_cast<int32_t>(std::clamp<int64_t>(first, 0, rows - 1));
    const int32_t y1 = static_cast<int32_t>(std::clamp<int64_t>(last, 0, rows - 1));
    if (dirtyTop_ > dirtyBottom_) {
      dirtyTop_ = y0, dirtyBottom_ = y1, dirtyLeft_ = dirtyRight_ = i;
    } else {
      dirtyTop_ = std::min(dirtyTop_, y0), dirtyBottom_ = std::max(dirtyBottom_, y1);
      dirtyLeft_ = std::min(dirtyLeft_, i), dirtyRight_ = std::max(dirtyRight_, i);
    }
  }
}

}  // namespace velmora
