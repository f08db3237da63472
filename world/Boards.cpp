/*
 * Builds the shared look of the boards in two stages. A View turns picture pixels into positions
 * in a 3D scene, from which Render makes a pixel buffer; the other functions then change that
 * buffer in place. Marks and words start as a Mask of coverage, which Blurred softens into the
 * walls of a cut or the halo of a caption. The effects scale or blend the colours already there,
 * so their order shows: a Sheen laid after a Carve would brighten the groove too.
 */
#include "Boards.h"

#include <algorithm>
#include <thread>

#include "Text.h"
#include "puzzles/BoardLayouts.h"

namespace world::boards {

namespace {

constexpr float kHalfTurn = 3.14159265f;

float Lum(uint32_t p) {
  return (0.3f * static_cast<float>((p >> 16) & 0xFF) + 0.59f * static_cast<float>((p >> 8) & 0xFF) +
          0.11f * static_cast<float>(p & 0xFF)) /
         255.0f;
}

float Smooth01(float t) { return t * t * (3 - 2 * t); }

// Unsigned arithmetic wraps without undefined behaviour, so negative inputs are fine. The low 16
// bits over 65535 give 0 to 1, both ends included, and the same three numbers give the same result
// on each run.
float Hash01(int a, int b, int c) {
  uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u +
               static_cast<uint32_t>(c) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

uint32_t Pack(float r, float g, float b) {
  // Clamping before the conversion lets callers pass light above 1 or below 0: it saturates
  // instead of spilling into the neighbouring channel.
  auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return 0xFF000000u | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

float Channel(uint32_t p, int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; }

// A pixel's light times k, with `add` (times a warm tint) on top.
uint32_t Scaled(uint32_t p, float k, float add = 0.0f) {
  return Pack(Channel(p, 16) * k + add, Channel(p, 8) * k + add * 0.85f, Channel(p, 0) * k + add * 0.6f);
}

// A box blur of a mask, `r` pixels each way, over the mask's rectangle grown by `r`.
Mask Blurred(const Mask& m, int r) {
  Mask out;
  out.x0 = m.x0 - r, out.y0 = m.y0 - r, out.w = m.w + 2 * r, out.h = m.h + 2 * r;
  out.a.assign(static_cast<size_t>(out.w * out.h), 0.0f);
  std::vector<float> rows(out.a.size(), 0.0f);
  const float n = static_cast<float>(2 * r + 1);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      float sum = 0;
      for (int k = -r; k <= r; ++k) sum += m.At(out.x0 + x + k, out.y0 + y);
      rows[static_cast<size_t>(y * out.w + x)] = sum / n;
    }
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      float sum = 0;
      // Rows outside the grown rectangle hold no coverage, so skipping them while still dividing
      // by the full n counts them as zero.
      for (int k = -r; k <= r; ++k) {
        const int yy = y + k;
        if (yy >= 0 && yy < out.h) sum += rows[static_cast<size_t>(yy * out.w + x)];
      }
      out.a[static_cast<size_t>(y * out.w + x)] = sum / n;
    }
  return out;
}

}  // namespace

// f_ is the focal length in pixels: 512 columns, half the picture, span half the field of view.
// For 40 degrees it is 512 / tan(20) = about 1407, so at a depth of 2 metres one pixel covers
// about 1.4 mm. The camera must keep this same angle and stay at the origin, or X, Y and Size no
// longer match the render.
View::View(float fovDegrees, float depth) : depth_(depth), f_(512.0f / std::tan(fovDegrees * kHalfTurn / 360.0f)) {
  cam_.eye = {0, 0, 0};
  cam_.pinhole = true;
  cam_.fovDegrees = fovDegrees;
  cam_.height = kPanoramaHeight;
}

int View::Slab(Scene& s, float left, float top, float right, float bottom, float lift, float deep, int mat) const {
  // Rows grow downwards and Y upwards, so the bottom row gives the box's low corner. The 1 added
  // to right and bottom takes in the whole of the last pixel, since X and Y give a pixel's left
  // and top edges.
  return s.Box({X(left, lift), Y(bottom + 1, lift), Z(lift)}, {X(right + 1, lift), Y(top, lift), Z(lift) + deep}, mat);
}

int View::Disc(Scene& s, float cx, float cy, float r, float lift, float deep, int mat, float backR) const {
  // The solid is built from its back end, `deep` behind the face, and then turned about that
  // point. Both radii are converted at the front plane's scale, so backR is in pixels as measured
  // at the face.
  const V3 face = At(cx, cy, lift), base{face.x, face.y, face.z + deep};
  const float front = Size(r, lift), back = backR < 0 ? front : Size(backR, lift);
  const int i = back == front ? s.Cylinder(base, front, deep, mat) : s.Cone(base, back, deep, front, mat);
  return s.Turn(i, base, 0, kHalfTurn / 2);  // the axis, up at first, now towards the camera
}

velmora::PixelBuffer Render(const Scene& scene, const View& view, const WorldOptions& options) {
  return RenderPanorama(scene, view.Cam(), std::max(1, options.threads), options.quick);
}

Mask TextMask(const char* font, int size, const std::string& text, float cx, float cy) {
  Mask m;
  velmora::PixelBuffer glyphs;
  // Text that cannot be rendered yields an empty mask, for which Carve returns at once and Caption
  // leaves the colours as they are.
  if (!velmora::RenderText(font, size, text, glyphs)) return m;
  m.w = static_cast<int>(glyphs.Width()), m.h = static_cast<int>(glyphs.Height());
  m.x0 = static_cast<int>(std::lround(cx - static_cast<float>(m.w) / 2.0f));
  m.y0 = static_cast<int>(std::lround(cy - static_cast<float>(m.h) / 2.0f));
  m.a.resize(static_cast<size_t>(m.w * m.h));
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      m.a[static_cast<size_t>(y * m.w + x)] =
          static_cast<float>(glyphs.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) >> 24) / 255.0f;
  return m;
}

// The distance is taken at pixel centres and must be in pixels: coverage is 0.5 on the outline, 1
// from half a pixel inside and 0 from half a pixel outside.
Mask ShapeMask(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf) {
  Mask m;
  m.x0 = x0, m.y0 = y0, m.w = x1 - x0, m.h = y1 - y0;
  m.a.resize(static_cast<size_t>(m.w * m.h));
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      m.a[static_cast<size_t>(y * m.w + x)] =
          std::clamp(0.5f - sdf(static_cast<float>(x0 + x) + 0.5f, static_cast<float>(y0 + y) + 0.5f), 0.0f, 1.0f);
  return m;
}

void Carve(velmora::PixelBuffer& px, const Mask& m, const Cut& cut) {
  if (m.w <= 0 || m.h <= 0) return;
  const int r = std::max(1, static_cast<int>(std::lround(cut.width)));
  const Mask b = Blurred(m, r);
  // The surface's light round the mark: a filled groove takes it in proportion.
  float around = 0, count = 0;
  for (int y = b.y0; y < b.y0 + b.h; ++y)
    for (int x = b.x0; x < b.x0 + b.w; ++x)
      if (x >= 0 && y >= 0 && x < static_cast<int>(px.Width()) && y < static_cast<int>(px.Height()) &&
          m.At(x, y) < 0.05f) {
        around += Lum(px.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
        count += 1;
      }
  // The floor of 0.05 keeps the division for a filled groove from blowing up on a nearly black
  // surface; 0.5 stands in when no bare pixel lies within the picture.
  around = count > 0 ? std::max(0.05f, around / count) : 0.5f;
  const V3 light = Norm(V3{-0.35f, -0.75f, 0.55f});  // picture x right, y down, z towards the viewer
  const float sign = cut.raised ? -1.0f : 1.0f;
  const std::vector<uint32_t> before = [&] {
    std::vector<uint32_t> v(static_cast<size_t>(b.w * b.h));
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x) {
        const int px0 = std::clamp(b.x0 + x, 0, static_cast<int>(px.Width()) - 1);
        const int py0 = std::clamp(b.y0 + y, 0, static_cast<int>(px.Height()) - 1);
        v[static_cast<size_t>(y * b.w + x)] = px.At(static_cast<uint32_t>(px0), static_cast<uint32_t>(py0));
      }
    return v;
  }();
  for (int y = b.y0; y < b.y0 + b.h; ++y)
    for (int x = b.x0; x < b.x0 + b.w; ++x) {
      if (x < 0 || y < 0 || x >= static_cast<int>(px.Width()) || y >= static_cast<int>(px.Height())) continue;
      const uint32_t p = before[static_cast<size_t>((y - b.y0) * b.w + (x - b.x0))];
      float R = Channel(p, 16), G = Channel(p, 8), B = Channel(p, 0);
      const float a = m.At(x, y);
      if (cut.raised) {
        // The raised mark's shadow falls below and right of it.
        const float shadow = b.At(x - 1, y - 2) * (1.0f - a);
        const float k = 1.0f - 0.45f * shadow;
        R *= k, G *= k, B *= k;
      }
      if (a > 0.0f) {
        // The blurred mask serves as a height map. Across a straight edge it changes by 1 / (2r +
        // 1) a pixel, so multiplying by r keeps walls about equally steep at any width: 0.33 for r
        // = 1, 0.4 for r = 2, 0.44 for r = 4.
        const float gx = 0.5f * (b.At(x + 1, y) - b.At(x - 1, y)) * static_cast<float>(r);
        const float gy = 0.5f * (b.At(x, y + 1) - b.At(x, y - 1)) * static_cast<float>(r);
        // In a groove the left and top walls tilt away from the light and darken while the
        // opposite ones brighten; `sign` swaps this for a raised mark.
        const V3 n = Norm(V3{sign * gx * cut.slope, sign * gy * cut.slope, 1.0f});
        // Dividing by light.z makes a flat pixel's shade exactly 1, so level parts keep their
        // brightness.
        const float shade = std::clamp(Dot(n, light) / light.z, 0.15f, 1.8f);
        // With floor 0.6, full blurred coverage darkens to 0.6 and half coverage to 0.8, so thin
        // strokes look shallower than broad ones.
        const float deep = cut.raised ? 1.0f : 1.0f - (1.0f - cut.floor) * b.At(x, y);
        float fr = R, fg = G, fb = B;
        if (cut.filled) {
          const float lit = std::clamp(Lum(p) / around, 0.4f, 1.6f);
          fr = cut.fill.r * lit, fg = cut.fill.g * lit, fb = cut.fill.b * lit;
        }
        const float k = shade * deep;
        R = R + (fr * k - R) * a, G = G + (fg * k - G) * a, B = B + (fb * k - B) * a;
      }
      px.Row(static_cast<uint32_t>(y))[x] = Pack(R, G, B);
    }
}

void CarveText(velmora::PixelBuffer& px, const char* font, int size, const std::string& text, float cx, float cy,
               const Cut& cut) {
  Carve(px, TextMask(font, size, text, cx, cy), cut);
}

void Grain(velmora::PixelBuffer& px, const Mask& m, const std::function<bool(float, float)>& where, float scale,
           float plank) {
  for (int y = std::max(0, m.y0); y < m.y0 + m.h && y < static_cast<int>(px.Height()); ++y)
    for (int x = std::max(0, m.x0); x < m.x0 + m.w && x < static_cast<int>(px.Width()); ++x) {
      const float a = m.At(x, y), fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      // `where` is called without a check, so unlike in Sheen an empty function throws here.
      if (a <= 0 || !where(fx, fy)) continue;
      // Growth rings stretched along the rows, wandering; fine pores across them.
      const float board = plank > 0 ? std::floor(fy / plank) : 0.0f;
      // The large offset per plank moves its sample far along the noise, so rings do not run on
      // across a seam.
      const float gx = fx / scale + 517.0f * board, gy = fy / scale;
      const float ring = gy * 0.09f + 5.0f * Fbm(V3{gx * 0.0025f, gy * 0.018f, 3.0f + board}, 3);
      const float band = 0.5f + 0.5f * std::cos(ring * 6.2831853f);
      const float pores = Fbm(V3{gx * 0.25f, gy * 1.6f, 7.0f}, 2);
      // With pores at 0.5 and full coverage, k runs from 0.9 between rings to 1.06 on them.
      float k = 1.0f + a * (0.16f * band * band - 0.1f + 0.12f * (pores - 0.5f));
      if (plank > 0) {
        const float seam = std::fabs(fy - (board + 0.5f) * plank) / (0.5f * plank);  // 1 at the seams
        k *= (1.0f - 0.45f * Smooth01(std::clamp((seam - 0.97f) / 0.03f, 0.0f, 1.0f))) *
             (0.9f + 0.2f * Hash01(static_cast<int>(board), 3, 5));
      }
      uint32_t& p = px.Row(static_cast<uint32_t>(y))[x];
      p = Scaled(p, k);
    }
}

void Sheen(velmora::PixelBuffer& px, int left, int top, int right, int bottom, float strength,
           const std::function<bool(float, float)>& where) {
  const float w = static_cast<float>(right - left + 1), h = static_cast<float>(bottom - top + 1);
  for (int y = std::max(0, top); y <= bottom && y < static_cast<int>(px.Height()); ++y)
    for (int x = std::max(0, left); x <= right && x < static_cast<int>(px.Width()); ++x) {
      if (where && !where(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) continue;
      // Positions are measured over the whole rectangle, even where it overhangs the picture, so
      // clipping does not shift the gleam.
      const float u = (static_cast<float>(x - left) + 0.5f) / w, t = (static_cast<float>(y - top) + 0.5f) / h;
      const float band = std::exp(-std::pow((u + t - 0.75f) / 0.22f, 2.0f));  // a gleam from upper right to lower left
      // Without the gleam, light is unchanged at t = 0.55; at strength 0.35 the top edge gets
      // about 1.19 times its light and the bottom about 0.84.
      const float k = 1.0f + strength * (0.55f - t + 0.9f * band);
      uint32_t& p = px.Row(static_cast<uint32_t>(y))[x];
      p = Scaled(p, k, strength * 0.12f * band);
    }
}

void Vignette(velmora::PixelBuffer& px, float strength) {
  for (int y = 0; y < static_cast<int>(px.Height()); ++y)
    for (int x = 0; x < 1025 && x < static_cast<int>(px.Width()); ++x) {
      // Measured from the middle of the rows a player sees.
      const float dx = (static_cast<float>(x) - 512.0f) / 620.0f, dy = (static_cast<float>(y) - 404.0f) / 480.0f;
      // Nothing darkens inside an ellipse reaching 310 columns and 240 rows from the middle. At
      // strength 0.35 the middle of the left edge keeps about 0.86 of its light and the top left
      // corner 0.65.
      const float k = 1.0f - strength * Smooth01(std::clamp(dx * dx + dy * dy - 0.25f, 0.0f, 1.0f));
      uint32_t& p = px.Row(static_cast<uint32_t>(y))[x];
      p = Scaled(p, k);
    }
}

void BackBand(velmora::PixelBuffer& px, int band, float cx) {
  constexpr int kFade = 14;
  for (int y = std::max(0, band - kFade); y < static_cast<int>(px.Height()); ++y) {
    // The factor falls from 1 at 14 rows above the band to 0.75 halfway and 0.5 at `band`, then
    // stays there. The label is drawn after this loop so that it is not dimmed as well.
    const float k = 1.0f - 0.5f * std::clamp(static_cast<float>(y - band + kFade) / kFade, 0.0f, 1.0f);
    for (int x = 0; x < 1025 && x < static_cast<int>(px.Width()); ++x) {
      uint32_t& p = px.Row(static_cast<uint32_t>(y))[x];
      p = Scaled(p, k);
    }
  }
  // The label sits in the rows the bottom bar leaves visible.
  const float row = static_cast<float>(band + velmora::layout::kLastVisiblePictureRow) / 2.0f;
  Caption(px, velmora::kSerifFont, 17, "step back", cx, row, Col(0xDCCFB2), 0.6f);
}

void Caption(velmora::PixelBuffer& px, const char* font, int size, const std::string& text, float cx, float cy,
             Rgba colour, float shadow) {
  const Mask m = TextMask(font, size, text, cx, cy);
  // Blurring twice gives a rounder falloff than one box and grows the rectangle by 4 pixels a
  // side, which is why the loop runs over the halo and not the text's own mask.
  const Mask halo = Blurred(Blurred(m, 2), 2);
  for (int y = halo.y0; y < halo.y0 + halo.h; ++y)
    for (int x = halo.x0; x < halo.x0 + halo.w; ++x) {
      if (x < 0 || y < 0 || x >= static_cast<int>(px.Width()) || y >= static_cast<int>(px.Height())) continue;
      const uint32_t p = px.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      // The halo is shifted a pixel right and down, and boosted by 1.8 so that thin strokes still
      // cast a full shadow; the cap at 1 limits the darkening to `shadow`.
      const float k = 1.0f - shadow * std::min(1.0f, halo.At(x - 1, y - 1) * 1.8f);
      float R = Channel(p, 16) * k, G = Channel(p, 8) * k, B = Channel(p, 0) * k;
      const float a = m.At(x, y) * colour.a;
      R += (colour.r - R) * a, G += (colour.g - G) * a, B += (colour.b - B) * a;
      px.Row(static_cast<uint32_t>(y))[x] = Pack(R, G, B);
    }
}

}  // namespace world::boards
