// The menu row's options button: a panel whose every change is applied at once and remembered.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GameWorld.h"
#include "TestSupport.h"
#include "app/Game.h"
#include "app/Settings.h"
#include "app/SettingsSchema.h"
#include "ui/OptionsScreen.h"

namespace velmora {
namespace {

using namespace assets::options;

constexpr uint32_t kPanel = 0xFF806040u;

// The small world with a panel of one colour and a font whose every glyph is a solid block: a value shows as a bar of
// ink exactly as wide as its text.
struct OptionsWorld : test::GameWorld {
  bool fullscreen = false;
  std::string settingsPath = dir.File("velmora.conf");
  SettingsKeeper keeper{Settings::Load(settingsPath), settingsPath};

  OptionsWorld() {
    WriteBlockFont();
    test::WriteDdsArgb(assets::kOptionsPanel, 512, 512, [](uint32_t, uint32_t) { return kPanel; });
    game->SetProgramHooks({[this] { return fullscreen; }, [this] { fullscreen = !fullscreen; },
                           [this](const char* key, const std::string& value) { keeper.Remember(key, value); },
                           [this] { return keeper.TakeProblem(); }});
    game->OnProjectionSwitched([this](Projection p) {
      keeper.Remember(SettingKey(Setting::View), FormatSetting(Setting::View, p == Projection::Perspective));
    });
    game->Load(kStartFile, kStartNode, kStartView);
    Frames(2);
  }
  void ClickAt(int32_t x, int32_t y) {
    game->Mouse()->Warp(x, y);
    Frames(1);
    game->Mouse()->Click();
    Frames(3);
  }
  void ClickRow(int row, int step = 0) {
    int32_t x = 0, y = 0;
    OptionsScreen::RowPoint(row, step, x, y);
    ClickAt(x, y);
  }
  // The width of `ink` across the middle of a row's value plaque (from its first pixel to its last), which must be
  // centred in it.
  int32_t InkWidth(int row, uint32_t ink) {
    const int32_t y = OptionsScreen::kPanelY + kRowCentre[row],
                  middle = OptionsScreen::kPanelX + (kValueLeft + kValueRight) / 2;
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (int32_t x = OptionsScreen::kPanelX + kValueLeft + kStep; x <= OptionsScreen::kPanelX + kValueRight - kStep;
         ++x)
      if (Pixel(x, y) == (0xFF000000u | ink)) left = std::min(left, x), right = std::max(right, x);
    if (left > right) return 0;
    EXPECT_LE(std::abs((left + right + 1) - 2 * middle), 1) << "centred";
    return right - left + 1;
  }
};

TEST(OptionsTest, TheFifthButtonOpensAPanelWhoseChangesApplyAtOnceAndAreRemembered) {
  OptionsWorld w;
  ASSERT_NE(w.game->Menu()->ButtonAt(256, 10), nullptr);
  EXPECT_EQ(w.game->Menu()->ButtonAt(256, 10)->Opens(), ScreenKind::Options);
  EXPECT_EQ(w.game->Menu()->ButtonAt(319, 63)->Opens(), ScreenKind::Options);
  EXPECT_EQ(w.game->Menu()->ButtonAt(255, 10)->Opens(), ScreenKind::Exit);  // the four keep their places
  EXPECT_EQ(w.game->Menu()->ButtonAt(320, 10), nullptr);
  w.ClickAt(288, 20);
  ASSERT_TRUE(w.game->ScreenOpen());
  ASSERT_NE(dynamic_cast<OptionsScreen*>(w.game->Screen()), nullptr);
  EXPECT_EQ(w.Pixel(OptionsScreen::kPanelX + 3, OptionsScreen::kPanelY + 3), kPanel);
  EXPECT_NE(w.Pixel(OptionsScreen::kPanelX - 1, OptionsScreen::kPanelY + 3), kPanel);
  // Each value in the ink, centred in its plaque: "Window", "Flat", "100%", "100%", "On".
  const int chars[kRows] = {6, 4, 4, 4, 2};
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(w.InkWidth(r, OptionsScreen::kInk), chars[r] * glyphs::kCellWidth) << r;

  w.ClickRow(Display);
  EXPECT_TRUE(w.fullscreen);
  EXPECT_EQ(w.InkWidth(Display, OptionsScreen::kHotInk), 11 * glyphs::kCellWidth);  // "Full screen", under the pointer
  w.ClickRow(View);
  EXPECT_EQ(w.game->GetLocation()->GetProjection(), Projection::Perspective);
  w.ClickRow(Volume, -1);
  w.ClickRow(Volume, -1);
  EXPECT_EQ(w.platform.Audio()->Volume(), 80);
  EXPECT_EQ(w.InkWidth(Volume, OptionsScreen::kInk), 3 * glyphs::kCellWidth);  // "80%"
  w.ClickRow(PointerSpeed, +1);
  EXPECT_EQ(w.game->Options().pointerSpeed, 125);
  w.ClickRow(Reveal);
  EXPECT_FALSE(w.game->RevealAllowed());
  // The value between - and + does nothing; neither does a press on the panel beside the plaques.
  const OptionValues before = w.game->Options();
  w.ClickRow(Volume, 0);
  w.ClickAt(OptionsScreen::kPanelX + 100, OptionsScreen::kPanelY + 300);
  EXPECT_EQ(w.game->Options(), before);
  ASSERT_TRUE(w.game->ScreenOpen());
  int32_t x = 0, y = 0;
  OptionsScreen::BackPoint(x, y);
  w.ClickAt(x, y);
  EXPECT_FALSE(w.game->ScreenOpen());

  w.keeper.Flush();
  std::ifstream in(w.settingsPath);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* line : {"view = perspective", "volume = 80", "pointer = 125", "reveal = off"})
    EXPECT_NE(text.str().find(line), std::string::npos) << line << " in\n" << text.str();
}

// A change that cannot be remembered is told in the bar, once: a windowed game on Windows has no terminal.
TEST(OptionsTest, AChangeThatCannotBeRememberedIsToldInTheBar) {
  OptionsWorld w;
  std::filesystem::create_directory(w.settingsPath);  // the settings file's name is taken by a folder
  w.ClickAt(288, 20);
  w.ClickRow(Reveal);
  w.keeper.Flush();
  w.Frames(1);
  const std::string said(w.game->GetNotice()->Text(w.now));
  EXPECT_EQ(said.rfind("Settings not remembered: ", 0), 0u) << said;
  EXPECT_GT(said.size(), std::string("Settings not remembered: ").size());
  w.Frames(150);                                    // past the notice's time
  EXPECT_EQ(w.game->GetNotice()->Text(w.now), "");  // told once
}

}  // namespace
}  // namespace velmora
