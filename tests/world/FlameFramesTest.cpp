// The moving frames of a fire are the renderer's own picture of it: frame 0 is the picture, what stands in front of
// the fire is never painted over, and the tongues move from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Places.h"
#include "Render.h"

namespace world {
namespace {

// A flame in a room, its lower half hidden behind a low wall between it and the camera.
struct FireScene {
  Scene scene;
  int flame = 0, front = 0;
};
FireScene FireBehindAWall() {
  FireScene f;
  Scene& s = f.scene;
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xB09A7C));
  f.front = s.AddMaterial(Mat(Pattern::Stone, 0x5E574E));
  Material fire = Glow({3.2f, 0, 0});
  fire.pattern = Pattern::Flame;
  f.flame = s.AddMaterial(fire);
  s.Box({-6, 0, -6}, {6, 5, 6}, wall, 0, true);
  s.objects.push_back({Shape::Cone, {0, 0.5f, 3}, {0.5f, 1.4f, 0.02f}, f.flame, false, 1, false});
  s.Box({-2, 0, 1.5f}, {2, 1.1f, 1.7f}, f.front, 2);
  s.lights.push_back({{0, 3, 0}, {1, 1, 1}, 0.1f, false});
  return f;
}

Camera CloseUp(float yaw = 0) {
  Camera cam;
  cam.eye = {0, 1.2f, 0}, cam.pinhole = true, cam.fovDegrees = 60, cam.yaw = yaw;
  return cam;
}

TEST(FlameFramesTest, FramesAreThePictureOfTheFireAndKeepWhatStandsInFront) {
  const FireScene fire = FireBehindAWall();
  const Camera cam = CloseUp();
  const PictureRect looked{300, 100, 724, 700};
  const std::vector<Seen> seen = SeenIn(fire.scene, cam, looked);
  auto seenAt = [&](int x, int y) -> const Seen& {
    return seen[static_cast<size_t>(y - looked.top) * (looked.right - looked.left + 1) + (x - looked.left)];
  };
  // Pixels two or more from any pixel whose middle sees the flame: there the picture never changes.
  auto farFromFire = [&](int x, int y) {
    for (int yy = std::max(looked.top, y - 2); yy <= std::min(looked.bottom, y + 2); ++yy)
      for (int xx = std::max(looked.left, x - 2); xx <= std::min(looked.right, x + 2); ++xx)
        if (seenAt(xx, yy).material == fire.flame) return false;
    return true;
  };
  for (const bool draft : {false, true}) {
    SCOPED_TRACE(draft ? "draft" : "full");
    const velmora::PixelBuffer picture = RenderPanorama(fire.scene, cam, 2, draft);
    PictureRect r = looked;
    constexpr int kFrames = 4;
    const velmora::PixelBuffer frames = FlameFrames(fire.scene, cam, r, kFrames, 2, draft);
    ASSERT_FALSE(frames.Empty());
    const int w = r.right - r.left + 1;
    ASSERT_EQ(static_cast<int>(frames.Width()), kFrames * w);
    ASSERT_EQ(static_cast<int>(frames.Height()), r.bottom - r.top + 1);
    int flamePixels = 0, moved = 0;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) {
        const uint32_t shown = picture.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        const uint32_t first = frames.At(static_cast<uint32_t>(x - r.left), static_cast<uint32_t>(y - r.top));
        if (first >> 24 != 0) {
          ASSERT_EQ(first, shown) << x << ", " << y;
        }
        const bool onFlame = seenAt(x, y).material == fire.flame;
        if (onFlame) {
          EXPECT_NE(first >> 24, 0u) << "a flame pixel left still at " << x << ", " << y;
        }
        flamePixels += onFlame;
        for (int f = 1; f < kFrames; ++f) {
          const uint32_t later = frames.At(static_cast<uint32_t>(f * w + x - r.left), static_cast<uint32_t>(y - r.top));
          if (onFlame && f == kFrames / 2) moved += later != first;
          if (!onFlame && farFromFire(x, y) && later >> 24 != 0) {
            ASSERT_EQ(later, shown) << x << ", " << y;
          }
        }
      }
    EXPECT_GT(flamePixels, 1000);
    EXPECT_GT(moved, flamePixels / 4) << "the tongues hardly move";
    // The frames end where the wall in front hides the fire's foot.
    int wallTop = looked.top;
    while (wallTop < looked.bottom && seenAt(512, wallTop).material != fire.front) ++wallTop;
    EXPECT_LT(wallTop, looked.bottom);
    EXPECT_LE(r.bottom, wallTop + 2);
  }
}

TEST(FlameFramesTest, NoFlameInViewGivesNoFrames) {
  PictureRect r{300, 100, 724, 700};
  EXPECT_TRUE(FlameFrames(FireBehindAWall().scene, CloseUp(3.14159f), r, 4, 2, true).Empty());  // facing away
  EXPECT_LT(r.right, r.left);
}

}  // namespace
}  // namespace world
