// Wisps of cloud drift only over the open sky: never over what stands against it, and each loop closes unseen.
#include <gtest/gtest.h>

#include <algorithm>

#include "Places.h"
#include "Render.h"
#include "TestSupport.h"
#include "World.h"
#include "media/Picture.h"
#include "state/NodeTypes.h"

namespace world {
namespace {

TEST(CloudsTest, WispsShowOnlyInTheOpenSkyAndComeAndGoUnseen) {
  velmora::test::TempDir dir;
  Scene s;
  // A tall wall a little way off across half the view, so that some wisps stand against it.
  s.Box({-30, 0, 6}, {0, 8, 7}, s.AddMaterial(Mat(Pattern::Blocks, 0xB8AA90)), 1);
  Builder b(dir.path.string(), WorldOptions{2, true});
  const Camera cam = Around({0, 1.6f, 0}, 512);
  NodePlan node{"sky.jpg", 1, NodeType::Panorama, {}, {}};
  ASSERT_TRUE(AddDriftingClouds(b, node, s, cam, 3, "wisp_"));
  ASSERT_FALSE(node.animations.empty());
  int painted = 0;
  for (const AnimationPlan& a : node.animations) {
    SCOPED_TRACE(a.frames);
    ASSERT_GE(a.left, 0);
    ASSERT_LT(a.left + a.width, cam.width + 1);  // never across the seam
    velmora::ImageInfo info;
    velmora::PixelBuffer frames;
    ASSERT_TRUE(velmora::LoadPictureFromFile((dir.path / a.frames).string().c_str(), info, frames));
    ASSERT_EQ(frames.Width(), static_cast<uint32_t>(a.width) * a.count);
    const std::vector<Seen> seen = SeenIn(s, cam, {a.left, a.top, a.left + a.width - 1, a.top + a.height - 1});
    uint32_t least = 255;  // the faintest frame: where a wisp's loop closes
    for (uint32_t f = 0; f < a.count; ++f) {
      uint32_t most = 0;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          const uint32_t alpha =
              frames.At(f * static_cast<uint32_t>(a.width) + static_cast<uint32_t>(x), static_cast<uint32_t>(y)) >> 24;
          most = std::max(most, alpha);
          if (alpha == 0) continue;
          ++painted;
          ASSERT_LT(seen[static_cast<size_t>(y * a.width + x)].material, 0) << "over the wall at " << x << ", " << y;
        }
      least = std::min(least, most);
    }
    EXPECT_LT(least, 40u) << "a wisp that never fades would jump when its loop closes";
  }
  EXPECT_GT(painted, 10000);
}

}  // namespace
}  // namespace world
