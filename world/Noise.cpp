// Smooth value noise and its fractal sum, for the procedural materials.
#include "RenderMath.h"

namespace world {

using namespace detail;

float Noise3(V3 p) {
  // Floor rather than truncation keeps cells continuous below zero: p.x = -0.25 falls in cell -1
  // at fraction 0.75.
  const int32_t xi = static_cast<int32_t>(std::floor(p.x)), yi = static_cast<int32_t>(std::floor(p.y)),
                zi = static_cast<int32_t>(std::floor(p.z));
  const float fx = Smooth(p.x - xi), fy = Smooth(p.y - yi), fz = Smooth(p.z - zi);
  float c[2][2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) c[i][j][k] = Hash01(xi + i, yi + j, zi + k);
  const float x00 = Mix(c[0][0][0], c[1][0][0], fx), x10 = Mix(c[0][1][0], c[1][1][0], fx);
  const float x01 = Mix(c[0][0][1], c[1][0][1], fx), x11 = Mix(c[0][1][1], c[1][1][1], fx);
  return Mix(Mix(x00, x10, fy), Mix(x01, x11, fy), fz);
}

// Three octaves weigh 0.5, 0.25 and 0.125; dividing by their sum, 0.875, keeps the range of one
// Noise3 call. Needs at least one octave.
float Fbm(V3 p, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise3(p) * amp;
    norm += amp;
    amp *= 0.5f;
    // A factor slightly off 2, plus the shift, keeps the octaves' lattice points from lining up.
    p = p * 2.03f + V3{17.1f, 5.3f, 9.7f};
  }
  return sum / norm;
}

}  // namespace world
