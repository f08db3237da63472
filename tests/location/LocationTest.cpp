// Turning, hotspots, fades and moves of a location, as the player meets them.
#include "location/LocationFixture.h"

namespace velmora {
namespace {

using test::Coded;
using test::Hot;
using test::LocationFixture;

TEST(LocationTest, EdgesTurnAndTheMiddleTestsHotspots) {
  LocationFixture f;
  f.MoveTo(100, 400);
  EXPECT_EQ(f.mouse->CursorId(), CursorLeft);
  EXPECT_TRUE(f.loc->View()->IsTurning());
  f.Frame(600);
  f.Poll();  // turning runs on every poll, moved or not
  EXPECT_EQ(f.loc->View()->Position(), 512.0f - 204.0f);

  f.MoveTo(50, 30);  // outside the band: a running turn freezes
  const float frozen = f.loc->View()->Position();
  f.Frame(600);
  f.Poll();
  EXPECT_EQ(f.loc->View()->Position(), frozen);
  EXPECT_TRUE(f.loc->View()->IsTurning());

  f.MoveTo(101, 400);  // the first moved poll in the middle stops the turn
  EXPECT_FALSE(f.loc->View()->IsTurning());
  EXPECT_EQ(f.mouse->CursorId(), CursorNeutral);

  f.MoveTo(896, 400);
  EXPECT_EQ(f.mouse->CursorId(), CursorRight);
  EXPECT_TRUE(f.loc->View()->IsTurning());
  f.MoveTo(895, 400);
  EXPECT_FALSE(f.loc->View()->IsTurning());
}

// A close-up's way back covers its whole bottom strip, so a click in its corner arrives with the pointer at a turn
// edge: the view shows the arrow but stays put until the player moves. Where the turn cursor's bounds (x <= 896,
// y <= 640) pull the pointer in, that pull is not a move either.
TEST(LocationTest, ArrivingAtAnEdgeTurnsOnlyOnceThePointerMoves) {
  struct Case {
    int32_t x, y;
    int32_t cursor;
  } const cases[] = {{40, 400, CursorLeft}, {40, 700, CursorLeft}, {1000, 400, CursorRight}, {960, 300, CursorRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    LocationFixture f;
    const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
    std::ofstream("Edge.X") << decl << "LocationRecord { \"Edge.X\"; \"\";\n NodeRecord { \"q.dds\"; 8; 1;\n"
                            << Hot(0, 0, 2047, 769, 5, 7) << " }\n NodeRecord { \"p.dds\"; 7; 0; }\n}\n";
    f.loc->Load("Edge.X", 8, 512);
    f.Click(c.x, c.y);
    ASSERT_EQ(f.Node(), 7u);
    for (int poll = 0; poll < 3; ++poll) {
      f.Poll();
      EXPECT_EQ(f.mouse->CursorId(), c.cursor);
      EXPECT_FALSE(f.loc->View()->IsTurning());
    }
    f.Frame(600);
    f.Poll();
    EXPECT_EQ(f.loc->View()->Position(), 300.0f);
    f.MoveTo(f.mouse->X(), f.mouse->Y() - 1);  // any move of the player's, even along the edge
    EXPECT_TRUE(f.loc->View()->IsTurning());
    f.Frame(600);
    f.Poll();
    EXPECT_NE(f.loc->View()->Position(), 300.0f);
  }
}

TEST(LocationTest, EarliestOverlappingHotspotWinsForCursorAndClick) {
  LocationFixture f;
  f.loc->View()->SetPosition(512);
  f.MoveTo(275, 330);  // picture (275, 350): inside H1 and H2
  EXPECT_EQ(f.mouse->CursorId(), CursorForward);
  f.MoveTo(340, 330);  // only H2
  EXPECT_EQ(f.mouse->CursorId(), CursorBackwards);
  f.MoveTo(600, 330);  // nothing
  EXPECT_EQ(f.mouse->CursorId(), CursorNeutral);
  f.Click(275, 330);
  EXPECT_EQ(f.Node(), 8u);
  EXPECT_EQ(f.loc->View()->Position(), 300.0f);
}

TEST(LocationTest, DelayedClickIgnoresInputThenPlaysAndMoves) {
  LocationFixture f;
  f.Click(420, 330);
  EXPECT_EQ(f.loc->State(), LocationState::Waiting);
  f.MoveTo(275, 330);  // ignored: the cursor does not change
  EXPECT_EQ(f.mouse->CursorId(), CursorForward);
  f.MoveTo(600, 330);
  EXPECT_EQ(f.mouse->CursorId(), CursorForward);
  f.Frame(1500);
  EXPECT_EQ(f.Node(), 7u);
  EXPECT_FALSE(f.Playing("creak.wav"));
  f.Frame(1);
  EXPECT_EQ(f.Node(), 8u);
  EXPECT_TRUE(f.Playing("creak.wav"));
  EXPECT_EQ(f.loc->State(), LocationState::Idle);
}

TEST(LocationTest, FlagTestsAndAssignments) {
  LocationFixture f;
  f.Click(250, 530);  // flag 2 is 0, the test wants 1: fail branch, same node
  EXPECT_EQ(f.Node(), 7u);
  EXPECT_TRUE(f.Playing("buzz.wav"));
  EXPECT_EQ(f.flags.Size(), 9u);

  f.Click(420, 530);  // a test on a missing flag passes; assigns 5 (existing) and 12 (new)
  EXPECT_EQ(f.Node(), 7u);
  EXPECT_EQ(f.flags.Find(5)->value, 1u);
  ASSERT_NE(f.flags.Find(12), nullptr);
  EXPECT_EQ(f.flags.Find(12)->value, 1u);
  EXPECT_EQ(f.flags.Size(), 10u);
}

TEST(LocationTest, FadeOutLoadFadeIn) {
  LocationFixture f;
  EXPECT_TRUE(f.Playing("wind.wav"));
  f.Click(250, 660);
  EXPECT_EQ(f.loc->State(), LocationState::Fading);
  EXPECT_EQ(f.loc->Phase(), FadePhase::FadeOut);
  EXPECT_TRUE(f.Playing("door.wav"));
  f.Frame(250);
  EXPECT_EQ(f.loc->File()->Header()->FileName, "Room.X");
  f.Frame(251);  // fade-out over: load, and the old location's sounds stop
  EXPECT_EQ(f.loc->File()->Header()->FileName, "Other.X");
  EXPECT_EQ(f.Node(), 1u);
  EXPECT_EQ(f.loc->View()->Position(), 300.0f);
  EXPECT_FALSE(f.Playing("door.wav"));
  EXPECT_FALSE(f.Playing("wind.wav"));
  EXPECT_TRUE(f.Playing("birds.wav"));
  EXPECT_EQ(f.loc->Phase(), FadePhase::FadeIn);
  f.MoveTo(500, 500);  // input waits for the fade-in
  EXPECT_EQ(f.loc->State(), LocationState::Fading);
  f.Frame(501);
  EXPECT_EQ(f.loc->State(), LocationState::Idle);
}

TEST(LocationTest, LoadingAGameCancelsAPendingMove) {
  LocationFixture f;
  f.Click(420, 330);  // 1500 ms delay
  f.loc->Load("Room.X", 7, 100);
  EXPECT_EQ(f.loc->State(), LocationState::Idle);
  f.Frame(2000);
  EXPECT_EQ(f.Node(), 7u);
  EXPECT_EQ(f.loc->View()->Position(), 100.0f);

  f.Click(250, 660);  // a fade under way finishes, but the move it was for does not happen
  f.Frame(100);
  f.loc->Load("Room.X", 8, 0);
  f.Frame(500);
  f.Frame(501);
  EXPECT_EQ(f.loc->File()->Header()->FileName, "Room.X");
  EXPECT_EQ(f.Node(), 8u);
  EXPECT_EQ(f.loc->State(), LocationState::Idle);
}

// Names in a location file never reach outside the data folder, even when the file they name exists.
TEST(LocationTest, NamesLeavingTheDataFolderAreRefused) {
  LocationFixture f;
  std::filesystem::create_directory("sub");
  const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
  std::ofstream("Out.X") << decl << "LocationRecord { \"Out.X\"; \"sub/../wind.wav\";\n"
                         << " NodeRecord { \"p.dds\"; 1; 0;\n"
                         << Hot(0, 0, 2047, 700, 3, 2, "", "", 0, "/tmp/step.wav") << " }\n"
                         << " NodeRecord { \"sub/../p.dds\"; 2; 0; }\n}\n";
  const size_t soundsBefore = f.platform.audio.Count();
  f.loc->Load("Out.X", 1, 512);
  f.Click(500, 300);
  f.Frame(16);
  EXPECT_EQ(f.Node(), 2u);
  EXPECT_EQ(f.platform.audio.Count(), soundsBefore);  // neither the ambient sound nor the click's
  ASSERT_NE(f.loc->View(), nullptr);
  f.device->Clear(0xFF0000FF);
  f.loc->Update(timeGetTime());
  EXPECT_EQ(f.Pixel(500, 300), 0xFF0000FFu);  // node 2's panorama was never opened

  for (const char* name : {"sub/../Room.X", "/Room.X", "..\\Room.X"}) {
    f.loc->Load(name, 7, 512);
    EXPECT_EQ(f.loc->File()->Header(), nullptr) << name;
  }
  f.loc->Load("sub/Room.X", 7, 512);  // a folder inside is fine (missing here, so nothing)
  f.loc->Load("Room.X", 7, 512);
  EXPECT_EQ(f.Node(), 7u);
}

// In perspective a click acts on the hotspot whose pixels are drawn under the pointer; close-ups stay flat.
TEST(LocationTest, PerspectiveClicksLandWhereTheHotspotIsDrawn) {
  LocationFixture f;
  test::WriteDdsArgb("wide.dds", 6000, 770, Coded);
  const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
  // A hotspot over picture columns 3300..3400 of node 1, seen at view 3000.
  std::ofstream("Wide.X") << decl << "LocationRecord { \"Wide.X\"; \"\";\n NodeRecord { \"wide.dds\"; 1; 0;\n"
                          << Hot(3300, 100, 3400, 700, 3, 2) << " }\n NodeRecord { \"wide.dds\"; 2; 1; }\n}\n";
  f.loc->SetProjection(Projection::Perspective);
  f.loc->Load("Wide.X", 1, 3000);
  ASSERT_TRUE(f.loc->View()->DrawsInPerspective());
  f.device->Clear(0);
  f.loc->Update(timeGetTime());
  // Find the screen columns on row 400 that show picture columns 3300 and 3400, as drawn.
  int32_t first = -1, last = -1;
  for (int32_t x = 0; x < 1024; ++x) {
    const uint32_t column = (f.Pixel(static_cast<uint32_t>(x), 400) >> 12) & 0xFFF;
    if (first < 0 && column >= 3301) first = x;
    if (column <= 3399) last = x;
  }
  ASSERT_GT(first, 0);
  EXPECT_NE(first, 3301 - 3000 + 512);  // not where the flat view would show it
  f.Click(last + 2, 400);               // just right of the drawn hotspot: nothing
  f.Frame(16);
  EXPECT_EQ(f.Node(), 1u);
  f.Click(first + 1, 400);  // inside what is drawn
  f.Frame(16);
  EXPECT_EQ(f.Node(), 2u);
  EXPECT_FALSE(f.loc->View()->DrawsInPerspective());  // a close-up
  f.loc->SetProjection(Projection::Flat);
  f.loc->GoToNode(1, 3000);
  EXPECT_FALSE(f.loc->View()->DrawsInPerspective());
}

// Where the picture's seam is on screen, the few screen columns just left of it show the picture's last columns, and
// a click there reaches a hotspot over them; just right of the seam, its first columns, it does not.
TEST(LocationTest, PerspectiveClickJustLeftOfTheSeamReachesThePicturesLastColumns) {
  for (const float view : {4000.0f, 100.0f}) {  // the seam right of the middle, and left of it
    SCOPED_TRACE(view);
    LocationFixture f;
    // The hotspot's columns red, the picture's first columns blue, the rest green.
    test::WriteDdsArgb("wide.dds", 4096, 770, [](uint32_t x, uint32_t) {
      return x >= 4088 ? 0xFFFF0000u : x < 8 ? 0xFF0000FFu : 0xFF00FF00u;
    });
    const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
    std::ofstream("Seam.X") << decl << "LocationRecord { \"Seam.X\"; \"\";\n NodeRecord { \"wide.dds\"; 1; 0;\n"
                            << Hot(4088, 100, 4095, 700, 3, 2) << " }\n NodeRecord { \"wide.dds\"; 2; 1; }\n}\n";
    f.loc->SetProjection(Projection::Perspective);
    f.loc->Load("Seam.X", 1, view);
    ASSERT_TRUE(f.loc->View()->DrawsInPerspective());
    f.device->Clear(0);
    f.loc->Update(timeGetTime());
    // The seam's screen column on row 400: where red gives way to blue, as drawn.
    auto red = [&](int32_t x) { return (f.Pixel(static_cast<uint32_t>(x), 400) >> 16) & 0xFF; };
    auto blue = [&](int32_t x) { return f.Pixel(static_cast<uint32_t>(x), 400) & 0xFF; };
    int32_t seam = -1;
    for (int32_t x = 1; x < 1024 && seam < 0; ++x)
      if (blue(x) > red(x) && red(x - 1) > blue(x - 1)) seam = x;
    ASSERT_GT(seam, 100);
    ASSERT_EQ(f.Pixel(static_cast<uint32_t>(seam - 3), 400), 0xFFFF0000u);
    ASSERT_EQ(f.Pixel(static_cast<uint32_t>(seam + 3), 400), 0xFF0000FFu);
    f.Click(seam + 3, 400);  // the picture's first columns: nothing
    f.Frame(16);
    EXPECT_EQ(f.Node(), 1u);
    f.Click(seam - 3, 400);
    f.Frame(16);
    EXPECT_EQ(f.Node(), 2u);
  }
}

TEST(LocationTest, MissingFileOrNodeLeavesTheGameRunning) {
  LocationFixture f;
  f.loc->GoToNode(42, 0);  // unknown node: node and view stay
  EXPECT_EQ(f.Node(), 7u);
  std::vector<std::string> missing = {"Nowhere.X"};
#ifndef _WIN32
  // Links that lead round in a circle are as missing as a name with no file.
  std::filesystem::create_symlink("LoopB.X", "LoopA.X");
  std::filesystem::create_symlink("LoopA.X", "LoopB.X");
  missing.push_back("LoopA.X");
#endif
  for (const std::string& name : missing) {
    f.loc->Load(name.c_str(), 1, 0);
    EXPECT_EQ(f.loc->File()->CurrentNode(), nullptr) << name;
    EXPECT_EQ(f.loc->View(), nullptr) << name;
  }
  f.MoveTo(300, 300);
  f.Frame(16);                    // nothing to draw or react to, and nothing breaks
  f.loc->Load("Room.X", 7, 512);  // and the next good file plays as usual
  EXPECT_EQ(f.Node(), 7u);
  ASSERT_NE(f.loc->View(), nullptr);
  EXPECT_EQ(f.loc->View()->Position(), 512.0f);
}

// A name read from a file reaches the terminal as visible text: its control bytes could clear the screen or
// retitle the window. Letters of other languages stay as they are.
TEST(LocationTest, NamesFromFilesReachTheTerminalWithoutControlBytes) {
  LocationFixture f;
  const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
  std::ofstream("Odd.X") << decl << "LocationRecord { \"Odd.X\"; \"\";\n"
                         << " NodeRecord { \"\x1b[2J\xc3\xa9t\xe9\x7f.dds\"; 1; 0; }\n}\n";
  testing::internal::CaptureStderr();
  f.loc->Load("Odd.X", 1, 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\"\\x1b[2J\xc3\xa9t\\xe9\\x7f.dds\""), std::string::npos) << said;
  for (char c : said) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << said;
}

}  // namespace
}  // namespace velmora
