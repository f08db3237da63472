/*
 * Draws quads and the screen fader on a test device and checks both the alpha they reach and the
 * pixels they leave. The current time is passed in, and a fade moves on only when Draw or Fade is
 * called with it, so the tests advance the manual clock and then make such a call before reading
 * the alpha. Pixel checks start from a blue clear, which shows how much of the background a quad
 * lets through.
 */
#include "TestSupport.h"
#include "app/Game.h"
#include "doubles/HeadlessPlatform.h"
#include "graphics/ScreenQuad.h"

namespace velmora {
namespace {

using test::DeviceFixture;
using test::ManualClock;

TEST(ScreenQuadTest, BottomBarCoversRows718To767OfEveryColumn) {
  DeviceFixture f;
  HeadlessPlatform platform;
  Game game(f.device.get(), nullptr, &platform);
  // The test provides no such file, so the bar must not depend on a location having been read.
  game.Load("none.X", 7, 512);
  f.device->Clear(0xFF0000FF);
  game.BottomBar()->Draw(timeGetTime());
  // The screen is 768 rows high, so the bar takes the last 50. Row 717 is the nearest one that
  // must keep the blue of the clear.
  for (uint32_t x = 0; x < 1024; ++x) {
    ASSERT_EQ(f.Pixel(x, 717), 0xFF0000FFu) << x;
    ASSERT_EQ(f.Pixel(x, 718), 0xFF000000u) << x;
    ASSERT_EQ(f.Pixel(x, 767), 0xFF000000u) << x;
  }
}

TEST(ScreenQuadTest, FaderAtAlpha128OverBlueBlendsExactly) {
  DeviceFixture f;
  ManualClock clock;
  ScreenFader fader(f.device.get(), 1024, 768);
  fader.Fade(FadeKind::ToClear, 1000, timeGetTime());  // starts at 255
  clock.Advance(498);                                  // 255 - 0.498 * 255 = 128.01 -> 128
  f.device->Clear(0xFF0000FF);
  fader.Draw(timeGetTime());
  // Asserted first, because the pixel values below are worked out for alpha 128.
  ASSERT_EQ(fader.Quad()->Alpha(), 128);
  // round((0 * 128 + 255 * 127) / 255) = 127 in blue, black elsewhere.
  EXPECT_EQ(f.Pixel(0, 0), 0xFF00007Fu);
  EXPECT_EQ(f.Pixel(1023, 767), 0xFF00007Fu);
  // Blending must be off again after the draw, or whatever is drawn next would be blended too.
  EXPECT_EQ(f.device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
}

// A fade keeps the fader's colour on every frame, not only on the first.
TEST(ScreenQuadTest, AColouredFadeKeepsItsColour) {
  DeviceFixture f;
  ManualClock clock;
  f.device->SetRenderState(RenderState::Lighting, 0);  // lit, a quad shows black whatever its colour
  ScreenFader fader(f.device.get(), 1024, 768);
  fader.Fade(FadeKind::ToClear, 1000, timeGetTime(), {255, 0, 0});
  clock.Advance(498);  // alpha 128, as above
  f.device->Clear(0xFF0000FF);
  fader.Draw(timeGetTime());
  ASSERT_EQ(fader.Quad()->Alpha(), 128);
  EXPECT_EQ(f.Pixel(512, 384), 0xFF80007Fu);  // red at 128 over blue at 127
  clock.Advance(600);                         // ended: clear, and still red
  fader.Draw(timeGetTime());
  EXPECT_EQ(fader.Quad()->Alpha(), 0);
  fader.Fade(FadeKind::ToOpaque, 100, timeGetTime(), {255, 0, 0});
  clock.Advance(101);
  f.device->Clear(0xFF0000FF);
  // The first draw is past the 100 ms, so it sets 255 and stops the fade; the second runs with no
  // fade left and has to show the same red.
  fader.Draw(timeGetTime());
  fader.Draw(timeGetTime());
  EXPECT_EQ(f.Pixel(512, 384), 0xFFFF0000u);
}

TEST(ScreenQuadTest, FadeArithmeticTruncatesAndEndsAtTarget) {
  DeviceFixture f;
  ManualClock clock;
  ScreenQuad quad(f.device.get(), -10, 10, 0, 10, 10, 0, -10, -10, 0, 10, -10, 0);

  quad.SetColour(0, 0, 0, 128);
  quad.Fade(FadeKind::ToClear, 1000, timeGetTime());
  clock.Advance(500);
  quad.Draw(timeGetTime());
  // 128 - 0.5 * 128 = 64 exactly, so truncation plays no part yet.
  EXPECT_EQ(quad.Alpha(), 64);

  // The first fade is only halfway. Unless it is stopped, the next Fade call would advance it
  // instead of starting a new one.
  quad.StopFade();
  quad.SetColour(0, 0, 0, 0);
  quad.Fade(FadeKind::ToOpaque, 1000, timeGetTime());
  clock.Advance(500);
  quad.Draw(timeGetTime());
  // 0.5 * 255 = 127.5, truncated and not rounded up to 128.
  EXPECT_EQ(quad.Alpha(), 127);

  clock.Advance(500);  // t == 1 still interpolates
  quad.Draw(timeGetTime());
  EXPECT_EQ(quad.Alpha(), 255);
  EXPECT_EQ(quad.GetFadeKind(), FadeKind::ToOpaque);
  clock.Advance(1);  // first draw past the duration lands exactly on the target and stops
  quad.Draw(timeGetTime());
  EXPECT_EQ(quad.Alpha(), 255);
  EXPECT_EQ(quad.GetFadeKind(), FadeKind::None);
}

TEST(ScreenQuadTest, FadeToOpaqueStartsFromTheCurrentAlpha) {
  DeviceFixture f;
  ManualClock clock;
  ScreenQuad quad(f.device.get(), -10, 10, 0, 10, 10, 0, -10, -10, 0, 10, -10, 0);
  quad.SetColour(0, 0, 0, 128);
  // The fraction applies to the distance left, from 128 to 255, so the fade has no jump at its
  // start and still takes the whole 1000 ms.
  quad.Fade(FadeKind::ToOpaque, 1000, timeGetTime());
  clock.Advance(500);
  quad.Draw(timeGetTime());
  EXPECT_EQ(quad.Alpha(), 191);  // 128 + 0.5 * (255 - 128), truncated
}

TEST(ScreenQuadTest, FadeStartAndStopRules) {
  DeviceFixture f;
  ManualClock clock;
  ScreenQuad quad(f.device.get(), -10, 10, 0, 10, 10, 0, -10, -10, 0, 10, -10, 0);
  quad.Fade(FadeKind::ToOpaque, 500, timeGetTime());  // already opaque
  EXPECT_EQ(quad.GetFadeKind(), FadeKind::None);

  quad.Fade(FadeKind::ToClear, 1000, timeGetTime());
  clock.Advance(250);
  quad.Fade(FadeKind::ToOpaque, 100, timeGetTime());  // a running fade is advanced, never reversed
  EXPECT_EQ(quad.GetFadeKind(), FadeKind::ToClear);
  EXPECT_EQ(quad.Alpha(), 191);  // 255 - 0.25 * 255 = 191.25

  quad.StopFade();  // freezes
  // This second passes while no fade runs, so it must count neither towards the old fade nor
  // towards the next one.
  clock.Advance(1000);
  quad.Draw(timeGetTime());
  EXPECT_EQ(quad.Alpha(), 191);
  quad.Fade(FadeKind::ToClear, 1000, timeGetTime());  // restarts from the frozen alpha over the full duration
  clock.Advance(500);
  quad.Draw(timeGetTime());
  // A restart from 255 would give 127 here, so 95 shows that the frozen 191 was the starting
  // point.
  EXPECT_EQ(quad.Alpha(), 95);  // 191 - 0.5 * 191 = 95.5
}

TEST(ScreenQuadTest, IdleClearFaderSetsNoStateAndDrawsNothing) {
  DeviceFixture f;
  ScreenFader fader(f.device.get(), 1024, 768);
  f.device->Clear(0xFF0000FF);
  // Set beforehand as a marker: if Draw prepared blending with another source factor, the check
  // below would see it.
  f.device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
  // Read just before Draw, so that only the fader's own calls are compared.
  int calls = f.device->DrawCalls();
  fader.Draw(timeGetTime());
  EXPECT_EQ(f.device->DrawCalls(), calls);
  EXPECT_EQ(f.device->GetRenderState(RenderState::SrcBlend), static_cast<uint32_t>(Blend::One));
  EXPECT_EQ(f.Pixel(512, 384), 0xFF0000FFu);
}

TEST(ScreenQuadTest, FaderToOpaqueEndsAt255AndKeepsDrawing) {
  DeviceFixture f;
  ManualClock clock;
  ScreenFader fader(f.device.get(), 1024, 768);
  fader.Fade(FadeKind::ToOpaque, 500, timeGetTime());
  clock.Advance(501);
  fader.Draw(timeGetTime());
  EXPECT_EQ(fader.Quad()->Alpha(), 255);
  EXPECT_EQ(fader.GetFadeKind(), FadeKind::None);
  // An idle fader at 255 must go on covering each new frame, unlike the idle clear one above, or
  // the scene would reappear as soon as the fade ended.
  f.device->Clear(0xFF0000FF);
  fader.Draw(timeGetTime());
  EXPECT_EQ(f.Pixel(512, 384), 0xFF000000u);
}

TEST(ScreenQuadTest, WithoutDeviceTheQuadHasNoBufferAndKeepsAlpha255) {
  ScreenQuad quad(nullptr, 0, 0, 0, 1, 0, 0, 0, -1, 0, 1, -1, 0);
  EXPECT_FALSE(quad.HasBuffer());
  // With no device the requested alpha of 4 is not taken over.
  quad.SetColour(1, 2, 3, 4);
  EXPECT_EQ(quad.Alpha(), 255);
  // No expectation follows: the call only has to return without a device or buffer to draw with.
  quad.Draw(timeGetTime());
}

}  // namespace
}  // namespace velmora
