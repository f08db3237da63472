// Quads, rectangles, triangles and textures drawn into the back buffer, with the device's blend.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/BlendKernels.h"
#include "renderer/RenderDevice.h"

namespace velmora {
namespace {

// First pixel whose centre lies at or past the edge: 10.5 gives 10, 10.6 gives 11. Used for both
// the start and the exclusive end of a span, it lets neighbouring rectangles meet without a gap or
// a doubly blended column.
int32_t PixelStart(float edge) { return static_cast<int32_t>(std::ceil(edge - 0.5f)); }

}  // namespace

using blend::BlendPixel;
using blend::OverConstantSpan;
using blend::OverSpan;
using blend::OverTintedSpan;
using blend::Tint;

// Draws a triangle strip whatever type is passed: vertices are transformed to screen pixels, then
// a two-triangle rectangle goes to FillRect and anything else to FillTriangle, one triangle at a
// time.
void RenderDevice::DrawPrimitive(PrimitiveType, uint32_t startVertex, uint32_t primitiveCount) {
  if (stream_ == nullptr || fvf_ != (FVF_XYZ | FVF_DIFFUSE) || streamStride_ != sizeof(QuadVertex)) return;
  // A strip of n triangles has n + 2 vertices; 64 bits keep the sum and the length check below
  // from wrapping.
  const uint64_t vertexCount = static_cast<uint64_t>(primitiveCount) + 2;
  // The loop below reads the vertices unchecked, so a range running past the buffer must be turned
  // away here.
  if (streamOffset_ + (startVertex + vertexCount) * streamStride_ > stream_->Length()) return;
  ++drawCalls_;

  const Matrix wvp = world_ * view_ * projection_;
  constexpr uint32_t kMaxVertices = 64;
  if (vertexCount > kMaxVertices) return;
  float screen[kMaxVertices][2];
  uint32_t colours[kMaxVertices];
  const uint8_t* base = stream_->Data() + streamOffset_ + static_cast<size_t>(startVertex) * streamStride_;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    QuadVertex v;
    // Copied out because the stream offset need not leave the bytes aligned for a QuadVertex.
    std::memcpy(&v, base + static_cast<size_t>(i) * streamStride_, sizeof v);
    const auto& m = wvp.m;
    // Row vector times matrix, hence world first in the product and the translation in m[12] to
    // m[14].
    float cx = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
    float cy = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
    float cw = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    // A zero w cannot be divided by, so one such vertex drops the whole primitive.
    if (cw == 0.0f) return;
    // Clip space runs from -1 to 1 with y upwards; the screen runs from 0 with y downwards, so y
    // is flipped.
    screen[i][0] = (cx / cw + 1.0f) * 0.5f * kWidth;
    screen[i][1] = (1.0f - cy / cw) * 0.5f * kHeight;
    // Lighting with no lights leaves only the vertex alpha.
    colours[i] = lighting_ ? (v.colour & 0xFF000000u) : v.colour;
  }

  // Every quad the game draws is one axis-aligned rectangle of one colour.
  if (primitiveCount == 2) {
    const float(*s)[2] = screen;
    // In strip order, vertices 0 and 1 must share one horizontal edge, 2 and 3 the other, while 0
    // and 2, and 1 and 3, share the sides.
    bool axisAligned = s[0][1] == s[1][1] && s[2][1] == s[3][1] && s[0][0] == s[2][0] && s[1][0] == s[3][0];
    if (axisAligned) {
      // With y pointing down, a positive cross product means clockwise on screen: (0,0), (1,0),
      // (0,1) gives 1.
      float cross = (s[1][0] - s[0][0]) * (s[2][1] - s[0][1]) - (s[1][1] - s[0][1]) * (s[2][0] - s[0][0]);
      bool culled = (cull_ == Cull::CCW && cross < 0) || (cull_ == Cull::CW && cross > 0);
      if (!culled) {
        float x0 = std::min(s[0][0], s[1][0]), x1 = std::max(s[0][0], s[1][0]);
        float y0 = std::min(s[0][1], s[2][1]), y1 = std::max(s[0][1], s[2][1]);
        FillRect(PixelStart(x0), PixelStart(y0), PixelStart(x1), PixelStart(y1), colours[0]);
      }
      return;
    }
  }
  for (uint32_t t = 0; t < primitiveCount; ++t) {
    // Odd triangles of a strip reverse their order so all share the winding.
    float tri[3][2];
    uint32_t a = t, b = t + 1, c = t + 2;
    // Triangle 1 becomes vertices 2, 1, 3; unswapped, it would face the other way and be culled
    // when triangle 0 is drawn.
    if (t % 2 == 1) std::swap(a, b);
    for (int k = 0; k < 2; ++k) {
      tri[0][k] = screen[a][k];
      tri[1][k] = screen[b][k];
      tri[2][k] = screen[c][k];
    }
    // Flat shading: a triangle takes the colour of its first strip vertex, with no blending
    // between corners.
    FillTriangle(tri, colours[t]);
  }
}

void RenderDevice::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min<int32_t>(x1, kWidth);
  y1 = std::min<int32_t>(y1, kHeight);
  // After clipping, a rectangle wholly off the screen has crossed or equal bounds and leaves
  // before any rows are asked for.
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

// Tests the centre of each pixel in the triangle's clipped bounding box against the three edges.
void RenderDevice::FillTriangle(const float (*v)[2], uint32_t colour) {
  float area = (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]) - (v[1][1] - v[0][1]) * (v[2][0] - v[0][0]);
  if (area == 0.0f) return;
  if ((cull_ == Cull::CCW && area < 0) || (cull_ == Cull::CW && area > 0)) return;
  // Multiplying by the sign makes the inside positive for either winding, so a triangle that
  // survives culling needs only one edge test.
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

bool RenderDevice::DrawTexture(const Texture& texture, const Rect* source, float fx, float fy, uint32_t colour) {
  Rect r = source ? *source : Rect{0, 0, static_cast<int32_t>(texture.Width()), static_cast<int32_t>(texture.Height())};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, static_cast<int32_t>(texture.Width()));
  r.bottom = std::min(r.bottom, static_cast<int32_t>(texture.Height()));
  if (r.right <= r.left || r.bottom <= r.top) return true;
  // Rounds to the nearest pixel with halves upwards, below zero too: -1.5 gives -1 and -0.6 gives
  // -1, where a bare cast would turn -0.6 into 0.
  const int32_t x = static_cast<int32_t>(std::floor(fx + 0.5f));
  const int32_t y = static_cast<int32_t>(std::floor(fy + 0.5f));
  // Clip against the back buffer.
  int32_t sx0 = r.left + std::max(0, -x), sy0 = r.top + std::max(0, -y);
  // A 64-wide picture at x = -10 starts at its column 10; at x = kWidth - 20 it stops after column
  // 19.
  int32_t sx1 = std::min<int32_t>(r.right, r.left + (static_cast<int32_t>(kWidth) - x));
  int32_t sy1 = std::min<int32_t>(r.bottom, r.top + (static_cast<int32_t>(kHeight) - y));
  if (sx1 <= sx0 || sy1 <= sy0) return true;
  // Opaque white leaves each channel as it was, so the tint is skipped.
  const bool modulate = colour != 0xFFFFFFFFu;
  const bool over = alphaBlend_ && srcBlend_ == Blend::SrcAlpha && destBlend_ == Blend::InvSrcAlpha && !modulate;
  const bool overTinted = alphaBlend_ && srcBlend_ == Blend::SrcAlpha && destBlend_ == Blend::InvSrcAlpha && modulate;
  const int32_t dy0 = y + (sy0 - r.top), dy1 = y + (sy1 - r.top);
  PixelBuffer& dst = RowsToDraw(dy0, dy1, x + (sx0 - r.left), x + (sx1 - r.left));
  const PixelBuffer& src = texture.Pixels();
  const int n = sx1 - sx0;
  for (int32_t sy = sy0; sy < sy1; ++sy) {
    const uint32_t* s = src.Row(sy) + sx0;
    // The inverse of the clipping: source row r.top belongs at y, so skipped rows and columns
    // shift the destination by the same amount.
    uint32_t* d = dst.Row(y + (sy - r.top)) + x + (sx0 - r.left);
    if (over) {
      OverSpan(d, s, n);
      continue;
    }
    if (overTinted) {
      OverTintedSpan(d, s, colour, n);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const uint32_t p = modulate ? Tint(s[i], colour) : s[i];
      d[i] = alphaBlend_ ? BlendPixel(p, d[i], srcBlend_, destBlend_) : (p | 0xFF000000u);
    }
  }
  // Nothing visible to draw counts as success as well.
  return true;
}

}  // namespace velmora
