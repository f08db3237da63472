/*
 * Paints into 32-bit ARGB pixels with straight alpha by asking a distance function and a colour
 * function at pixel centres. PaintShape is the core: FillRect, Plaque and Texture hand it lambdas,
 * while DrawText takes its coverage from rendered glyphs. Both paths end in Over, which blends
 * onto what the buffer already holds, so the order of calls decides what lies on top.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

#include "Text.h"

namespace world {
namespace {

// Source-over with straight alpha, so colours are weighted by alpha and divided by the resulting
// alpha. Opaque white at cover 0.5 over opaque black gives 0xFF808080.
uint32_t Over(uint32_t dst, Rgba c, float cover) {
  const float a = std::clamp(c.a * cover, 0.0f, 1.0f);
  const float da = static_cast<float>(dst >> 24) / 255.0f;
  const float oa = a + da * (1 - a);
  auto ch = [&](int shift, float v) {
    const float d = static_cast<float>((dst >> shift) & 0xFF) / 255.0f;
    // A fully transparent result has no colour to recover; zero avoids the division. The clamp
    // below matters because shaded colours may exceed 1.
    const float o = oa > 0 ? (v * a + d * da * (1 - a)) / oa : 0;
    return static_cast<uint32_t>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255.0f)) << shift;
  };
  return (static_cast<uint32_t>(std::lround(oa * 255.0f)) << 24) | ch(16, c.r) | ch(8, c.g) | ch(0, c.b);
}

}  // namespace

velmora::PixelBuffer Canvas(uint32_t w, uint32_t h, uint32_t argb) {
  velmora::PixelBuffer px(w, h);
  for (uint32_t y = 0; y < h; ++y) std::fill_n(px.Row(y), w, argb);
  return px;
}

void PaintShape(velmora::PixelBuffer& px, int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                const std::function<Rgba(float, float)>& colour) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  // The size is cast to int so that a negative x1 or y1 compares as signed and leaves the loop
  // empty.
  x1 = std::min<int>(x1, static_cast<int>(px.Width())), y1 = std::min<int>(y1, static_cast<int>(px.Height()));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float d = sdf(fx, fy);
      // The edge is one pixel wide: distance -0.5 gives full cover, 0 gives half, 0.5 none. The
      // box must therefore reach past the shape, or its soft edge is cut.
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      uint32_t& p = px.Row(static_cast<uint32_t>(y))[x];
      p = Over(p, colour(fx, fy), cover);
    }
}

// Measures to a box shrunk by r, then subtracts r. With hw = hh = 30 and r = 8, a point 30 right
// of the centre has qx = 8 and qy = -22, giving 0: on the edge.
float SdRoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  return std::min(std::max(qx, qy), 0.0f) + std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) - r;
}

float SdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Keeps the smallest squared distance to an edge and flips the sign at each crossing, so either
// winding works. Neighbouring points must differ, or the projection divides by zero.
float SdPolygon(float x, float y, const float* pts, int n) {
  float d = 1e30f, s = 1.0f;
  // j trails i, starting at the last point, so the closing edge is included.
  for (ptrdiff_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const float ex = pts[2 * j] - pts[2 * i], ey = pts[2 * j + 1] - pts[2 * i + 1];
    const float wx = x - pts[2 * i], wy = y - pts[2 * i + 1];
    const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    const float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    // One end is inclusive and the other strict, so a vertex level with y is not counted twice.
    const bool c1 = y >= pts[2 * i + 1], c2 = y<pts[2 * j + 1], c3 = ex * wy> ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

void FillRect(velmora::PixelBuffer& px, int x0, int y0, int x1, int y1, Rgba c) {
  // A constant -1 means full cover, so edges stay hard and adjoining rectangles meet without a
  // seam.
  PaintShape(
      px, x0, y0, x1, y1, [](float, float) { return -1.0f; }, [c](float, float) { return c; });
}

void DrawText(velmora::PixelBuffer& px, const char* font, int size, const std::string& text, float x, float y, Rgba c,
              bool centred) {
  velmora::PixelBuffer glyphs;
  // On failure the picture stays as it was.
  if (!velmora::RenderText(font, size, text, glyphs)) return;
  const int ox = static_cast<int>(std::lround(centred ? x - glyphs.Width() / 2.0f : x));
  const int oy = static_cast<int>(std::lround(centred ? y - glyphs.Height() / 2.0f : y));
  for (uint32_t gy = 0; gy < glyphs.Height(); ++gy)
    for (uint32_t gx = 0; gx < glyphs.Width(); ++gx) {
      const int tx = ox + static_cast<int>(gx), ty = oy + static_cast<int>(gy);
      if (tx < 0 || ty < 0 || tx >= static_cast<int>(px.Width()) || ty >= static_cast<int>(px.Height())) continue;
      // Only the glyph's alpha is used; the colour comes from c.
      const float cover = static_cast<float>(glyphs.At(gx, gy) >> 24) / 255.0f;
      if (cover <= 0) continue;
      uint32_t& p = px.Row(static_cast<uint32_t>(ty))[tx];
      p = Over(p, c, cover);
    }
}

void Plaque(velmora::PixelBuffer& px, float cx, float cy, float hw, float hh, float radius, Rgba face, float bevel) {
  const int x0 = static_cast<int>(cx - hw - 2), x1 = static_cast<int>(cx + hw + 2);
  const int y0 = static_cast<int>(cy - hh - 2), y1 = static_cast<int>(cy + hh + 2);
  PaintShape(
      px, x0, y0, x1, y1, [=](float x, float y) { return SdRoundRect(x, y, cx, cy, hw, hh, radius); },
      [=](float x, float y) {
        // Brighter towards the top-left edge, darker towards the bottom-right, flat inside.
        const float d = -SdRoundRect(x, y, cx, cy, hw, hh, radius);
        // 1 at the rim, falling to 0 at bevel pixels inside, so bevel must not be zero.
        const float edge = std::clamp(1.0f - d / bevel, 0.0f, 1.0f);
        // About 1 at the top-left corner and -1 at the bottom-right; the middle of the top edge
        // gives 0.5, hence shade 1.4.
        const float dir = ((cx - x) / hw + (cy - y) / hh) * 0.5f;
        const float shade = 1.0f + edge * dir * 0.8f;
        const float grain = 0.93f + 0.12f * Fbm(V3{x * 0.08f, y * 0.08f, 3.0f}, 3);
        return Rgba{face.r * shade * grain, face.g * shade * grain, face.b * shade * grain, face.a};
      });
}

void Texture(velmora::PixelBuffer& px, int x0, int y0, int x1, int y1, Pattern pattern, Rgba tint, float scale) {
  PaintShape(
      px, x0, y0, x1, y1, [](float, float) { return -1.0f; },
      [=](float x, float y) {
        const V3 q{x / scale, y / scale, 0.37f};
        float v = 1.0f;
        switch (pattern) {
          case Pattern::Wood: {
            // The fractional part makes a sawtooth, giving sharp grain lines that the noise bends.
            const float g =
                std::fmod(std::fabs(y / scale * 6.0f + 5.0f * Fbm(V3{x / scale * 0.3f, y / scale * 3.0f, 1}, 3)), 1.0f);
            v = 0.7f + 0.4f * g;
            break;
          }
          // Noise runs 40 times finer down than across, which draws horizontal streaks.
          case Pattern::Metal: v = 0.8f + 0.25f * Noise3(V3{x / scale * 0.5f, y / scale * 20.0f, 2}); break;
          default: v = 0.65f + 0.55f * Fbm(q * 2.5f, 5); break;
        }
        return Rgba{tint.r * v, tint.g * v, tint.b * v, tint.a};
      });
}

}  // namespace world
