#include "renderer/RenderDevice.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {
namespace {

// Exact round(x / 255) for the sums a two-factor blend produces.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t Factor(Blend b, uint32_t srcAlpha) {
  switch (b) {
    case Blend::Zero: return 0;
    case Blend::One: return 255;
    case Blend::SrcAlpha: return srcAlpha;
    case Blend::InvSrcAlpha: return 255 - srcAlpha;
  }
  return 255;
}

inline uint32_t BlendPixel(uint32_t src, uint32_t dst, Blend sb, Blend db) {
  uint32_t a = src >> 24;
  uint32_t fs = Factor(sb, a), fd = Factor(db, a);
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, Div255(s * fs + d * fd)) << shift;
  }
  return out;
}

// Blend spans work byte-wise in 16-bit lanes, which every x86-64 vector unit multiplies natively;
// AVX2 clones are picked at run time where the processor has them.
inline uint8_t Div255Byte(uint16_t x) {
  x = static_cast<uint16_t>(x + 128);
  return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// ThreadSanitizer instruments the clones' resolver, which the loader runs before the sanitizer is up: one plain
// function there.
#if defined(__SANITIZE_THREAD__)
#define VELMORA_AVX2_CLONES
#else
#define VELMORA_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

VELMORA_AVX2_CLONES void OverSpan(uint32_t* __restrict dst, const uint32_t* __restrict src, int n) {
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
  for (int i = 0; i < n; ++i) {
    const uint16_t a = s[4 * i + 3], ia = static_cast<uint16_t>(255 - a);
    for (int k = 0; k < 4; ++k) d[4 * i + k] = Div255Byte(static_cast<uint16_t>(s[4 * i + k] * a + d[4 * i + k] * ia));
  }
  for (int i = 0; i < n; ++i) dst[i] |= 0xFF000000u;
}

// The scalar form, for the tail of a span and processors without AVX2.
void OverConstantBytes(uint8_t* d, const uint16_t share[4], uint16_t ia, int bytes) {
  for (int j = 0; j < bytes; ++j) d[j] = Div255Byte(static_cast<uint16_t>(share[j & 3] + d[j] * ia));
}

// Eight pixels a step. Each 16-bit word of a pixel holds two channels (b and g, r and x), split by a mask and a
// shift rather than byte shuffles; round(x / 255) is one multiply-high: (x + 128) * 257 >> 16 equals Div255Byte
// for every sum a blend makes (at most 255 * 255 + 128).
__attribute__((target("avx2"))) int OverConstantAvx2(uint32_t* dst, const uint16_t share[4], uint16_t ia, int n) {
  const __m256i weight = _mm256_set1_epi16(static_cast<int16_t>(ia));
  const __m256i low = _mm256_set1_epi32(static_cast<int32_t>((share[0] + 128u) | (share[2] + 128u) << 16));
  const __m256i high = _mm256_set1_epi32(static_cast<int32_t>((share[1] + 128u) | (share[3] + 128u) << 16));
  const __m256i byteMask = _mm256_set1_epi16(0x00FF), by257 = _mm256_set1_epi16(257);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    const __m256i v = _mm256_loadu_si256(p);
    __m256i lo = _mm256_and_si256(v, byteMask), hi = _mm256_srli_epi16(v, 8);
    lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(lo, weight), low), by257);
    hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(hi, weight), high), by257);
    _mm256_storeu_si256(p, _mm256_or_si256(lo, _mm256_slli_epi16(hi, 8)));
  }
  return i;
}

void OverConstantSpan(uint32_t* __restrict dst, uint32_t colour, int n) {
  const uint16_t a = colour >> 24, ia = static_cast<uint16_t>(255 - a);
  // Per byte of a pixel (b, g, r, x): the source's share, already weighted. The back buffer's x byte is
  // always 255 and stays 255: 255 * a + 255 * (255 - a) = 255 * 255.
  const uint16_t share[4] = {static_cast<uint16_t>((colour & 0xFF) * a),
                             static_cast<uint16_t>(((colour >> 8) & 0xFF) * a),
                             static_cast<uint16_t>(((colour >> 16) & 0xFF) * a), static_cast<uint16_t>(255 * a)};
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const int done = avx2 ? OverConstantAvx2(dst, share, ia, n) : 0;
  OverConstantBytes(reinterpret_cast<uint8_t*>(dst + done), share, ia, (n - done) * 4);
}

int32_t PixelStart(float edge) { return static_cast<int32_t>(std::ceil(edge - 0.5f)); }

}  // namespace

Matrix Matrix::OrthoLH(float w, float h, float zn, float zf) {
  Matrix r;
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

HRESULT Sprite::Begin(uint32_t) {
  if (begun_) return E_FAIL;
  begun_ = true;
  transform_ = Matrix::Identity();
  return S_OK;
}

HRESULT Sprite::SetTransform(const Matrix& m) {
  transform_ = m;
  return S_OK;
}

HRESULT Sprite::Draw(const Texture* texture, const Rect* source, uint32_t colour) {
  if (!begun_ || texture == nullptr) return E_FAIL;
  // Sprites are drawn unscaled; only the translation of the transform is used.
  return device_.DrawTexture(*texture, source, transform_.m[12], transform_.m[13], colour);
}

HRESULT Sprite::End() {
  if (!begun_) return E_FAIL;
  begun_ = false;
  return S_OK;
}

RenderDevice::RenderDevice(std::unique_ptr<Presenter> presenter)
    : presenter_(std::move(presenter)), backBuffer_(PixelBuffer(kWidth, kHeight), Format::X8R8G8B8) {}

HRESULT RenderDevice::Clear(uint32_t colour) {
  clearColour_ = colour;
  clearPending_.fill(true);
  bandTop_ = bandBottom_ = 0;
  return S_OK;
}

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
      x = std::max(x, bandSpans_[i].second);
    }
    if (x < static_cast<int32_t>(kWidth)) std::fill(row + x, row + kWidth, clearColour_);
    clearPending_[static_cast<size_t>(y)] = false;
  }
  bandTop_ = bandBottom_ = 0;
}

void RenderDevice::Settle(int32_t y0, int32_t y1) {
  if (y0 < bandBottom_ && bandTop_ < y1) SettleBand();
  PixelBuffer& px = backBuffer_.Pixels();
  for (int32_t y = std::max(y0, 0); y < std::min<int32_t>(y1, kHeight); ++y)
    if (clearPending_[static_cast<size_t>(y)]) {
      std::fill_n(px.Row(static_cast<uint32_t>(y)), kWidth, clearColour_);
      clearPending_[static_cast<size_t>(y)] = false;
    }
}

void RenderDevice::Cover(int32_t y0, int32_t y1) {
  if (y0 < bandBottom_ && bandTop_ < y1) SettleBand();
  for (int32_t y = std::max(y0, 0); y < std::min<int32_t>(y1, kHeight); ++y)
    clearPending_[static_cast<size_t>(y)] = false;
}

Surface& RenderDevice::BackBuffer() {
  Settle(0, kHeight);
  return backBuffer_;
}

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

HRESULT RenderDevice::BeginScene() {
  if (inScene_) return E_FAIL;
  inScene_ = true;
  return S_OK;
}

HRESULT RenderDevice::EndScene() {
  if (!inScene_) return E_FAIL;
  inScene_ = false;
  return S_OK;
}

HRESULT RenderDevice::Present() {
  if (inScene_) return E_FAIL;
  Settle(0, kHeight);
  CompositeCursor();
  if (!presenter_) return E_FAIL;
  const PixelBuffer& px = backBuffer_.Pixels();
  return presenter_->Present(px.Data(), px.Pitch(), kWidth, kHeight);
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
  stream_ = buffer;
  streamOffset_ = offset;
  streamStride_ = stride;
}

HRESULT RenderDevice::DrawPrimitive(PrimitiveType, uint32_t startVertex, uint32_t primitiveCount) {
  if (stream_ == nullptr || fvf_ != (FVF_XYZ | FVF_DIFFUSE) || streamStride_ != sizeof(QuadVertex)) return E_FAIL;
  const uint64_t vertexCount = static_cast<uint64_t>(primitiveCount) + 2;
  if (streamOffset_ + (startVertex + vertexCount) * streamStride_ > stream_->Length()) return E_FAIL;
  ++drawCalls_;

  const Matrix wvp = world_ * view_ * projection_;
  constexpr uint32_t kMaxVertices = 64;
  if (vertexCount > kMaxVertices) return E_FAIL;
  float screen[kMaxVertices][2];
  uint32_t colours[kMaxVertices];
  const uint8_t* base = stream_->Data() + streamOffset_ + startVertex * streamStride_;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    QuadVertex v;
    std::memcpy(&v, base + i * streamStride_, sizeof v);
    const auto& m = wvp.m;
    float cx = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
    float cy = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
    float cw = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    if (cw == 0.0f) return E_FAIL;
    screen[i][0] = (cx / cw + 1.0f) * 0.5f * kWidth;
    screen[i][1] = (1.0f - cy / cw) * 0.5f * kHeight;
    // Lighting with no lights leaves only the vertex alpha.
    colours[i] = lighting_ ? (v.colour & 0xFF000000u) : v.colour;
  }

  // Every quad the game draws is one axis-aligned rectangle of one colour.
  if (primitiveCount == 2) {
    const float(*s)[2] = screen;
    bool axisAligned = s[0][1] == s[1][1] && s[2][1] == s[3][1] && s[0][0] == s[2][0] && s[1][0] == s[3][0];
    if (axisAligned) {
      float cross = (s[1][0] - s[0][0]) * (s[2][1] - s[0][1]) - (s[1][1] - s[0][1]) * (s[2][0] - s[0][0]);
      bool culled = (cull_ == Cull::CCW && cross < 0) || (cull_ == Cull::CW && cross > 0);
      if (!culled) {
        float x0 = std::min(s[0][0], s[1][0]), x1 = std::max(s[0][0], s[1][0]);
        float y0 = std::min(s[0][1], s[2][1]), y1 = std::max(s[0][1], s[2][1]);
        FillRect(PixelStart(x0), PixelStart(y0), PixelStart(x1), PixelStart(y1), colours[0]);
      }
      return S_OK;
    }
  }
  for (uint32_t t = 0; t < primitiveCount; ++t) {
    // Odd triangles of a strip reverse their order so all share the winding.
    float tri[3][2];
    uint32_t a = t, b = t + 1, c = t + 2;
    if (t % 2 == 1) std::swap(a, b);
    for (int k = 0; k < 2; ++k) {
      tri[0][k] = screen[a][k];
      tri[1][k] = screen[b][k];
      tri[2][k] = screen[c][k];
    }
    FillTriangle(tri, colours[t]);
  }
  return S_OK;
}

void RenderDevice::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min<int32_t>(x1, kWidth);
  y1 = std::min<int32_t>(y1, kHeight);
  if (x0 >= x1 || y0 >= y1) return;
  PixelBuffer& px = RowsToDraw(y0, y1, x0, x1);
  const bool over = alphaBlend_ && srcBlend_ == Blend::SrcAlpha && destBlend_ == Blend::InvSrcAlpha;
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* row = px.Row(y) + x0;
    if (!alphaBlend_) {
      std::fill_n(row, x1 - x0, colour | 0xFF000000u);
    } else if (over) {
      OverConstantSpan(row, colour, x1 - x0);
    } else {
      for (int32_t i = 0; i < x1 - x0; ++i) row[i] = BlendPixel(colour, row[i], srcBlend_, destBlend_);
    }
  }
}

void RenderDevice::FillTriangle(const float (*v)[2], uint32_t colour) {
  float area = (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]) - (v[1][1] - v[0][1]) * (v[2][0] - v[0][0]);
  if (area == 0.0f) return;
  if ((cull_ == Cull::CCW && area < 0) || (cull_ == Cull::CW && area > 0)) return;
  const float sign = area > 0 ? 1.0f : -1.0f;
  int32_t minX = std::max(0, PixelStart(std::min({v[0][0], v[1][0], v[2][0]})));
  int32_t maxX = std::min<int32_t>(kWidth, PixelStart(std::max({v[0][0], v[1][0], v[2][0]})) + 1);
  int32_t minY = std::max(0, PixelStart(std::min({v[0][1], v[1][1], v[2][1]})));
  int32_t maxY = std::min<int32_t>(kHeight, PixelStart(std::max({v[0][1], v[1][1], v[2][1]})) + 1);
  Settle(minY, maxY);
  PixelBuffer& px = backBuffer_.Pixels();
  for (int32_t y = minY; y < maxY; ++y) {
    for (int32_t x = minX; x < maxX; ++x) {
      float cx = x + 0.5f, cy = y + 0.5f;
      bool inside = true;
      for (int e = 0; e < 3 && inside; ++e) {
        const float* p = v[e];
        const float* q = v[(e + 1) % 3];
        float w = ((q[0] - p[0]) * (cy - p[1]) - (q[1] - p[1]) * (cx - p[0])) * sign;
        // Top-left rule: pixels on a top or left edge belong to the triangle.
        float dx = (q[0] - p[0]) * sign, dy = (q[1] - p[1]) * sign;
        bool topLeft = (dy == 0 && dx < 0) || dy > 0;
        inside = w > 0 || (w == 0 && topLeft);
      }
      if (!inside) continue;
      uint32_t& d = px.Row(y)[x];
      d = alphaBlend_ ? BlendPixel(colour, d, srcBlend_, destBlend_) : (colour | 0xFF000000u);
    }
  }
}

std::unique_ptr<Surface> RenderDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format) {
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return nullptr;
  return std::make_unique<Surface>(PixelBuffer(width, height), format);
}

HRESULT RenderDevice::UpdateSurface(const Surface& source, const Rect* sourceRect, Surface& dest, int32_t x,
                                    int32_t y) {
  Rect r = sourceRect ? *sourceRect
                      : Rect{0, 0, static_cast<int32_t>(source.Width()), static_cast<int32_t>(source.Height())};
  if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top) return E_FAIL;
  if (static_cast<uint32_t>(r.right) > source.Width() || static_cast<uint32_t>(r.bottom) > source.Height())
    return E_FAIL;
  const int64_t w = r.right - r.left, h = r.bottom - r.top;
  if (x < 0 || y < 0 || x + w > dest.Width() || y + h > dest.Height()) return E_FAIL;
  const PixelBuffer& from = source.Pixels();
  const int32_t y1 = static_cast<int32_t>(y + h), x1 = static_cast<int32_t>(x + w);
  PixelBuffer& to = &dest != &backBuffer_ || JoinBand(y, y1, x, x1) ? dest.Pixels() : OverwriteRows(y, y1, x, x1);
  for (int64_t row = 0; row < h; ++row)
    std::memcpy(to.Row(static_cast<uint32_t>(y + row)) + x, from.Row(static_cast<uint32_t>(r.top + row)) + r.left,
                static_cast<size_t>(w) * sizeof(uint32_t));
  return S_OK;
}

HRESULT RenderDevice::DrawTexture(const Texture& texture, const Rect* source, float fx, float fy, uint32_t colour) {
  Rect r = source ? *source : Rect{0, 0, static_cast<int32_t>(texture.Width()), static_cast<int32_t>(texture.Height())};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min<int32_t>(r.right, texture.Width());
  r.bottom = std::min<int32_t>(r.bottom, texture.Height());
  if (r.right <= r.left || r.bottom <= r.top) return S_OK;
  const int32_t x = static_cast<int32_t>(std::floor(fx + 0.5f));
  const int32_t y = static_cast<int32_t>(std::floor(fy + 0.5f));
  // Clip against the back buffer.
  int32_t sx0 = r.left + std::max(0, -x), sy0 = r.top + std::max(0, -y);
  int32_t sx1 = std::min<int32_t>(r.right, r.left + (static_cast<int32_t>(kWidth) - x));
  int32_t sy1 = std::min<int32_t>(r.bottom, r.top + (static_cast<int32_t>(kHeight) - y));
  if (sx1 <= sx0 || sy1 <= sy0) return S_OK;
  const bool modulate = colour != 0xFFFFFFFFu;
  const bool over = alphaBlend_ && srcBlend_ == Blend::SrcAlpha && destBlend_ == Blend::InvSrcAlpha && !modulate;
  const int32_t dy0 = y + (sy0 - r.top), dy1 = y + (sy1 - r.top);
  PixelBuffer& dst = RowsToDraw(dy0, dy1, x + (sx0 - r.left), x + (sx1 - r.left));
  const PixelBuffer& src = texture.Pixels();
  const int n = sx1 - sx0;
  for (int32_t sy = sy0; sy < sy1; ++sy) {
    const uint32_t* s = src.Row(sy) + sx0;
    uint32_t* d = dst.Row(y + (sy - r.top)) + x + (sx0 - r.left);
    if (over) {
      OverSpan(d, s, n);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      uint32_t p = s[i];
      if (modulate) {
        uint32_t m = 0;
        for (int shift = 0; shift <= 24; shift += 8)
          m |= Div255(((p >> shift) & 0xFF) * ((colour >> shift) & 0xFF)) << shift;
        p = m;
      }
      d[i] = alphaBlend_ ? BlendPixel(p, d[i], srcBlend_, destBlend_) : (p | 0xFF000000u);
    }
  }
  return S_OK;
}

HRESULT RenderDevice::SetCursorProperties(uint32_t hotspotX, uint32_t hotspotY, const Surface* image) {
  if (image == nullptr) return E_FAIL;
  cursorImage_ = image;
  cursorHotX_ = hotspotX;
  cursorHotY_ = hotspotY;
  return S_OK;
}

void RenderDevice::SetCursorPosition(int32_t x, int32_t y) {
  cursorX_ = x;
  cursorY_ = y;
}

bool RenderDevice::ShowCursor(bool show) {
  bool was = cursorShown_;
  cursorShown_ = show;
  return was;
}

void RenderDevice::CompositeCursor() {
  if (!cursorShown_ || cursorImage_ == nullptr) return;
  const bool saved = alphaBlend_;
  const Blend sb = srcBlend_, db = destBlend_;
  alphaBlend_ = true;
  srcBlend_ = Blend::SrcAlpha;
  destBlend_ = Blend::InvSrcAlpha;
  DrawTexture(*cursorImage_, nullptr, static_cast<float>(cursorX_ - static_cast<int32_t>(cursorHotX_)),
              static_cast<float>(cursorY_ - static_cast<int32_t>(cursorHotY_)), 0xFFFFFFFFu);
  alphaBlend_ = saved;
  srcBlend_ = sb;
  destBlend_ = db;
}

}  // namespace velmora
