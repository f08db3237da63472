#include "panorama/PanoramaView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "panorama/Warp.h"

namespace velmora {
namespace {
int32_t Trunc(float f) { return static_cast<int32_t>(f); }

constexpr double kTwoPi = 6.283185307179586;
// Half the view's angle beyond which a perspective view would stretch its edges too far: 70 degrees.
constexpr double kMaxHalfAngle = 1.2217;

}  // namespace

PanoramaView::PanoramaView(RenderDevice* device, float width, float height, float x, float y)
    : device_(device), picture_(device), backBuffer_(device) {
  left_ = Trunc(x);
  top_ = Trunc(y);
  right_ = Trunc(static_cast<float>(left_) + width);
  bottom_ = Trunc(static_cast<float>(top_) + height);
  backBuffer_.WrapBackBuffer();
}

bool PanoramaView::LoadImage(const char* fileName) {
  ForgetWarp();
  return picture_.LoadFile(fileName);
}

bool PanoramaView::AdoptImage(DecodedPicture picture) {
  ForgetWarp();
  return picture_.Adopt(std::move(picture));
}

void PanoramaView::SetPosition(float x) {
  const float w = W();
  if (x > w)
    position_ = 0.0f;
  else if (x < 0.0f)
    position_ = w;
  else
    position_ = x;
}

void PanoramaView::Turn(float from, float to, int32_t durationMs, int32_t direction, uint32_t now) {
  if (!turning_) {
    turnStart_ = now;
    turnDuration_ = durationMs;
    turnFrom_ = from;
    turnTo_ = to;
    turning_ = true;
    return;
  }
  const uint32_t elapsed = now - turnStart_;
  const float t = turnDuration_ > 0 ? static_cast<float>(elapsed) / static_cast<float>(turnDuration_) : 2.0f;
  if (t > 1.0f) {
    SetPosition(turnTo_);
    StopTurn();
    return;
  }
  const float w = W(), f = turnFrom_, dest = turnTo_;
  if (direction == 0) {
    if (dest < f) {
      SetPosition(static_cast<float>(Trunc(f - (f - dest) * t)));
    } else {
      const int32_t d = Trunc(w - dest + f);
      const int32_t s = Trunc(static_cast<float>(d) * t);
      int32_t p = Trunc(f - static_cast<float>(s));
      if (p < 0) p = Trunc(static_cast<float>(p) + w);
      SetPosition(static_cast<float>(p));
    }
  } else {
    if (dest > f) {
      SetPosition(static_cast<float>(Trunc(f + (dest - f) * t)));
    } else {
      const int32_t d = Trunc(w - f + dest);
      const int32_t s = Trunc(static_cast<float>(d) * t);
      const float q = static_cast<float>(s) + f;
      if (q > w)
        SetPosition(static_cast<float>(Trunc(q - w)));
      else
        SetPosition(q);
    }
  }
}

void PanoramaView::StopTurn() {
  turning_ = false;
  turnStart_ = 0;
  turnDuration_ = 0;
  turnFrom_ = 0.0f;
  turnTo_ = 0.0f;
}

void PanoramaView::CopyColumns(int32_t from, int32_t to, int32_t x) {
  const Rect r{from, Trunc(sourceTop_), to, Trunc(sourceTop_ + static_cast<float>(bottom_ - top_))};
  backBuffer_.CopyFrom(&picture_, &r, x, top_);  // a refused piece is simply not drawn
}

void PanoramaView::ForgetWarp() {
  warpedValid_ = false;
  overlaidBy_ = nullptr;
  warpedPosition_ = -1.0f;  // no position: the next warp is a new one
}

void PanoramaView::SetProjection(Projection projection) { projection_ = projection; }

bool PanoramaView::DrawsInPerspective() const {
  if (projection_ != Projection::Perspective || picture_.GetSurface() == nullptr || W() <= 0.0f) return false;
  return static_cast<double>(HalfWidth()) * kTwoPi / W() < kMaxHalfAngle;
}

uint32_t PanoramaView::PerspectiveRowsNeeded(uint32_t pictureWidth) {
  constexpr double h = screen::kWidth / 2.0, cy = screen::kViewHeight / 2.0, sourceTop = screen::kPictureTop;
  if (pictureWidth == 0 || h * kTwoPi / pictureWidth >= kMaxHalfAngle) return 0;
  const double r = pictureWidth / kTwoPi, f = h / std::tan(h / r);
  // The middle column steps r / f picture rows a screen row; the last row blends with the one below it.
  return static_cast<uint32_t>(std::ceil(sourceTop + cy + cy * r / f)) + 1;
}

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
  const PixelBuffer& src = picture_.GetSurface()->Pixels();
  const int32_t yStart = std::max(top_, 0), yEnd = std::min(bottom_, static_cast<int32_t>(RenderDevice::kHeight));
  const int32_t xEnd = std::min<int32_t>(right_ - left_, static_cast<int32_t>(RenderDevice::kWidth) - left_);
  if (left_ < 0 || xEnd <= 0 || yStart >= yEnd) return;  // the game's view always lies inside the screen
  PixelBuffer& dst = device_->OverwriteRows(yStart, yEnd, left_, left_ + xEnd);
  const size_t rowBytes = static_cast<size_t>(xEnd) * 4;
  // A view that has not moved shows what it showed: a still frame costs a copy. Turning frames warp straight to the
  // screen; the second frame at one place keeps its warp.
  if (warpedValid_ && warpedPosition_ == position_) {
    if (overlay) overlay->Prepare();
    if (overlaidBy_ && (overlay != overlaidBy_ || overlay->Version() != overlaidVersion_)) Uncover();
    if (dirtyTop_ <= dirtyBottom_) {
      // Part of the picture changed under a still view: only the rows that show it are warped again, on this thread.
      // Only the columns that show it, too: a warped pixel reads no screen column but its own.
      const int32_t from = std::max(dirtyTop_, yStart - top_), to = std::min(dirtyBottom_ + 1, yEnd - top_);
      const int32_t firstColumn = dirtyLeft_, endColumn = std::min(dirtyRight_ + 1, xEnd);
      dirtyTop_ = 0, dirtyBottom_ = -1;
      if (from < to && firstColumn < endColumn) {
        if (overlaidBy_) UncoverRows(from, to);  // the rows' other columns keep what they show
        const warp::Frame again{&warpRows_,
                                &warpColumns_,
                                src.Data(),
                                src.Pitch(),
                                static_cast<int32_t>(src.Height()),
                                warped_.Row(static_cast<uint32_t>(from)),
                                from,
                                warped_.Pitch(),
                                xEnd,
                                firstColumn,
                                endColumn};
        bands_.Reset(from, to);
        bands_.Open();
        warp::DrawBands(again, bands_, warp::End::Top, blended_.Data());
        if (overlaidBy_) CoverRows(*overlay, from, to);
      }
    }
    if (overlay && !overlaidBy_) {
      covered_.clear();
      coveredRow_.assign(warped_.Height() + 1, 0);
      CoverRows(*overlay, yStart - top_, yEnd - top_);
      overlaidBy_ = overlay, overlaidVersion_ = overlay->Version();
    }
    for (int32_t y = yStart; y < yEnd; ++y)
      std::memcpy(dst.Row(static_cast<uint32_t>(y)) + left_, warped_.Row(static_cast<uint32_t>(y - top_)), rowBytes);
    return;
  }
  const bool keep = warpedPosition_ == position_;
  dirtyTop_ = 0, dirtyBottom_ = -1;  // drawn whole
  const int32_t columns = right_ - left_;
  static const int cores = static_cast<int>(std::thread::hardware_concurrency());  // asked once: it reads a file
  const int threads = warpThreads_ > 0 ? warpThreads_ : std::min(cores, 2);
  const warp::Frame frame{&warpRows_,
                          &warpColumns_,
                          src.Data(),
                          src.Pitch(),
                          static_cast<int32_t>(src.Height()),
                          dst.Row(static_cast<uint32_t>(yStart)) + left_,
                          yStart - top_,
                          dst.Pitch(),
                          xEnd};
  bands_.Reset(yStart - top_, yEnd - top_);
  // The helper's part: it draws from the bottom up into the second ring. Lives until the helper is waited for.
  struct Lower {
    const warp::Frame* frame;
    warp::Bands* bands;
    uint32_t* ring;
  } lower{&frame, &bands_, blended_.Row(static_cast<uint32_t>(warpRows_.ringRows))};
  Worker* helper = nullptr;
  if (threads > 1 && yEnd - yStart >= 2) {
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
  warpedPosition_ = position_;
  warpedValid_ = false;
  overlaidBy_ = nullptr;
  if (keep) {
    const int32_t rows = bottom_ - top_;
    if (warped_.Width() != static_cast<uint32_t>(columns) || warped_.Height() != static_cast<uint32_t>(rows))
      warped_ = PixelBuffer(static_cast<uint32_t>(columns), static_cast<uint32_t>(rows));  // once per view
    for (int32_t y = yStart; y < yEnd; ++y)
      std::memcpy(warped_.Row(static_cast<uint32_t>(y - top_)), dst.Row(static_cast<uint32_t>(y)) + left_, rowBytes);
    warpedValid_ = true;
  }
  if (overlay) PaintOverlay(*overlay, dst, yStart, yEnd);  // over the frame, never into the kept warp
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

void PanoramaView::PaintOverlay(const Overlay& overlay, PixelBuffer& frame, int32_t y0, int32_t y1) const {
  const int32_t x0 = std::max(left_, 0), x1 = std::min(right_, static_cast<int32_t>(frame.Width()));
  y0 = std::max(y0, 0), y1 = std::min(y1, static_cast<int32_t>(frame.Height()));
  if (x0 >= x1) return;
  for (int32_t y = y0; y < y1; ++y) overlay.PaintRow(y, frame.Row(static_cast<uint32_t>(y)) + x0, x0, x1);
}

void PanoramaView::Draw(const Overlay* overlay) {
  if (picture_.GetSurface() == nullptr) return;
  if (DrawsInPerspective()) {
    DrawWarped(overlay);
    return;
  }
  if (overlay) overlay->Prepare();
  const float p = position_, h = HalfWidth(), w = W(), left = static_cast<float>(left_);

  // Right half, starting one column right of the position.
  const float rem = w - (p + 1.0f);
  if (h > rem) {
    CopyColumns(Trunc(p + 1.0f), Trunc(p + 1.0f + rem), Trunc(left + h));
    CopyColumns(0, Trunc(h - rem), Trunc(left + h + rem));
  } else {
    CopyColumns(Trunc(p + 1.0f), Trunc(p + 1.0f + h), Trunc(left + h));
  }

  // Left half, ending one column left of the position.
  if (p - h < 0.0f) {
    const int32_t n = Trunc(p) - 0;
    CopyColumns(0, Trunc(p), Trunc(left + h - static_cast<float>(n)));
    CopyColumns(Trunc(w - (h - static_cast<float>(n))), Trunc(w), left_);
  } else {
    const int32_t a = Trunc(p - h);
    const int32_t b = Trunc(static_cast<float>(a) + h);
    CopyColumns(a, b, Trunc(left + h - static_cast<float>(b - a)));
  }
  if (overlay) PaintOverlay(*overlay, device_->RowsToPaintOver(top_, bottom_), top_, bottom_);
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

bool PanoramaView::ShowsColumns(int32_t left, int32_t right) const {
  ColumnLook first, last;
  if (!LookOfColumn(left_, first) || !LookOfColumn(right_ - 1, last)) return false;
  // The view's columns run from the first to the last, across the seam when the last is left of the first.
  if (first.pictureX <= last.pictureX) return right >= first.pictureX && left <= last.pictureX;
  return right >= first.pictureX || left <= last.pictureX;
}

bool PanoramaView::LookOfColumn(int32_t x, ColumnLook& look) const {
  if (x < left_ || x >= right_ || picture_.Width() == 0) return false;
  int32_t y = 0;
  ScreenToImage(x, top_, look.pictureX, y);
  if (DrawsInPerspective()) {
    PrepareWarp();
    const size_t i = static_cast<size_t>(x - left_);
    look.rowBase = warpRows_.base[i] + 0x8000;  // the nearer row, as ScreenToImage rounds
    look.rowStep = warpRows_.step[i];
  } else {
    look.rowBase = Trunc(sourceTop_) * 65536;
    look.rowStep = 65536;
  }
  return true;
}

void PanoramaView::ScreenToImage(int32_t x, int32_t y, int32_t& pictureX, int32_t& pictureY) const {
  if (x < left_ || x > right_ || y < top_ || y > bottom_) {
    pictureX = pictureY = 0;
    return;
  }
  if (DrawsInPerspective()) {
    float sx;
    int32_t rowFixed;
    WarpPoint(x, y, sx, rowFixed);
    const int32_t w = static_cast<int32_t>(picture_.Width()), lastRow = static_cast<int32_t>(picture_.Height()) - 1;
    // The nearer of the two columns and of the two rows blended there.
    pictureX = static_cast<int32_t>(std::floor(sx + 0.5f)) % w;
    if (pictureX < 0) pictureX += w;
    pictureY = std::min((std::clamp(rowFixed, 0, lastRow << 16) + 0x8000) >> 16, lastRow);
    return;
  }
  const float dx = static_cast<float>(x - left_), dy = static_cast<float>(y - top_);
  const float p = position_, h = HalfWidth(), w = W();
  pictureY = Trunc(dy + sourceTop_);
  if (dx <= h) {
    if (p - h >= 0.0f) {
      pictureX = Trunc(dx + p - h);
    } else {
      const float b = h - p;
      pictureX = dx >= b ? Trunc(dx - b) : Trunc(dx + w - b);
    }
    return;
  }
  const float rem = w - (p + 1.0f);
  // The last picture column sits at dx = h + rem - 1; from dx = h + rem on the picture's start shows again.
  if (h <= rem || dx < h + rem)
    pictureX = Trunc(p + 1.0f + static_cast<float>(Trunc(dx - h)));
  else
    pictureX = Trunc(dx - h - rem);
}

}  // namespace velmora
