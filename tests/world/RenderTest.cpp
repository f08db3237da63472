// The ray tracer's light and shapes: bounced light reaches what no light sees, the same bytes on any number of
// threads and in any rectangle, and turned shapes stand where they were turned to.
#include <gtest/gtest.h>

#include <cstdint>

#include "Places.h"
#include "Render.h"

namespace world {
namespace {

// A sunlit floor before a wall that faces away from the sun: only light bounced off the floor reaches the wall.
Scene SunlitCourt(float bounce) {
  Scene s;
  const int floor = s.AddMaterial(Mat(Pattern::Plain, 0xC0A080));
  const int wall = s.AddMaterial(Mat(Pattern::Plain, 0xB0B0B0));
  s.Plane(0, floor);
  s.Box({-4, 0, 3}, {4, 4, 3.5f}, wall, 1);
  // The sun high on the right and a little beyond the wall: the floor before the wall is lit, the wall's face
  // towards the camera is not.
  s.lights.push_back({{1, 1.2f, 0.3f}, {2.5f, 2.4f, 2.2f}, 0.02f, true});
  s.ambient = {0, 0, 0};
  s.skyTop = s.skyHorizon = {0, 0, 0};  // no sky light: what reaches the wall is the floor's
  s.bounce = bounce;
  return s;
}

Camera LookingAtTheWall() {
  Camera cam;
  cam.eye = {0, 1.5f, 0}, cam.pinhole = true, cam.fovDegrees = 60;
  return cam;
}

uint32_t Luma(uint32_t px) { return ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF); }

TEST(RenderTest, BouncedLightReachesAWallNoLightSeesTheSameOnAnyThreads) {
  const Camera cam = LookingAtTheWall();
  // The wall's middle, above the horizon's row so the floor's glare is not in it.
  const uint32_t x = 512, y = 300;
  const velmora::PixelBuffer dark = RenderPanorama(SunlitCourt(0), cam, 2, true);
  const velmora::PixelBuffer lit = RenderPanorama(SunlitCourt(1), cam, 2, true);
  EXPECT_EQ(Luma(dark.At(x, y)), 0u) << "no bounce: the shaded wall is black";
  EXPECT_GT(Luma(lit.At(x, y)), 60u) << "the sunlit floor lights the wall";
  // The floor's warm colour comes with it.
  EXPECT_GT((lit.At(x, y) >> 16) & 0xFF, lit.At(x, y) & 0xFF);

  for (const bool draft : {true, false}) {
    Camera small = cam;
    small.height = 120;  // few rows: the full-quality render stays quick
    const velmora::PixelBuffer one = RenderPanorama(SunlitCourt(1), small, 1, draft);
    const velmora::PixelBuffer three = RenderPanorama(SunlitCourt(1), small, 3, draft);
    bool same = true;
    for (uint32_t row = 0; row < one.Height() && same; ++row)
      for (uint32_t col = 0; col < one.Width() && same; ++col) same = one.At(col, row) == three.At(col, row);
    EXPECT_TRUE(same) << (draft ? "draft" : "full") << ": the threads change the picture";
  }
}

TEST(RenderTest, TurnedShapesStandWhereTheyWereTurnedTo) {
  Scene s;
  const int stone = s.AddMaterial(Mat(Pattern::Plain, 0x808080));
  const int marked = s.AddMaterial(Mat(Pattern::Plain, 0xFF0000));
  s.Box({-9, -1, -9}, {9, 9, 9}, stone, 0, true);
  // A column 2 m tall laid on its side about its base, pointing away from the camera along +z (pitch -90 degrees
  // tips +y towards +z), and a box a quarter turn round the vertical: 4 m along x becomes 4 m along z.
  const int log = s.Cylinder({0, 0.5f, 3}, 0.3f, 2.0f, marked, 1);
  s.Turn(log, {0, 0.5f, 3}, 0, -kPi / 2);
  const int plank = s.Box({-2, 0, 7.9f}, {2, 0.4f, 8.1f}, marked, 2);
  s.Turn(plank, {0, 0, 8}, kPi / 2);
  Camera top;
  top.eye = {0, 8, 4}, top.pinhole = true, top.fovDegrees = 90, top.pitch = -kPi / 2 + 1e-3f;
  auto seesAt = [&](V3 p) {
    // The picture point straight above a world point, found by looking for it among what the camera sees.
    const std::vector<Seen> seen = SeenIn(s, top, {0, 0, 1024, 769});
    float best = 1e9f;
    int material = -1;
    for (const Seen& q : seen) {
      const float d = (q.point.x - p.x) * (q.point.x - p.x) + (q.point.z - p.z) * (q.point.z - p.z);
      if (d < best) best = d, material = q.material;
    }
    return material;
  };
  EXPECT_EQ(seesAt({0, 0, 4.8f}), marked) << "the log reaches 2 m along +z from its base";
  EXPECT_EQ(seesAt({0, 0, 5.3f}), stone) << "and no further";
  EXPECT_EQ(seesAt({0, 0, 6.3f}), marked) << "the turned plank runs along z";
  EXPECT_EQ(seesAt({1.5f, 0, 8.0f}), stone) << "and no longer along x";
}

}  // namespace
}  // namespace world
