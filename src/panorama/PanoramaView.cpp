#include "panorama/PanoramaView.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"

namespace velmora {
namespace {
int32_t Trunc(float f) { return static_cast<int32_t>(f); }

constexpr double kTwoPi = 6.283185307179586;
// Half the view's angle beyond which a perspective view would stretch its edges too far: 70 degrees.
constexpr double kMaxHalfAngle = 1.2217;

inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {  // f in 1/256, per channel pair
  const uint32_t rb = (((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f)) & 0xFF00FF00u;
  return rb | ag;
}
}  // namespace

PanoramaView::PanoramaView(RenderDevice* device, float width, float height, float x, float y)
    : device_(device), picture_(device), backBuffer_(device) {
  left_ = Trunc(x);
  top_ = Trunc(y);
  right_ = Trunc(static_cast<float>(left_) + width);
  bottom_ = Trunc(static_cast<float>(top_) + height);
  backBuffer_.WrapBackBuffer();
}

HRESULT PanoramaView::LoadImage(const char* fileName) { return picture_.LoadFile(fileName); }

void PanoramaView::SetPosition(float x) {
  const float w = W();
  if (x > w)
    position_ = 0.0f;
  else if (x < 0.0f)
    position_ = w;
  else
    position_ = x;
}

void PanoramaView::Turn(float from, float to, int32_t durationMs, int32_t direction) {
  if (!turning_) {
    turnStart_ = timeGetTime();
    turnDuration_ = durationMs;
    turnFrom_ = from;
    turnTo_ = to;
    turning_ = true;
    return;
  }
  const uint32_t elapsed = timeGetTime() - turnStart_;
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

void PanoramaView::SetProjection(Projection projection) { projection_ = projection; }

bool PanoramaView::DrawsInPerspective() const {
  if (projection_ != Projection::Perspective || picture_.GetSurface() == nullptr || W() <= 0.0f) return false;
  return static_cast<double>(H()) * kTwoPi / W() < kMaxHalfAngle;
}

void PanoramaView::PrepareWarp() const {
  const uint32_t width = picture_.Width();
  if (warpWidth_ == width) return;
  warpWidth_ = width;
  // A cylinder of radius r pixels; the focal length f makes the view span the angle the flat view spans.
  const double r = width / kTwoPi, h = H();
  const double f = h / std::tan(h / r);
  const size_t columns = static_cast<size_t>(right_ - left_);
  warpColumn_.resize(columns);
  warpScale_.resize(columns);
  for (size_t i = 0; i < columns; ++i) {
    const double dx = static_cast<double>(i) - h;
    warpColumn_[i] = static_cast<float>(r * std::atan(dx / f));
    warpScale_[i] = static_cast<float>(r / std::sqrt(f * f + dx * dx));
  }
}

void PanoramaView::WarpPoint(int32_t x, int32_t y, float& pictureX, float& pictureY) const {
  PrepareWarp();
  const float cy = static_cast<float>(bottom_ - top_) / 2.0f;
  const size_t i = static_cast<size_t>(x - left_);
  pictureX = position_ + warpColumn_[i];
  pictureY = sourceTop_ + cy + (static_cast<float>(y - top_) - cy) * warpScale_[i];
}

HRESULT PanoramaView::DrawWarped() {
  PrepareWarp();
  const PixelBuffer& src = picture_.GetSurface()->Pixels();
  PixelBuffer& dst = device_->BackBuffer().Pixels();
  const int32_t w = static_cast<int32_t>(src.Width()), lastRow = static_cast<int32_t>(src.Height()) - 1;
  const size_t columns = warpColumn_.size();
  columnX_.resize(columns);  // sized once; later frames reuse them
  columnF_.resize(columns);
  for (size_t i = 0; i < columns; ++i) {
    const float sx = position_ + warpColumn_[i];
    const float fl = std::floor(sx);
    int32_t x0 = static_cast<int32_t>(fl) % w;
    if (x0 < 0) x0 += w;
    columnX_[i] = x0;
    columnF_[i] = static_cast<uint32_t>((sx - fl) * 256.0f);
  }
  const float cy = static_cast<float>(bottom_ - top_) / 2.0f;
  const int32_t yEnd = std::min(bottom_, static_cast<int32_t>(dst.Height()));
  const int32_t xEnd = std::min<int32_t>(static_cast<int32_t>(columns), static_cast<int32_t>(dst.Width()) - left_);
  for (int32_t y = std::max(top_, 0); y < yEnd; ++y) {
    uint32_t* out = dst.Row(static_cast<uint32_t>(y)) + left_;
    const float dy = static_cast<float>(y - top_) - cy;
    for (int32_t i = 0; i < xEnd; ++i) {
      const float sy = sourceTop_ + cy + dy * warpScale_[static_cast<size_t>(i)];
      const float fl = std::floor(sy);
      int32_t y0 = static_cast<int32_t>(fl), y1 = y0 + 1;
      const uint32_t fy = static_cast<uint32_t>((sy - fl) * 256.0f);
      y0 = std::clamp(y0, 0, lastRow), y1 = std::clamp(y1, 0, lastRow);  // the picture's edge rows repeat
      const int32_t x0 = columnX_[static_cast<size_t>(i)], x1 = x0 + 1 == w ? 0 : x0 + 1;  // no seam at the wrap
      const uint32_t fx = columnF_[static_cast<size_t>(i)];
      const uint32_t* r0 = src.Row(static_cast<uint32_t>(y0));
      const uint32_t* r1 = src.Row(static_cast<uint32_t>(y1));
      out[i] = Lerp(Lerp(r0[x0], r0[x1], fx), Lerp(r1[x0], r1[x1], fx), fy) | 0xFF000000u;
    }
  }
  return S_OK;
}

HRESULT PanoramaView::Draw() {
  if (picture_.GetSurface() == nullptr) return E_FAIL;
  if (DrawsInPerspective()) return DrawWarped();
  const float p = position_, h = H(), w = W(), left = static_cast<float>(left_);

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
  return S_OK;
}

void PanoramaView::ScreenToImage(int32_t x, int32_t y, int32_t& pictureX, int32_t& pictureY) const {
  if (x < left_ || x > right_ || y < top_ || y > bottom_) {
    pictureX = pictureY = 0;
    return;
  }
  if (DrawsInPerspective()) {
    float sx, sy;
    WarpPoint(x, y, sx, sy);
    const int32_t w = static_cast<int32_t>(picture_.Width()), lastRow = static_cast<int32_t>(picture_.Height()) - 1;
    pictureX = static_cast<int32_t>(std::floor(sx + 0.5f)) % w;  // the nearer of the two columns blended there
    if (pictureX < 0) pictureX += w;
    pictureY = std::clamp(static_cast<int32_t>(std::floor(sy + 0.5f)), 0, lastRow);
    return;
  }
  const float dx = static_cast<float>(x - left_), dy = static_cast<float>(y - top_);
  const float p = position_, h = H(), w = W();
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
