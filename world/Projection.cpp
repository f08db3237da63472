// Where a point or a box of a scene appears in a node's panorama: for placing hotspots over what was rendered.
#include <algorithm>

#include "RenderMath.h"

namespace world {

using namespace detail;

// The picture column where a point shows. A panorama's result is wrapped into 0 to width - 1, but
// a pinhole result is not clamped, so a point outside the view gives a column outside the picture.
int ColumnOf(const Camera& camera, V3 point) {
  const V3 v = point - camera.eye;
  if (camera.pinhole) {
    const float cy = std::cos(camera.pitch), sy = std::sin(camera.pitch);
    const V3 fwd = Norm(V3{std::sin(camera.yaw) * cy, sy, std::cos(camera.yaw) * cy});
    const V3 right = Norm(Cross(V3{0, 1, 0}, fwd));
    const float f = 512.0f / std::tan(camera.fovDegrees * kPi / 360.0f);
    const float sx = 512.0f + f * Dot(v, right) / std::max(0.01f, Dot(v, fwd));
    // Column 512 is skipped: 511.9 gives 511, while 512.0 gives 513.
    return static_cast<int>(sx < 512.0f ? sx : sx + 1.0f);
  }
  float theta = std::atan2(v.x, v.z) - camera.yaw;
  while (theta < -kPi) theta += 2 * kPi;
  while (theta > kPi) theta -= 2 * kPi;
  const int col = camera.centreColumn + static_cast<int>(std::lround(theta * camera.width / (2 * kPi)));
  // The second addition is needed because % keeps the sign: with width 4096, column -924 becomes
  // 3172.
  return ((col % camera.width) + camera.width) % camera.width;
}

// Bounds the box by projecting sample points and keeping the extremes. Returns inclusive
// rectangles: one, or two when a panorama's seam cuts the box.
std::vector<PictureRect> ProjectBox(const Camera& camera, V3 min, V3 max) {
  // Points along every edge, since straight edges bend in a cylindrical picture.
  float minC = kInf, maxC = -kInf, minR = kInf, maxR = -kInf;
  // Pixels per unit of tangent for a pinhole, 512 at a 90 degree field of view; for a panorama,
  // pixels per radian, used for heights too.
  const float f = camera.pinhole ? 512.0f / std::tan(camera.fovDegrees * kPi / 360.0f)
                                 : static_cast<float>(camera.width) / (2 * kPi);
  const float cy = std::cos(camera.pitch), sy = std::sin(camera.pitch);
  const V3 fwd = Norm(V3{std::sin(camera.yaw) * cy, sy, std::cos(camera.yaw) * cy});
  const V3 right = Norm(Cross(V3{0, 1, 0}, fwd));
  const V3 up = Cross(fwd, right);
  const V3 centre = (min + max) * 0.5f - camera.eye;
  float centreTheta = std::atan2(centre.x, centre.z);
  while (centreTheta - camera.yaw < -kPi) centreTheta += 2 * kPi;
  while (centreTheta - camera.yaw > kPi) centreTheta -= 2 * kPi;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j)
      for (int k = 0; k <= 8; ++k) {
        // Two coordinates at an end put the point on an edge, three on a corner; points inside a
        // face or the box are skipped.
        const int onFace = (i == 0 || i == 8) + (j == 0 || j == 8) + (k == 0 || k == 8);
        if (onFace < 2) continue;
        const V3 p{Mix(min.x, max.x, i / 8.0f), Mix(min.y, max.y, j / 8.0f), Mix(min.z, max.z, k / 8.0f)};
        const V3 v = p - camera.eye;
        float col, row;
        if (camera.pinhole) {
          // The floor keeps the division finite and positive for points level with the eye or
          // behind it.
          const float depth = std::max(0.01f, Dot(v, fwd));
          const float sx = 512.0f + f * Dot(v, right) / depth;
          col = sx < 512.0f ? sx : sx + 1.0f;
          row = kHorizonRow - f * Dot(v, up) / depth;
        } else {
          // Angles are measured from the box's own centre, so a box behind the camera does not wrap apart.
          float theta = std::atan2(v.x, v.z) - centreTheta;
          while (theta < -kPi) theta += 2 * kPi;
          while (theta > kPi) theta -= 2 * kPi;
          // With yaw 0 and the box centred at 180 degrees, edges at 179 and -179 become 179 and
          // 181, two degrees apart instead of 358.
          theta += centreTheta - camera.yaw;
          col = camera.centreColumn + theta * camera.width / (2 * kPi);
          row = kHorizonRow - f * v.y / std::max(0.01f, std::sqrt(v.x * v.x + v.z * v.z));
        }
        minC = std::min(minC, col), maxC = std::max(maxC, col);
        minR = std::min(minR, row), maxR = std::max(maxR, row);
      }
  // Both rows are clamped, so a box wholly above or below the band still yields a rectangle one
  // row high.
  const int top = std::clamp(static_cast<int>(std::floor(minR)), kBandTop, camera.height - 1);
  const int bottom = std::clamp(static_cast<int>(std::ceil(maxR)), kBandTop, camera.height - 1);
  int left = static_cast<int>(std::floor(minC)), rightCol = static_cast<int>(std::ceil(maxC));
  std::vector<PictureRect> rects;
  if (camera.pinhole) {
    rects.push_back({std::clamp(left, 0, 1024), top, std::clamp(rightCol, 0, 1024), bottom});
    return rects;
  }
  const int w = camera.width;
  while (left >= w) left -= w, rightCol -= w;
  while (rightCol < 0) left += w, rightCol += w;
  // With width 4096, columns -10 to 20 become 4086 to 4095 and 0 to 20.
  if (left < 0) {
    rects.push_back({left + w, top, w - 1, bottom});
    rects.push_back({0, top, std::min(rightCol, w - 1), bottom});
  } else if (rightCol >= w) {
    rects.push_back({left, top, w - 1, bottom});
    rects.push_back({0, top, rightCol - w, bottom});
  } else {
    rects.push_back({left, top, rightCol, bottom});
  }
  return rects;
}

}  // namespace world
