#pragma once
// 2D painting for the world's pictures: shapes given by signed distances, anti-aliased, blended over.
#include <cstdint>
#include <functional>
#include <string>

#include "Render.h"
#include "renderer/Surface.h"

namespace world {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
inline Rgba Col(uint32_t rgb, float a = 1.0f) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

velmora::PixelBuffer Canvas(uint32_t w, uint32_t h, uint32_t argb = 0);

// Paints where sdf(x, y) < 0 (pixel units) with colour(x, y), edges anti-aliased; within [x0, x1) x [y0, y1).
void PaintShape(velmora::PixelBuffer& px, int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                const std::function<Rgba(float, float)>& colour);

float SdRoundRect(float x, float y, float cx, float cy, float hw, float hh, float r);
float SdCircle(float x, float y, float cx, float cy, float r);
float SdPolygon(float x, float y, const float* pts, int n);  // pts: x0, y0, x1, y1, ...

void FillRect(velmora::PixelBuffer& px, int x0, int y0, int x1, int y1, Rgba c);
// Text in the given colour; (x, y) is the top-left corner, or the centre of the line when centred.
void DrawText(velmora::PixelBuffer& px, const char* font, int size, const std::string& text, float x, float y, Rgba c,
              bool centred = false);
// A lit, bevelled round rectangle: light from the top left.
void Plaque(velmora::PixelBuffer& px, float cx, float cy, float hw, float hh, float radius, Rgba face, float bevel = 4);
// Fills with a procedural surface: stone, wood or dark metal tinted by `tint`.
void Texture(velmora::PixelBuffer& px, int x0, int y0, int x1, int y1, Pattern pattern, Rgba tint, float scale);

}  // namespace world
