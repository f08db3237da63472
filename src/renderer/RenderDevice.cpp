/*
 * Holds the drawing state of a software renderer and copies pixels between surfaces. Blend,
 * transform and stream settings are stored as they are set. Clears stay pending row by row, so a
 * copy into the back buffer first says which rows and columns it will cover. A frame closes with
 * EndScene and then Present, which fills the rows still pending, adds the cursor and hands the
 * pixels to the presenter.
 */
#include "renderer/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

Matrix Matrix::OrthoLH(float w, float h, float zn, float zf) {
  Matrix r;
  // Depth maps zn to 0 and zf to 1: with zn 1 and zf 101, z = 1 gives 0.01 - 0.01 = 0 and z = 101
  // gives 1.01 - 0.01 = 1. Width and height must not be 0, nor zn equal zf, as each is divided by.
  r.m = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (zf - zn), 0, 0, 0, zn / (zn - zf), 1};
  return r;
}

Matrix Matrix::Translation2D(float x, float y) {
  Matrix r;
  r.m[12] = x;
  r.m[13] = y;
  return r;
}

Matrix Matrix::operator*(const Matrix& o) const {
  // With row vectors the left operand applies first. The separate result keeps both operands
  // intact while they are read.
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[i * 4 + k] * o.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

void* VertexBuffer::Lock() {
  if (locked_) return nullptr;
  locked_ = true;
  return bytes_.data();
}

void Sprite::Begin(uint32_t) {
  if (begun_) return;
  begun_ = true;
  // A transform set before Begin is lost here, while a repeated Begin returns earlier and keeps
  // the current one.
  transform_ = Matrix::Identity();
}

void Sprite::SetTransform(const Matrix& m) { transform_ = m; }

bool Sprite::Draw(const Texture* texture, const Rect* source, uint32_t colour) {
  if (!begun_ || texture == nullptr) return false;
  // Sprites are drawn unscaled; only the translation of the transform is used.
  return device_.DrawTexture(*texture, source, transform_.m[12], transform_.m[13], colour);
}

void Sprite::End() {
  if (!begun_) return;
  begun_ = false;
}

RenderDevice::RenderDevice(std::unique_ptr<Presenter> presenter)
    : presenter_(std::move(presenter)), backBuffer_(PixelBuffer(kWidth, kHeight)) {}

bool RenderDevice::BeginScene() {
  if (inScene_) return false;
  inScene_ = true;
  return true;
}

void RenderDevice::EndScene() {
  if (!inScene_) return;
  inScene_ = false;
}

bool RenderDevice::Present() {
  if (inScene_) return false;
  // Must precede the cursor, which is blended over whatever these rows hold.
  Settle(0, kHeight);
  CompositeCursor();
  if (!presenter_) return false;
  const PixelBuffer& px = backBuffer_.Pixels();
  return Succeeded(presenter_->Present(px.Data(), px.Pitch(), kWidth, kHeight));
}

void RenderDevice::SetRenderState(RenderState state, uint32_t value) {
  switch (state) {
    case RenderState::AlphaBlendEnable: alphaBlend_ = value != 0; break;
    case RenderState::SrcBlend: srcBlend_ = static_cast<Blend>(value); break;
    case RenderState::DestBlend: destBlend_ = static_cast<Blend>(value); break;
    case RenderState::Lighting: lighting_ = value != 0; break;
    case RenderState::ZEnable: zEnable_ = value != 0; break;
    case RenderState::CullMode: cull_ = static_cast<Cull>(value); break;
  }
}

uint32_t RenderDevice::GetRenderState(RenderState state) const {
  switch (state) {
    // The flag was reduced to a bool, so a state set to 5 reads back as 1.
    case RenderState::AlphaBlendEnable: return alphaBlend_;
    case RenderState::SrcBlend: return static_cast<uint32_t>(srcBlend_);
    case RenderState::DestBlend: return static_cast<uint32_t>(destBlend_);
    case RenderState::Lighting: return lighting_;
    case RenderState::ZEnable: return zEnable_;
    case RenderState::CullMode: return static_cast<uint32_t>(cull_);
  }
  return 0;
}

void RenderDevice::SetTransform(TransformType type, const Matrix& m) {
  switch (type) {
    case TransformType::World: world_ = m; break;
    case TransformType::View: view_ = m; break;
    case TransformType::Projection: projection_ = m; break;
  }
}

std::unique_ptr<VertexBuffer> RenderDevice::CreateVertexBuffer(uint32_t length, uint32_t) {
  if (length == 0) return nullptr;
  return std::make_unique<VertexBuffer>(length);
}

void RenderDevice::SetStreamSource(const VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  // The device keeps just the pointer, so the buffer must outlive its use as the stream.
  stream_ = buffer;
  streamOffset_ = offset;
  streamStride_ = stride;
}

bool RenderDevice::UpdateSurface(const Surface& source, const Rect* sourceRect, Surface& dest, int32_t x, int32_t y) {
  Rect r = sourceRect ? *sourceRect
                      : Rect{0, 0, static_cast<int32_t>(source.Width()), static_cast<int32_t>(source.Height())};
  // Ruling out negative edges here makes the unsigned casts below sound; an empty source fails
  // too.
  if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top) return false;
  if (static_cast<uint32_t>(r.right) > source.Width() || static_cast<uint32_t>(r.bottom) > source.Height())
    return false;
  // 64-bit sizes keep x + w from overflowing. Nothing is clipped: 100 columns at x = 1000 end at
  // 1100, past 1024, and are refused.
  const int64_t w = r.right - r.left, h = r.bottom - r.top;
  if (x < 0 || y < 0 || x + w > dest.Width() || y + h > dest.Height()) return false;
  const PixelBuffer& from = source.Pixels();
  const int32_t y1 = static_cast<int32_t>(y + h), x1 = static_cast<int32_t>(x + w);
  // The conditional applies to the whole "or": another surface, or a piece that joined the band,
  // is written directly; otherwise OverwriteRows deals with the pending clear.
  PixelBuffer& to = &dest != &backBuffer_ || JoinBand(y, y1, x, x1) ? dest.Pixels() : OverwriteRows(y, y1, x, x1);
  for (int64_t row = 0; row < h; ++row)
    std::memcpy(to.Row(static_cast<uint32_t>(y + row)) + x, from.Row(static_cast<uint32_t>(r.top + row)) + r.left,
                static_cast<size_t>(w) * sizeof(uint32_t));
  return true;
}

}  // namespace velmora
