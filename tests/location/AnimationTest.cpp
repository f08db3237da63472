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
    WriteRoom(
        "  AnimationRecord { \"flame.dds\"; 100; 400; 40; 40; 2; 2; 2; 1; 0; 0; }\n"
        "  AnimationRecord { \"glow.dds\"; 200; 400; 40; 40; 1; 1; 1; 1; 9; 4; }\n");
    game->SetProjection(projection);
    game->Load(kStartFile, kStartNode, view);
    Frame(0);  // arriving at 1000
  }
  void WriteRoom(const std::string& animations) {
    std::ofstream("AncientRoom.X")
        << "xof 0303txt 0032\n"
        << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
        << " NodeRecord { \"room.dds\"; 7; 0;\n"
        << "  HotspotRecord { 0; \"\"; \"\"; \"\"; 8; 1000; \"\"; 0; 0; 60; 300; 500; 180; 3; 0; 0; }\n"
        << "  HotspotRecord { 0; \"\"; \"\"; \"\"; 8; 1000; \"\"; 0; 0; 150; 350; 450; 250; 3; 0; 0; }\n"
        << animations << " }\n}\n";
  }
  // The node again with these animations in place of its own, arriving now.
  void Reanimate(const std::string& animations, uint32_t view) {
    WriteRoom(animations);
    game->Load(kStartFile, kStartNode, view);
    Frame(0);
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

// An animation outside the bounds is skipped, said why, and its place shows the picture as it came (a count whose
// rows once wrapped to none read past the end of its strip).
TEST(AnimationTest, ARecordOutsideItsBoundsIsSkippedAndSaidWhy) {
  const struct {
    const char* fields;  // after the frames' name
    const char* said;
  } cases[] = {
      {"100; 400; 40; 40; 4294967295; 2; 2; 1; 0; 0;", "its 4294967295 frames in 2 columns are more than 1024"},
      {"100; 400; 40; 40; 2; 4294967295; 2; 1; 0; 0;", "its 2 frames in 4294967295 columns are more than 1024"},
      {"100; 400; 4097; 40; 2; 2; 2; 1; 0; 0;", "its frames of 4097 x 40 are larger than 4096 on a side"},
      {"100; 4294967295; 40; 40; 2; 2; 2; 1; 0; 0;", "its place (100, 4294967295) lies past 65535"},
      {"100; 400; 40; 40; 2; 2; 61; 1; 0; 0;", "its rate of 61 frames a second is not 1 to 60"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string frames = "bounds" + std::to_string(++index) + ".dds";  // each said once
    AnimatedWorld w(Projection::Flat, 300);
    test::WriteDdsArgb(frames, 16384, 80, [](uint32_t x, uint32_t) { return x % 80 < 40 ? kRed : kGreen; });
    testing::internal::CaptureStderr();
    w.Reanimate("  AnimationRecord { \"" + frames + "\"; " + c.fields + " }\n", 300);
    for (int i = 0; i < 4; ++i) w.Frame(500);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("velmora: refused animation \"" + frames + "\": AncientRoom.X: node 7: animation 1: " + c.said),
              std::string::npos)
        << said;
    EXPECT_EQ(w.Shown(120, 420), 0xFF000000u | (120 & 0xFF) << 8 | (420 & 0xFF));
  }
}

// A node's frames pictures are decoded once each, however many of its animations name them, and held within its
// budget: a hundred animations of one 3 MB picture all play, and one whose picture would take 1 GB is skipped,
// said, and never decoded (its file holds no pixels).
TEST(AnimationTest, EachFramesPictureIsDecodedOnceAndANodeHoldsNoMoreThanItsBudget) {
  std::string animations = "  AnimationRecord { \"huge.dds\"; 2000; 400; 40; 40; 1; 1; 1; 1; 0; 0; }\n";
  for (int i = 0; i < 100; ++i)
    animations +=
        "  AnimationRecord { \"strip.dds\"; " + std::to_string(24 + 8 * i) + "; 400; 8; 40; 1; 1; 1; 1; 0; 0; }\n";
  AnimatedWorld w(Projection::Flat, 512);
  test::WriteDdsArgb("strip.dds", 1024, 768, [](uint32_t x, uint32_t y) { return x < 8 && y < 40 ? kRed : kGreen; });
  test::WriteBytes("huge.dds", test::DdsHeader(16384, 16384, 0x41, 0, 32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u));
  testing::internal::CaptureStderr();
  w.Reanimate(animations, 512);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("velmora: refused animation \"huge.dds\": AncientRoom.X: node 7: animation 1: its picture "
                      "\"huge.dds\" takes 1024 MB decoded; beside the 0 MB the node's animations hold already it "
                      "passes the 256 MB they may"),
            std::string::npos)
      << said;
  for (int i : {0, 1, 50, 98, 99}) EXPECT_EQ(w.Shown(24 + 8 * i + 4, 420), kRed) << "animation " << i + 2;
}

}  // namespace
}  // namespace velmora
