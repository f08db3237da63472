// A node's animations are painted into its picture: the same in the flat and the perspective view, across the seam,
// from the game's clock, and behind a flag test where the file asks for one.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "TestSupport.h"
#include "app/Game.h"
#include "doubles/HeadlessPlatform.h"

namespace velmora {
namespace {

constexpr uint32_t kRed = 0xFFE02010u, kGreen = 0xFF10C040u, kBlue = 0xFF2040E0u;

// Node 7 of the small world in a picture wide enough for the perspective view, with a two-frame animation (red, then
// green, two a second, looping) at columns 100..139, rows 400..439, and a blue one at columns 200..239 shown only
// while flag 9 holds 4; a hotspot round the first (columns 60..180, rows 300..500) and one over its edge (150..250,
// rows 350..450), whose outlines cross, for the reveal.
struct AnimatedWorld : test::DeviceFixture {
  test::ManualClock clock{5};  // far from the game's times: an animation that read it would show the wrong frame
  HeadlessPlatform platform;
  test::TempDir dir;
  test::ScopedCwd cwd{(test::WriteSmallWorld(dir.path), dir.path)};
  std::unique_ptr<Game> game = std::make_unique<Game>(device.get(), nullptr, &platform);
  uint32_t now = 1000;

  explicit AnimatedWorld(Projection projection, uint32_t view) {
    test::WriteDdsArgb("room.dds", 4096, 900,
                       [](uint32_t x, uint32_t y) { return 0xFF000000u | (x & 0xFF) << 8 | (y & 0xFF); });
    test::WriteDdsArgb("flame.dds", 80, 40, [](uint32_t x, uint32_t) { return x < 40 ? kRed : kGreen; });
    test::WriteDdsArgb("glow.dds", 40, 40, [](uint32_t, uint32_t) { return kBlue; });
    std::ofstream("AncientRoom.X")
        << "xof 0303txt 0032\n"
        << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
        << " NodeRecord { \"room.dds\"; 7; 0;\n"
        << "  HotspotRecord { 0; \"\"; \"\"; \"\"; 8; 1000; \"\"; 0; 0; 60; 300; 500; 180; 3; 0; 0; }\n"
        << "  HotspotRecord { 0; \"\"; \"\"; \"\"; 8; 1000; \"\"; 0; 0; 150; 350; 450; 250; 3; 0; 0; }\n"
        << "  AnimationRecord { \"flame.dds\"; 100; 400; 40; 40; 2; 2; 2; 1; 0; 0; }\n"
        << "  AnimationRecord { \"glow.dds\"; 200; 400; 40; 40; 1; 1; 1; 1; 9; 4; }\n"
        << " }\n}\n";
    game->SetProjection(projection);
    game->Load(kStartFile, kStartNode, view);
    Frame(0);  // arriving at 1000
  }
  // The next frame, `step` ms after the last.
  void Frame(uint32_t step = 16) {
    now += step;
    game->Update(now);
    device->BeginScene();
    game->Draw(now);
    device->EndScene();
  }
  // The colour on screen where the view shows picture point (px, py), or (in perspective, which does not show every
  // picture point) a neighbour of it; 0 when it does not show it.
  uint32_t Shown(int32_t px, int32_t py) {
    const PanoramaView* view = game->GetLocation()->View();
    for (int32_t slack = 0; slack <= (view->DrawsInPerspective() ? 1 : 0); ++slack)
      for (int32_t y = screen::kViewTop; y < screen::kBarTop; ++y)
        for (int32_t x = 0; x < 1024; ++x) {
          int32_t ix = 0, iy = 0;
          view->ScreenToImage(x, y, ix, iy);
          if (std::abs(ix - px) <= slack && std::abs(iy - py) <= slack)
            return device->BackBuffer().Pixels().At(x, y) | 0xFF000000u;
        }
    return 0;
  }
};

TEST(AnimationTest, FramesFollowTheClockAtTheirPlaceFlatAndInPerspectiveAndAcrossTheSeam) {
  for (Projection projection : {Projection::Flat, Projection::Perspective})
    for (uint32_t view : {300u, 3900u}) {  // 3900: the animation lies just past the seam
      SCOPED_TRACE(testing::Message() << (projection == Projection::Flat ? "flat " : "perspective ") << view);
      AnimatedWorld w(projection, view);
      ASSERT_EQ(w.game->GetLocation()->View()->DrawsInPerspective(), projection == Projection::Perspective);
      EXPECT_EQ(w.Shown(120, 420), kRed);
      // Its corners (in perspective, where each screen pixel blends its picture neighbours, a little way in).
      const int32_t in = projection == Projection::Flat ? 0 : 4;
      EXPECT_EQ(w.Shown(100 + in, 400 + in), kRed);
      EXPECT_EQ(w.Shown(139 - in, 439 - in), kRed);
      EXPECT_NE(w.Shown(141, 420), kRed);  // and no further
      EXPECT_EQ(w.Shown(121, 420), kRed);
      w.Frame(499);  // 499 ms after arriving: still the first frame
      EXPECT_EQ(w.Shown(120, 420), kRed);
      w.Frame(1);  // 500 ms: the second
      EXPECT_EQ(w.Shown(120, 420), kGreen);
      EXPECT_EQ(w.Shown(139 - in, 439 - in), kGreen);
      w.Frame(500);  // looped back
      EXPECT_EQ(w.Shown(120, 420), kRed);
      // The flag's animation shows only while the flag holds its value, and goes again.
      EXPECT_NE(w.Shown(220, 420), kBlue);
      w.game->Flags()->Set(9, 4);
      w.Frame();
      EXPECT_EQ(w.Shown(220, 420), kBlue);
      w.game->Flags()->Set(9, 5);
      w.Frame();
      EXPECT_EQ(w.Shown(220, 420), 0xFF000000u | (220 & 0xFF) << 8 | (420 & 0xFF));
    }
}

TEST(AnimationTest, TheSameTimesGiveTheSameFrames) {
  std::vector<uint32_t> first;
  for (int run = 0; run < 2; ++run) {
    AnimatedWorld w(Projection::Perspective, 300);
    for (uint32_t step : {100u, 450u, 16u, 16u, 700u}) w.Frame(step);
    const PixelBuffer& px = w.device->BackBuffer().Pixels();
    std::vector<uint32_t> frame(px.Data(), px.Data() + px.Pitch() * px.Height());
    if (run == 0)
      first = frame;
    else
      EXPECT_TRUE(frame == first);
  }
}

// A still perspective view keeps its warp with the reveal's outlines painted into it; an animation changing under
// them warps some rows again. The outlines must stay where they were and, let go, leave the view exactly as it is.
TEST(AnimationTest, TheRevealStaysOverAChangingAnimationAndLeavesNothingBehind) {
  AnimatedWorld shown(Projection::Perspective, 300), plain(Projection::Perspective, 300);
  shown.game->OnKey(VK_H);
  auto both = [&](uint32_t step) {
    shown.Frame(step);
    plain.Frame(step);
  };
  auto frame = [](AnimatedWorld& w) {
    const PixelBuffer& px = w.device->BackBuffer().Pixels();
    return std::vector<uint32_t>(px.Data(), px.Data() + px.Pitch() * px.Height());
  };
  auto differing = [&] {
    const std::vector<uint32_t> a = frame(shown), b = frame(plain);
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) at.push_back(i);
    return at;
  };
  both(16), both(16), both(16);  // at rest: the outlines are kept with the warp
  const std::vector<size_t> outlined = differing();
  const size_t pitch = shown.device->BackBuffer().Pixels().Pitch();
  ASSERT_TRUE(std::any_of(outlined.begin(), outlined.end(), [&](size_t i) {
    return i / pitch >= 380 && i / pitch < 460;  // some of them in the rows the animation warps again
  }));
  for (uint32_t step : {452u, 16u, 500u, 16u, 500u}) {  // green, red, green again
    both(step);
    EXPECT_EQ(differing(), outlined) << "after " << step;
  }
  EXPECT_EQ(plain.Shown(120, 420), kGreen);
  shown.game->OnKeyUp(VK_H);
  both(16);
  EXPECT_TRUE(frame(shown) == frame(plain));
  both(500);  // red, without outlines
  EXPECT_TRUE(frame(shown) == frame(plain));
}

}  // namespace
}  // namespace velmora
