#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>

#include "TestSupport.h"
#include "doubles/HeadlessPlatform.h"
#include "save/SaveGame.h"
#include "system/OsFiles.h"
#include "ui/SaveLoadScreen.h"
#include "ui/Screens.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace velmora {
namespace {

struct ScreenFixture : test::InputFixture {
  test::TempDir dir;
  // Members are destroyed in reverse order, so cwd must stay below dir: it has to go before the
  // directory it points to.
  test::ScopedCwd cwd{dir.path};
  // The mouse takes relative moves, so the target is turned into a distance from its present
  // place. Each change gets its own Poll and Update: the screen first sees the pointer arrive,
  // then the button go down, then come up. Merged into one poll, the press and release could
  // cancel out.
  void PressAt(Screen& screen, int32_t x, int32_t y) {
    platform.mouse.Move(x - mouse->X(), y - mouse->Y());
    mouse->Poll();
    screen.Update(*mouse);
    platform.mouse.Press();
    mouse->Poll();
    screen.Update(*mouse);
    platform.mouse.Release();
    mouse->Poll();
    screen.Update(*mouse);
  }
};

TEST(ScreensTest, SlotRowsAndEdges) {
  struct Case {
    int32_t x, y;
    bool done;
    const char* file;
  } cases[] = {
      {450, 400, true, "SAVEGAME00.X"},
      {650, 450, true, "SAVEGAME00.X"},
      {450, 455, false, ""},
      {600, 600, true, "SAVEGAME03.X"},
      {256, 300, true, ""},
      {300, 128, true, ""},
      {257, 129, false, ""},
      {768, 300, true, ""},
      {500, 640, true, ""},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case, since a case that finishes its screen leaves nothing for the
    // next one to press.
    ScreenFixture f;
    SaveLoadScreen screen(f.device.get(), SaveLoadScreen::kSaveMode);
    screen.Load();
    f.PressAt(screen, c.x, c.y);
    const auto result = screen.GetExitLink();
    EXPECT_EQ(result.has_value(), c.done) << c.x << "," << c.y;
    if (result) {
      // An empty file name in the table stands for closing without a choice, as a press on the
      // panel's edge does: x 256 closes, while (257, 129) is just inside and does nothing.
      const ScreenResult want{*c.file ? ScreenResult::Action::SaveSlot : ScreenResult::Action::Close, c.file};
      EXPECT_EQ(*result, want) << c.x << "," << c.y;
    }
    EXPECT_EQ(screen.GetExitLink(), std::nullopt);  // handed over once
  }
}

TEST(ScreensTest, LoadModeMarksOnlySlotsThatExist) {
  ScreenFixture f;
  // One letter is no readable save, yet slot 2 counts as usable: in load mode it is enough that
  // the file exists. The name is in small letters to show that the lookup ignores case.
  std::ofstream("savegame02.x") << "x";
  test::WriteDdsArgb("slot.dds", 4, 4, [](uint32_t, uint32_t) { return 0xFF00FF00u; });
  SaveLoadScreen screen(f.device.get(), SaveLoadScreen::kLoadMode);
  screen.Load();
  EXPECT_FALSE(screen.SlotUsable(0));
  EXPECT_TRUE(screen.SlotUsable(2));
  f.device->Clear(0xFF0000FF);
  screen.Draw();
  EXPECT_EQ(f.Pixel(435, 475), 0xFF00FF00u);  // only the marker of slot 2
  EXPECT_EQ(f.Pixel(435, 375), 0xFF0000FFu);
  EXPECT_EQ(f.device->GetRenderState(RenderState::AlphaBlendEnable), 0u);

  f.PressAt(screen, 500, 470);                      // slot 1: no file, closes with nothing chosen
  EXPECT_EQ(screen.GetExitLink(), ScreenResult{});  // closes with nothing to load

  // The first screen has already given its answer, so the second press needs a new one.
  SaveLoadScreen again(f.device.get(), SaveLoadScreen::kLoadMode);
  again.Load();
  f.PressAt(again, 500, 520);  // slot 2 exists, in whatever case
  EXPECT_EQ(again.GetExitLink(), (ScreenResult{ScreenResult::Action::LoadSlot, "SAVEGAME02.X"}));
}

// Each slot holding a save says where and when, from the save (the format as it always was) and its file's time;
// in both modes, right-aligned against the slot's marker, in the font's cells.
TEST(ScreensTest, SlotsSayThePlaceAndTimeOfTheirSaves) {
  ScreenFixture f;
  GameFlags flags;
  ASSERT_TRUE(WriteSaveGame("SAVEGAME01.X", PlaceToSave("GreatHall2.X", 6, 5300, flags)));
  // This place has no title of its own, so its label falls back to the file name without the
  // extension.
  ASSERT_TRUE(WriteSaveGame("savegame03.x", PlaceToSave("MyOwnPlace.X", 1, 0, flags)));  // another world's file
  std::ofstream("SAVEGAME02.X") << "not a save";
  const std::time_t when = 1797580800;  // 2026-12-18 00:00 UTC
  // Both saves get the same time, so one expected string serves for slots 1 and 3.
  for (const char* name : {"SAVEGAME01.X", "SAVEGAME03.X"})
    std::filesystem::last_write_time(name,
                                     std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
  char expected[32];
  // Labels show local time, so the expected text goes through the same conversion and the test
  // holds in any time zone.
  const std::tm local = os::LocalTime(when);
  std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M", &local);
  // A font whose every glyph is a solid block: where text is drawn shows as the ink.
  test::WriteDdsArgb(glyphs::kFontFile, glyphs::kPictureWidth, glyphs::kPictureHeight,
                     [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
  for (uint8_t mode : {SaveLoadScreen::kLoadMode, SaveLoadScreen::kSaveMode}) {
    SCOPED_TRACE(static_cast<int>(mode));
    SaveLoadScreen screen(f.device.get(), mode);
    screen.Load();
    EXPECT_EQ(screen.SlotLabel(0), (std::array<std::string, 2>{}));
    EXPECT_EQ(screen.SlotLabel(1), (std::array<std::string, 2>{"Hall of fires", expected}));
    EXPECT_EQ(screen.SlotLabel(2), (std::array<std::string, 2>{}));  // unreadable: nothing to tell
    EXPECT_EQ(screen.SlotLabel(3), (std::array<std::string, 2>{"MyOwnPlace", expected}));
    f.device->Clear(0xFF000000u);
    screen.Draw();
    // Slot 1's rows are 460 to 500: its two lines fill 460 to 499, ending just left of the markers at 432.
    const uint32_t ink = 0xFF3A2614u;
    EXPECT_EQ(f.Pixel(431, 460), ink);
    EXPECT_EQ(f.Pixel(431, 499), ink);
    EXPECT_EQ(f.Pixel(432, 470), 0xFF000000u);
    EXPECT_EQ(f.Pixel(432 - 13 * glyphs::kCellWidth, 465), ink);  // "Hall of fires": 13 cells
    // Row 465 lies in the upper line. The date line below has 16 characters, three cells more than
    // the title, so a sample taken there would find ink at this column.
    EXPECT_EQ(f.Pixel(432 - 13 * glyphs::kCellWidth - 1, 465), 0xFF000000u);
    EXPECT_EQ(f.Pixel(431, 420), 0xFF000000u);  // slot 0 is empty
  }
}

// A save dated far ahead (a wrong clock, a copied file) still tells its year, whatever the system can date.
TEST(ScreensTest, SlotsTellTheYearOfSavesDatedFarAhead) {
  ScreenFixture f;
  GameFlags flags;
  ASSERT_TRUE(WriteSaveGame("SAVEGAME01.X", PlaceToSave("GreatHall2.X", 6, 5300, flags)));
  struct Case {
    std::time_t when;
    const char* year;
  } cases[] = {
      {10426881600, "2300-"},  // 2300-06-01 12:00 UTC
#ifndef _WIN32
      {253383854400, "9999-"},  // 9999-06-01 12:00 UTC, beyond what the standard file clock holds
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
#ifndef _WIN32
    const timespec times[2] = {{c.when, 0}, {c.when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "SAVEGAME01.X", times, 0), 0);
    // A file system may date no further (ext4 stops in 2446): the label tells the date the file holds.
    struct stat st;
    ASSERT_EQ(::stat("SAVEGAME01.X", &st), 0);
    const std::time_t held = st.st_mtime;
    ASSERT_GT(held, 9224000000);  // past 2262 all the same
#else
    // Wine keeps no file date this far ahead (its two ways of reading one back disagree).
    GTEST_SKIP() << "no file date past 2262 under Wine";
    const std::time_t held = c.when;
#endif
    char expected[32];
    const std::tm local = os::LocalTime(held);
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M", &local);
    if (held == c.when) {
      EXPECT_EQ(std::string(expected).substr(0, 5), c.year);
    }
    SaveLoadScreen screen(f.device.get(), SaveLoadScreen::kLoadMode);
    screen.Load();
    EXPECT_EQ(screen.SlotLabel(1), (std::array<std::string, 2>{"Hall of fires", expected}));
  }
#ifndef _WIN32
  // Beyond any calendar's four digits: the last day of the year 9999.
  EXPECT_EQ(os::LocalTime(std::numeric_limits<std::time_t>::max()).tm_year + 1900, 9999);
#endif
}

// The cases probe the corner of the quitting area: (326, 498) is in it, and one pixel less either
// way is not. Quitting also closes the screen, while (600, 600) closes it without quitting.
TEST(ScreensTest, ExitAndAboutAnswers) {
  struct Case {
    int32_t x, y;
    bool quits, closes;
  } cases[] = {{326, 498, true, true}, {325, 498, false, false}, {326, 497, false, false},
               {538, 600, true, true}, {600, 600, false, true},  {600, 300, false, false}};
  for (const Case& c : cases) {
    ScreenFixture f;
    MessageQueue queue;
    int destroys = 0;
    // Counts only WM_DESTROY, so other messages to the window don't disturb the check that
    // quitting sends it exactly once.
    Window window(queue, [&destroys](Window*, uint32_t m, uint64_t, int64_t) {
      destroys += m == WM_DESTROY;
      return int64_t{0};
    });
    ExitScreen screen(f.device.get(), &window);
    screen.Load();
    f.PressAt(screen, c.x, c.y);
    EXPECT_EQ(destroys, c.quits ? 1 : 0) << c.x << "," << c.y;
    const auto result = screen.GetExitLink();
    EXPECT_EQ(result.has_value(), c.closes) << c.x << "," << c.y;
    if (result) {
      EXPECT_EQ(*result, ScreenResult{});  // only closes: quitting went to the window
    }
  }
  ScreenFixture f;
  AboutScreen about(f.device.get());
  about.Load();
  EXPECT_EQ(about.GetExitLink(), std::nullopt);
  // Far outside the panel, whose corner is at (256, 128): a press there still closes the about
  // screen.
  f.PressAt(about, 5, 700);
  EXPECT_EQ(about.GetExitLink(), ScreenResult{});
}

constexpr uint32_t kBackground = 0xFF123456u, kMarker = 0xFF00FF00u;

TEST(ScreenPiecesTest, PanelsAtTheirCornerAndSlotMarkers) {
  struct Case {
    ScreenKind kind;
    const char* picture;
    bool markers;
  } cases[] = {{ScreenKind::Save, "Save.loc", true},
               {ScreenKind::Load, "Load.loc", false},
               {ScreenKind::Exit, "exit.loc", false},
               {ScreenKind::About, "about.loc", false}};
  const uint32_t panels[4] = {0xFF010101u, 0xFF020202u, 0xFF030303u, 0xFF040404u};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    ScreenFixture f;
    MessageQueue queue;
    Window window(queue, nullptr);
    const char* names[4] = {"Save.loc", "Load.loc", "exit.loc", "about.loc"};
    // All four pictures exist in every case, each in its own colour, so a screen that loaded the
    // wrong one shows it.
    for (int i = 0; i < 4; ++i) test::WriteDdsArgb(names[i], 8, 8, [&](uint32_t, uint32_t) { return panels[i]; });
    test::WriteDdsArgb("slot.dds", 4, 4, [](uint32_t, uint32_t) { return kMarker; });
    auto screen = CreateScreen(c.kind, f.device.get(), &window);
    ASSERT_NE(screen, nullptr);
    screen->Load();
    f.device->Clear(kBackground);
    screen->Draw();
    // The case's index picks its colour, so the cases, the names and the panels must keep the same
    // order. The reference in the loop is what makes this subtraction valid.
    const uint32_t panel = panels[&c - cases];
    EXPECT_EQ(f.Pixel(256, 128), panel);
    EXPECT_EQ(f.Pixel(263, 135), panel);
    EXPECT_EQ(f.Pixel(255, 128), kBackground);
    EXPECT_EQ(f.Pixel(256, 127), kBackground);
    EXPECT_EQ(f.Pixel(264, 136), kBackground);
    // Markers are 50 rows apart, so slot 2 is sampled at 375 + 2 * 50 = 475. Save mode marks empty
    // slots too, since they can be written to; load mode marks none here.
    for (uint32_t slot = 0; slot < 4; ++slot)
      EXPECT_EQ(f.Pixel(435, 375 + 50 * slot), c.markers ? kMarker : kBackground) << slot;  // no saves exist
    EXPECT_EQ(f.Pixel(434, 375), kBackground);
  }
}

}  // namespace
}  // namespace velmora
