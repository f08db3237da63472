#include "panorama/PanoramaView.h"

#include "platform/Clock.h"

namespace velmora {
namespace {
int32_t Trunc(float f) { return static_cast<int32_t>(f); }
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

HRESULT PanoramaView::Draw() {
  if (picture_.GetSurface() == nullptr) return E_FAIL;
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
