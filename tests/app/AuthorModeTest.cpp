// Author mode: the overlay over the view, and F9 reloading the location file from disk mid-play.
#include <fstream>

#include "GameWorld.h"
#include "TestSupport.h"

namespace velmora {
namespace {

struct AuthorWorld : test::GameWorld {
  int checks = 0;

  AuthorWorld() {
    WriteBlockFont();
    game->SetAuthorMode([this] {
      ++checks;
      return std::vector<std::string>{"AncientRoom.X: node 8: a finding", "Garden.X: node 1: another file's"};
    });
    game->Load(kStartFile, kStartNode, kStartView);
    Frames(2);
  }
  int Count(uint32_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += Pixel(x, y) == colour;
    return n;
  }
};

TEST(AuthorModeTest, F9ReloadsTheChangedFileKeepingNodeViewAndFlagsAndShowsItsFindings) {
  AuthorWorld w;
  // The overlay: the info line in white below the menu band, every hotspot outlined.
  EXPECT_GT(w.Count(0xFFFFFFFFu, 8, AuthorOverlay::kLineTop, 400, AuthorOverlay::kLineTop + 20), 2000);
  EXPECT_GT(w.Count(AuthorOverlay::kColour, 0, screen::kViewTop, 1024, screen::kBarTop), 400);

  w.game->GetLocation()->GoToNode(8, 700);
  w.game->Flags()->Set(9, 4);
  w.Frames(2);
  const uint32_t before = w.Pixel(600, 400);
  // The author moves node 8's way back and repaints the room.
  {
    std::ofstream x(w.dir.File("AncientRoom.X"));
    x << "xof 0303txt 0032\n"
      << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
      << " NodeRecord { \"room.dds\"; 7; 0; }\n"
      << " NodeRecord { \"room.dds\"; 8; 0;\n"
      << "  HotspotRecord { 0; \"\"; \"\"; \"\"; 7; 100; \"\"; 0; 0; 0; 650; 760; 1000; 5; 0; 0; }\n"
      << " }\n}\n";
  }
  test::WriteDdsArgb(w.dir.File("room.dds"), 2048, 770, [](uint32_t, uint32_t) { return 0xFF102030u; });
  w.game->OnKey(VK_F9);
  w.Frames(AuthorOverlay::kReloadGap / 16 + 2);
  const Location* location = w.game->GetLocation();
  ASSERT_NE(location->File()->CurrentNode(), nullptr);
  EXPECT_EQ(location->File()->CurrentNode()->Record()->NodeID, 8u);
  EXPECT_EQ(location->View()->Position(), 700.0f);
  EXPECT_EQ(w.game->Flags()->Find(9)->value, 4u);
  EXPECT_EQ(location->File()->CurrentNode()->Hotspots()[0]->Record()->Right, 1000u);
  EXPECT_EQ(location->File()->CurrentNode()->Hotspots()[0]->Record()->PassView, 100u);
  EXPECT_NE(w.Pixel(600, 400), before);
  EXPECT_EQ(w.Pixel(600, 690), 0xFF102030u);  // the new picture, clear of the overlay
  // The checker ran once, and only this file's findings are kept and shown (in the findings' ink, above the bar).
  EXPECT_EQ(w.checks, 1);
  ASSERT_EQ(w.game->AuthorFindings().size(), 1u);
  EXPECT_EQ(w.game->AuthorFindings()[0], "AncientRoom.X: node 8: a finding");
  EXPECT_GT(w.Count(0xFFFFB080u, 8, screen::kBarTop - 30, 400, screen::kBarTop), 1000);
  // Saved half way through an edit: the file cannot be read, the overlay says why, and once mended F9 reads it
  // again at the same place.
  {
    std::ofstream x(w.dir.File("AncientRoom.X"));
    x << "xof 0303txt 0032\n" << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n NodeRec";
  }
  w.game->OnKey(VK_F9);
  w.Frames(AuthorOverlay::kReloadGap / 16 + 2);
  w.device->Clear(0xFF000000u);  // as the shell does each frame: no view is drawn now
  w.Frames(1);
  EXPECT_EQ(w.game->GetLocation()->File()->Header(), nullptr);
  ASSERT_EQ(w.game->AuthorFindings().size(), 2u);
  EXPECT_EQ(w.game->AuthorFindings()[0].rfind("AncientRoom.X: cannot be read (", 0), 0u) << w.game->AuthorFindings()[0];
  EXPECT_GT(w.Count(0xFFFFB080u, 8, screen::kBarTop - 60, 400, screen::kBarTop), 1500);
  {
    std::ofstream x(w.dir.File("AncientRoom.X"));
    x << "xof 0303txt 0032\n"
      << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
      << " NodeRecord { \"room.dds\"; 8; 0; }\n}\n";
  }
  w.game->OnKey(VK_F9);
  w.Frames(AuthorOverlay::kReloadGap / 16 + 2);
  ASSERT_NE(w.game->GetLocation()->File()->CurrentNode(), nullptr);
  EXPECT_EQ(w.game->GetLocation()->File()->CurrentNode()->Record()->NodeID, 8u);
  EXPECT_EQ(w.game->GetLocation()->View()->Position(), 700.0f);
  EXPECT_EQ(w.game->Flags()->Find(9)->value, 4u);
  EXPECT_EQ(w.game->AuthorFindings().size(), 1u);  // the checker's, as before
}

// Without author mode F9 is a key like any other: the file edited on disk is not read again, and the bar says
// nothing.
TEST(AuthorModeTest, WithoutAuthorModeF9ReloadsNothingAndSaysNothing) {
  test::GameWorld w;
  w.game->Load(kStartFile, kStartNode, kStartView);
  w.Frames(2);
  {
    std::ofstream x(w.dir.File("AncientRoom.X"));
    x << "xof 0303txt 0032\n"
      << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
      << " NodeRecord { \"room.dds\"; 7; 0; }\n NodeRecord { \"room.dds\"; 9; 0; }\n}\n";
  }
  w.game->OnKey(VK_F9);
  w.Frames(AuthorOverlay::kReloadGap / 16 + 2);
  EXPECT_EQ(w.game->GetLocation()->File()->FindNode(9), nullptr);
  EXPECT_NE(w.game->GetLocation()->File()->FindNode(8), nullptr);
  EXPECT_EQ(w.game->GetNotice()->Text(w.now), "");
  EXPECT_TRUE(w.game->AuthorFindings().empty());
}

// The info line follows the pointer: a picture point of as many digits as the last is drawn anew (a font whose
// digits differ in their width of ink shows it).
TEST(AuthorModeTest, TheInfoLineIsDrawnAgainWhenOnlyItsTextChanges) {
  AuthorWorld w;
  test::WriteDdsArgb(glyphs::kFontFile, glyphs::kPictureWidth, glyphs::kPictureHeight, [](uint32_t x, uint32_t y) {
    const uint32_t cell = y / glyphs::kCellHeight * glyphs::kColumns + x / glyphs::kCellWidth;
    return x % glyphs::kCellWidth <= cell % glyphs::kCellWidth ? 0xFFFFFFFFu : 0x00FFFFFFu;
  });
  w.game = std::make_unique<Game>(w.device.get(), nullptr, &w.platform);
  w.game->SetAuthorMode(nullptr);
  w.game->Load(kStartFile, kStartNode, kStartView);
  auto line = [&] {
    std::vector<uint32_t> px;
    for (int32_t y = AuthorOverlay::kLineTop; y < AuthorOverlay::kLineTop + glyphs::kCellHeight; ++y)
      for (int32_t x = 0; x < 600; ++x) px.push_back(w.Pixel(x, y));
    return px;
  };
  w.platform.mouse.Move(500, 400);
  w.Frames(2);
  const std::vector<uint32_t> before = line();
  int32_t x0 = 0, x1 = 0, y = 0;
  w.game->GetLocation()->View()->ScreenToImage(500, 400, x0, y);
  w.game->GetLocation()->View()->ScreenToImage(501, 400, x1, y);
  ASSERT_NE(x0, x1);
  ASSERT_EQ(std::to_string(x0).size(), std::to_string(x1).size());  // the line keeps its length
  w.platform.mouse.Move(1, 0);
  w.Frames(1);
  EXPECT_NE(line(), before);
}

// F9 reads the file the author stands in by the name it was loaded by, whatever the name written inside it says.
TEST(AuthorModeTest, F9ReadsTheFileOnDiskEvenWhenItsNameFieldIsChanged) {
  AuthorWorld w;
  {
    std::ofstream x(w.dir.File("AncientRoom.X"));
    x << "xof 0303txt 0032\n"
      << LocationTemplatesText() << "LocationRecord { \"Elsewhere.X\"; \"\";\n"
      << " NodeRecord { \"room.dds\"; 7; 0; }\n}\n";
  }
  for (int press = 0; press < 2; ++press) {
    w.game->OnKey(VK_F9);
    w.Frames(AuthorOverlay::kReloadGap / 16 + 2);
    ASSERT_NE(w.game->GetLocation()->File()->Header(), nullptr) << press;
    EXPECT_EQ(w.game->GetLocation()->File()->Header()->FileName, "Elsewhere.X");
    ASSERT_EQ(w.game->AuthorFindings().size(), 1u) << press;
    EXPECT_EQ(w.game->AuthorFindings()[0], "AncientRoom.X: node 8: a finding");
  }
  EXPECT_EQ(w.checks, 2);
}

// Presses that come together reload once: a hundred in one frame, or one each frame for less than the gap, read
// the file and run the checker once; the last press is never lost.
TEST(AuthorModeTest, ABurstOfF9PressesReloadsOnceAndReadsTheLastEdit) {
  AuthorWorld w;
  for (int i = 0; i < 100; ++i) w.game->OnKey(VK_F9);
  w.Frames(1);
  EXPECT_EQ(w.checks, 1);
  w.Frames(AuthorOverlay::kReloadGap / 16 + 2);
  EXPECT_EQ(w.checks, 1);
  // Pressed on every frame while the author edits: one reload at once, one when the gap has passed, which reads
  // the file as it was left.
  const int frames = static_cast<int>(AuthorOverlay::kReloadGap / 16) - 2;
  for (int i = 0; i < frames; ++i) {
    if (i == frames / 2) {
      std::ofstream x(w.dir.File("AncientRoom.X"));
      x << "xof 0303txt 0032\n"
        << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
        << " NodeRecord { \"room.dds\"; 7; 0; }\n NodeRecord { \"room.dds\"; 9; 0; }\n}\n";
    }
    w.game->OnKey(VK_F9);
    w.Frames(1);
  }
  EXPECT_EQ(w.checks, 2);
  w.Frames(AuthorOverlay::kReloadGap / 16 + 2);
  EXPECT_EQ(w.checks, 3);
  EXPECT_NE(w.game->GetLocation()->File()->FindNode(9), nullptr);
}

}  // namespace
}  // namespace velmora
