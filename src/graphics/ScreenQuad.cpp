/*
 * Keeps a four-corner rectangle in a vertex buffer and changes its alpha over time by rewriting
 * the vertices. Nothing ticks on its own: a fade records its start time and alpha, and later Draw
 * or Fade calls work out the current alpha from the time passed in. ScreenFader owns one such
 * quad, sets its starting colour and alpha, and draws it blended while a fade runs or its alpha is
 * above 0.
 */
#include "graphics/ScreenQuad.h"

#include <cstring>

#include "graphics/Blend.h"

namespace velmora {

ScreenQuad::ScreenQuad(RenderDevice* device, float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                       float y2, float z2, float x3, float y3, float z3)
    : device_(device),
      vertices_{
          {x0, y0, z0, 0xFF000000u}, {x1, y1, z1, 0xFF000000u}, {x2, y2, z2, 0xFF000000u}, {x3, y3, z3, 0xFF000000u}} {
  if (device_ == nullptr) return;
  vertexBuffer_ = device_->CreateVertexBuffer(sizeof vertices_, FVF_XYZ | FVF_DIFFUSE);
  if (!vertexBuffer_) return;
  if (void* p = vertexBuffer_->Lock()) {
    std::memcpy(p, vertices_, sizeof vertices_);
    vertexBuffer_->Unlock();
  }
}

void ScreenQuad::SetColour(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  if (!vertexBuffer_) return;
  const uint32_t colour = (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
                          (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
  red_ = red, green_ = green, blue_ = blue;
  alpha_ = alpha;
  void* p = vertexBuffer_->Lock();
  if (p == nullptr) return;
  for (auto& v : vertices_) v.colour = colour;
  std::memcpy(p, vertices_, sizeof vertices_);
  vertexBuffer_->Unlock();
}

void ScreenQuad::Fade(FadeKind kind, int32_t durationMs, uint32_t now) {
  if (fadeKind_ == FadeKind::None) {
    // Already at the target, so no fade starts and fadeKind_ stays None.
    if ((kind == FadeKind::ToOpaque && alpha_ >= 255) || (kind == FadeKind::ToClear && alpha_ <= 0)) return;
    fadeKind_ = kind;
    fadeDuration_ = durationMs;
    fadeStart_ = now;
    startAlpha_ = alpha_;
    return;
  }
  // While a fade runs, a further call only moves it on; the kind and duration passed are ignored.
  Advance(now);
}

void ScreenQuad::Advance(uint32_t now) {
  // Unsigned subtraction stays right when the millisecond clock wraps: 5 - 0xFFFFFFFB is 10.
  const uint32_t elapsed = now - fadeStart_;
  // A zero-length fade is never asked for; treat it as already finished rather than divide by zero.
  const float t = fadeDuration_ > 0 ? static_cast<float>(elapsed) / static_cast<float>(fadeDuration_) : 2.0f;
  if (t > 1.0f) {
    SetColour(red_, green_, blue_, fadeKind_ == FadeKind::ToOpaque ? 255 : 0);
    StopFade();
    return;
  }
  const float start = static_cast<float>(startAlpha_);
  // A 500 ms ToClear from 255 has t = 0.25 at 125 ms, giving 191.25, which is cast to 191.
  const float next = fadeKind_ == FadeKind::ToOpaque ? start + t * (255.0f - start) : start - t * start;
  SetColour(red_, green_, blue_, static_cast<int32_t>(next));
}

void ScreenQuad::StopFade() {
  fadeKind_ = FadeKind::None;
  fadeStart_ = 0;
  fadeDuration_ = 0;
  startAlpha_ = 0;
}

void ScreenQuad::Draw(uint32_t now) {
  if (device_ == nullptr) return;
  if (fadeKind_ != FadeKind::None) Advance(now);
  device_->SetStreamSource(vertexBuffer_.get(), 0, sizeof(QuadVertex));
  device_->SetFVF(FVF_XYZ | FVF_DIFFUSE);
  device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
}

ScreenFader::ScreenFader(RenderDevice* device, int32_t reachX, int32_t reachY) : device_(device) {
  const float w = static_cast<float>(reachX), h = static_cast<float>(reachY);
  quad_ = std::make_unique<ScreenQuad>(device, -w, h, 0.0f, w, h, 0.0f, -w, -h, 0.0f, w, -h, 0.0f);
  quad_->SetColour(0, 0, 0, 0);
}

void ScreenFader::Fade(FadeKind kind, int32_t durationMs, uint32_t now, Rgb colour) {
  if (!quad_ || quad_->GetFadeKind() != FadeKind::None) return;
  // Starting from the opposite end keeps the quad from refusing the fade as already done.
  quad_->SetColour(colour.red, colour.green, colour.blue, kind == FadeKind::ToOpaque ? 0 : 255);
  quad_->Fade(kind, durationMs, now);
}

void ScreenFader::Draw(uint32_t now) {
  if (!quad_) return;
  // A fade to opaque starts at alpha 0, so testing the alpha alone would keep it from being drawn
  // and advanced.
  if (quad_->GetFadeKind() != FadeKind::None || quad_->Alpha() > 0) {
    BlendOver(*device_);
    quad_->Draw(now);
    BlendOff(*device_);
  }
}

void ScreenFader::StopFade() {
  if (quad_) quad_->StopFade();
}

FadeKind ScreenFader::GetFadeKind() const { return quad_ ? quad_->GetFadeKind() : FadeKind::None; }

}  // namespace velmora
