#include <optional>

#include "TestSupport.h"
#include "doubles/HeadlessPlatform.h"
#include "ui/MainMenu.h"

namespace velmora {
namespace {

struct MenuFixture : test::InputFixture {
  test::TempDir dir;
  test::ScopedCwd cwd{dir.path};
  test::ManualClock clock;
  std::unique_ptr<MainMenu> menu;
  MenuFixture() {
    // Cold pictures grey, hot pictures white.
    for (const char* f : {"Open_Main_cold.dds", "Save_Main_Cold.dds", "About_cold.dds", "Exit_Cold.dds"})
      test::WriteDdsArgb(f, 64, 64, [](uint32_t, uint32_t) { return 0xFF808080u; });
    for (const char* f : {"Open_Main_Hot.dds", "Save_Main_Hot.dds", "About_hot.dds", "Exit_Hot.dds"})
      test::WriteDdsArgb(f, 64, 64, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    menu = std::make_unique<MainMenu>(device.get());
  }
  void MoveTo(int32_t x, int32_t y) {
    platform.mouse.Move(x - mouse->X(), y - mouse->Y());
    mouse->Poll();
    menu->Update(*mouse, timeGetTime());
  }
  void Frame(uint32_t ms) {
    clock.Advance(ms);
    device->Clear(0xFF0000FF);
    menu->Draw(timeGetTime());
  }
};

// The steps the stories below share, each from a fresh menu: the pointer comes up to the row and the cover fades
// away (a move during the fade finds no button); then it hovers along the row to Save; then it leaves.
void Open(MenuFixture& f) {
  f.Frame(0);
  f.MoveTo(10, 50);
  f.MoveTo(10, 49);
  f.Frame(500);
  f.MoveTo(63, 10);
  f.Frame(501);
}
void HoverToSave(MenuFixture& f) {
  Open(f);
  f.MoveTo(63, 10);
  f.MoveTo(64, 10);
  f.MoveTo(340, 10);
  f.MoveTo(100, 10);
  f.Frame(16);
}
void LeaveForAWhile(MenuFixture& f) {
  HoverToSave(f);
  f.MoveTo(100, 50);
  f.Frame(400);
}

TEST(MainMenuTest, TheCoverHidesTheRowAndItsBandsDownToRow76) {
  MenuFixture f;
  f.Frame(0);
  EXPECT_EQ(f.Pixel(10, 10), 0xFF000000u);  // hidden under the cover
  EXPECT_EQ(f.Pixel(10, 76), 0xFF000000u);  // the bands reach row 76
  EXPECT_EQ(f.Pixel(10, 77), 0xFF0000FFu);
}

TEST(MainMenuTest, ThePointerAboveRow50StartsTheCoverFadingAway) {
  MenuFixture f;
  f.Frame(0);
  f.MoveTo(10, 50);
  EXPECT_FALSE(f.menu->Shown());
  f.MoveTo(10, 49);
  EXPECT_TRUE(f.menu->Shown());
  EXPECT_EQ(f.menu->Cover()->GetFadeKind(), FadeKind::ToClear);
}

TEST(MainMenuTest, NoButtonIsHotWhileTheCoverFades) {
  MenuFixture f;
  f.Frame(0);
  f.MoveTo(10, 50);
  f.MoveTo(10, 49);
  f.Frame(500);
  f.MoveTo(63, 10);
  EXPECT_EQ(f.menu->HotButton(), nullptr);
}

TEST(MainMenuTest, OnceOpenTheButtonUnderThePointerIsHot) {
  MenuFixture f;
  Open(f);
  f.MoveTo(63, 10);
  ASSERT_NE(f.menu->HotButton(), nullptr);
  EXPECT_EQ(f.menu->HotButton(), f.menu->ButtonAt(0, 0));
  f.MoveTo(64, 10);
  EXPECT_EQ(f.menu->HotButton(), f.menu->ButtonAt(64, 0));
}

TEST(MainMenuTest, OverNoButtonTheLastHotOneStaysHot) {
  MenuFixture f;
  Open(f);
  f.MoveTo(63, 10);
  f.MoveTo(64, 10);
  f.MoveTo(340, 10);
  EXPECT_EQ(f.menu->HotButton(), f.menu->ButtonAt(64, 0));
}

TEST(MainMenuTest, TheHotButtonIsDrawnHotTheOthersColdOverTheBackdrop) {
  MenuFixture f;
  HoverToSave(f);
  EXPECT_EQ(f.Pixel(100, 10), 0xFFFFFFFFu);  // Save drawn hot
  EXPECT_EQ(f.Pixel(10, 10), 0xFF808080u);   // Open drawn cold
  EXPECT_EQ(f.Pixel(340, 10), 0xFF000000u);  // the backdrop beyond the buttons
}

TEST(MainMenuTest, LeavingClearsTheHotButtonAtOnceAndTheCoverTakesItsTime) {
  MenuFixture f;
  HoverToSave(f);
  f.MoveTo(100, 50);
  EXPECT_EQ(f.menu->HotButton(), nullptr);
  EXPECT_EQ(f.menu->Cover()->GetFadeKind(), FadeKind::ToOpaque);
  f.Frame(400);
  const int32_t reached = f.menu->Cover()->Alpha();
  EXPECT_GT(reached, 90);
  EXPECT_LT(reached, 120);
}

TEST(MainMenuTest, ComingBackFadesToClearFromTheAlphaReached) {
  MenuFixture f;
  LeaveForAWhile(f);
  const int32_t reached = f.menu->Cover()->Alpha();
  f.MoveTo(100, 10);
  f.Frame(500);
  EXPECT_EQ(f.menu->Cover()->Alpha(), reached - reached / 2);
}

// Each button owns 64 columns, left to right open, save, about, exit, options: a shared edge belongs to the right.
TEST(MainMenuTest, ButtonAtUsesSixtyFourPixelColumns) {
  MenuFixture f;
  const struct {
    int32_t x, y;
    std::optional<ScreenKind> opens;  // none: no button
  } cases[] = {
      {0, 0, ScreenKind::Load},       {63, 63, ScreenKind::Load},  {64, 0, ScreenKind::Save},
      {127, 0, ScreenKind::Save},     {128, 0, ScreenKind::About}, {191, 0, ScreenKind::About},
      {192, 0, ScreenKind::Exit},     {255, 0, ScreenKind::Exit},  {256, 0, ScreenKind::Options},
      {319, 63, ScreenKind::Options}, {320, 0, std::nullopt},      {10, 64, std::nullopt},
      {10, -1, std::nullopt},         {-1, 10, std::nullopt},
  };
  for (const auto& c : cases) {
    const MenuButton* b = f.menu->ButtonAt(c.x, c.y);
    EXPECT_EQ(b ? std::optional<ScreenKind>(b->Opens()) : std::nullopt, c.opens) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace velmora
