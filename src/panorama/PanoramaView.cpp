/*
 * Shows a slice of a picture whose right end joins its left, placed around one position, and maps
 * screen points back to picture pixels. Turn, called every frame, moves the position through
 * SetPosition; Draw then copies the slice as two flat halves, or hands over to DrawWarped when
 * DrawsInPerspective allows it. ScreenToImage and LookOfColumn make the same choice from the same
 * position, so a change to the drawing arithmetic has to be matched there.
 */
#include "panorama/PanoramaView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "panorama/Warp.h"

namespace velmora {
namespace {
// Rounds toward zero, not down: -0.4 gives 0.
int32_t Trunc(float f) { return static_cast<int32_t>(f); }

// Half the view's angle beyond which a perspective view would stretch its edges too far: 70 degrees.
constexpr double kMaxHalfAngle = 1.2217;

}  // namespace

PanoramaView::PanoramaView(RenderDevice* device, float width, float height, float x, float y)
    : device_(device), picture_(device), backBuffer_(device) {
  left_ = Trunc(x);
  top_ = Trunc(y);
  // Measured from the truncated left edge: x 10.6 and width 20.5 give columns 10 to 30, the right
  // one exclusive.
  right_ = Trunc(static_cast<float>(left_) + width);
  bottom_ = Trunc(static_cast<float>(top_) + height);
  backBuffer_.WrapBackBuffer();
}

bool PanoramaView::LoadImage(const char* fileName) {
  // Dropped before loading: a kept warp is matched by position alone and would go on showing the
  // old picture.
  ForgetWarp();
  return picture_.LoadFile(fileName);
}

bool PanoramaView::AdoptImage(DecodedPicture picture) {
  ForgetWarp();
  return picture_.Adopt(std::move(picture));
}

// Past either end the position jumps to the other end and the excess is lost: in a picture 4000
// wide, 4010 gives 0 and -3 gives 4000.
void PanoramaView::SetPosition(float x) {
  const float w = W();
  if (x > w)
    position_ = 0.0f;
  else if (x < 0.0f)
    position_ = w;
  else
    position_ = x;
}

// The first call only stores the turn and moves nothing. Later calls ignore `from`, `to` and
// `durationMs` but still read `direction`, so it must stay the same throughout.
void PanoramaView::Turn(float from, float to, int32_t durationMs, int32_t direction, uint32_t now) {
  if (!turning_) {
    turnStart_ = now;
    turnDuration_ = durationMs;
    turnFrom_ = from;
    turnTo_ = to;
    turning_ = true;
    return;
  }
  // Unsigned, so the difference stays right when the clock wraps past zero.
  const uint32_t elapsed = now - turnStart_;
  // A duration of zero or less counts as past the end, so the second call lands on the target.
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
      // Downward across the seam: from 100 to 3900 in 4000 columns is 200 steps; at t = 0.75, 100
      // - 150 = -50 becomes 3950. Equal ends make a full circle.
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
      // The mirror case, upward: from 3900 to 100 is again 200 steps, and at t = 0.75, 4050
      // becomes 50.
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
  // Half the view's angle in radians. A view 1024 wide needs a picture of at least 2634 columns.
  return static_cast<double>(HalfWidth()) * kTwoPi / W() < kMaxHalfAngle;
}

uint32_t PanoramaView::PerspectiveRowsNeeded(uint32_t pictureWidth) {
  constexpr double h = screen::kWidth / 2.0, cy = screen::kViewHeight / 2.0, sourceTop = screen::kPictureTop;
  if (pictureWidth == 0 || h * kTwoPi / pictureWidth >= kMaxHalfAngle) return 0;
  // For a width of 4096, r is about 652 and f is 512, so the rows needed are 70 + 350 + 350 *
  // 1.273, rounded up to 866, plus one.
  const double r = pictureWidth / kTwoPi, f = h / std::tan(h / r);
  // The middle column steps r / f picture rows a screen row; the last row blends with the one below it.
  return static_cast<uint32_t>(std::ceil(sourceTop + cy + cy * r / f)) + 1;
}

void PanoramaView::PaintOverlay(const Overlay& overlay, PixelBuffer& frame, int32_t y0, int32_t y1) const {
  const int32_t x0 = std::max(left_, 0), x1 = std::min(right_, static_cast<int32_t>(frame.Width()));
  y0 = std::max(y0, 0), y1 = std::min(y1, static_cast<int32_t>(frame.Height()));
  if (x0 >= x1) return;
  // The row pointer is moved on by x0 because PaintRow takes row[0] as column x0.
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
    // With w = 4000, h = 512 and p = 3900, rem is 99: columns 3901 to 3999 come first, then 0 to
    // 412 fill the rest.
    CopyColumns(Trunc(p + 1.0f), Trunc(p + 1.0f + rem), Trunc(left + h));
    CopyColumns(0, Trunc(h - rem), Trunc(left + h + rem));
  } else {
    CopyColumns(Trunc(p + 1.0f), Trunc(p + 1.0f + h), Trunc(left + h));
  }

  // Left half, ending one column left of the position.
  if (p - h < 0.0f) {
    const int32_t n = Trunc(p) - 0;
    // With p = 100 and h = 512, columns 0 to 99 end at the middle and 3588 to 3999 fill the 412
    // screen columns before them.
    CopyColumns(0, Trunc(p), Trunc(left + h - static_cast<float>(n)));
    CopyColumns(Trunc(w - (h - static_cast<float>(n))), Trunc(w), left_);
  } else {
    const int32_t a = Trunc(p - h);
    const int32_t b = Trunc(static_cast<float>(a) + h);
    CopyColumns(a, b, Trunc(left + h - static_cast<float>(b - a)));
  }
  // Painted last, as the copies would cover it.
  if (overlay) PaintOverlay(*overlay, device_->RowsToPaintOver(top_, bottom_), top_, bottom_);
}

bool PanoramaView::ShowsColumns(int32_t left, int32_t right) const {
  ColumnLook first, last;
  if (!LookOfColumn(left_, first) || !LookOfColumn(right_ - 1, last)) return false;
  // The view's columns run from the first to the last, across the seam when the last is left of the first.
  if (first.pictureX <= last.pictureX) return right >= first.pictureX && left <= last.pictureX;
  // With the view running from 3600 across the seam to 600, a range shows if it reaches 3600 or
  // starts by 600; 1000 to 2000 does neither.
  return right >= first.pictureX || left <= last.pictureX;
}

bool PanoramaView::LookOfColumn(int32_t x, ColumnLook& look) const {
  if (x < left_ || x >= right_ || picture_.Width() == 0) return false;
  int32_t y = 0;
  // Any row would do, since the picture column does not depend on it.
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

// A point outside gives (0, 0), which is also a real picture pixel, so callers cannot tell the two
// apart by the result.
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
    // The remainder keeps its sign: -20 in 4000 columns becomes 3980.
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
      // The number of screen columns showing the picture's end: for p = 100 and h = 512 it is 412,
      // so dx 411 gives column 3999 and dx 412 gives 0.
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
