#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "doubles/HeadlessPlatform.h"
#include "location/Location.h"
#include "media/Picture.h"

namespace velmora {
namespace {

uint32_t Coded(uint32_t x, uint32_t y) { return 0xFF000000u | (x << 12) | (y & 0xFFF); }

std::string Hot(int l, int t, int r, int b, int cursor, int passNode, const std::string& extra = "",
                const std::string& passFile = "", int passDelay = 0, const std::string& passSound = "",
                const std::string& failSound = "", int failNode = 7) {
  return "  HotspotRecord { 0; \"" + passSound + "\"; \"" + failSound + "\"; \"" + passFile + "\"; " +
         std::to_string(passNode) + "; 300; \"\"; " + std::to_string(failNode) + "; 512; " + std::to_string(l) + "; " +
         std::to_string(t) + "; " + std::to_string(b) + "; " + std::to_string(r) + "; " + std::to_string(cursor) +
         "; " + std::to_string(passDelay) + "; 0;\n" + extra + "  }\n";
}

struct LocationFixture : test::InputFixture {
  test::TempDir dir;
  test::ScopedCwd cwd{dir.path};
  test::ManualClock clock;
  GameFlags flags;
  std::unique_ptr<Location> loc;

  LocationFixture() {
    for (uint32_t id = 2; id <= 10; ++id) flags.Append(id, id == 7 ? 1 : 0);
    test::WriteDdsArgb("p.dds", 2048, 770, Coded);
    test::WriteDdsArgb("q.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF336699u; });
    const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
    std::ofstream("Room.X") << decl << "LocationRecord { \"Room.X\"; \"wind.wav\";\n NodeRecord { \"p.dds\"; 7; 0;\n"
                            << Hot(200, 300, 300, 400, 3, 8)                             // H1
                            << Hot(250, 300, 350, 400, 5, 9)                             // H2 overlaps H1
                            << Hot(400, 300, 450, 400, 3, 8, "", "", 1500, "creak.wav")  // H3 delayed
                            << Hot(200, 500, 300, 600, 3, 8, "   FlagRuleRecord { 0; 2; 1; }\n", "", 0, "", "buzz.wav")
                            << Hot(400, 500, 450, 600, 3, 7,
                                   "   FlagRuleRecord { 0; 99; 1; }\n   FlagRuleRecord { 1; 5; 1; }\n"
                                   "   FlagRuleRecord { 1; 12; 1; }\n")                     // H5 assigns
                            << Hot(200, 650, 300, 700, 3, 1, "", "Other.X", 0, "door.wav")  // H6 fades
                            << " }\n NodeRecord { \"q.dds\"; 8; 1; }\n}\n";
    std::ofstream("Other.X") << decl << "LocationRecord { \"Other.X\"; \"birds.wav\";\n"
                             << " NodeRecord { \"q.dds\"; 1; 0; }\n}\n";
    // Six cursor pictures so that cursor changes take.
    const char* cursors[6] = {"cur0.dds", "cur1.dds", "cur2.dds", "cur3.dds", "cur4.dds", "cur5.dds"};
    for (uint32_t id = 0; id < 6; ++id) {
      test::WriteDdsArgb(cursors[id], 8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
      mouse->AddCursor(cursors[id], 0, 0, id);
    }
    mouse->SetCursor(CursorNeutral);
    mouse->Poll();
    loc = std::make_unique<Location>(device.get(), nullptr, &flags, &platform.audio);
    loc->SetTurnEdges(100, 896);
    loc->Load("Room.X", 7, 512);
  }
  void MoveTo(int32_t x, int32_t y) {
    platform.mouse.Move(x - mouse->X(), y - mouse->Y());
    Poll();
  }
  void Poll() {
    mouse->Poll();
    loc->OnMouse(*mouse);
  }
  void Click(int32_t x, int32_t y) {
    MoveTo(x, y);
    platform.mouse.Press();
    Poll();
    platform.mouse.Release();
    Poll();
  }
  void Frame(uint32_t ms) {
    clock.Advance(ms);
    loc->Update();
  }
  uint32_t Node() const { return loc->File()->CurrentNode()->Record()->NodeID; }
  bool Playing(const std::string& file) const { return platform.audio.Find(file) >= 0; }
};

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
  f.loc->Update();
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
  f.loc->Update();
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

TEST(LocationTest, MissingFileOrNodeLeavesTheGameRunning) {
  LocationFixture f;
  f.loc->GoToNode(42, 0);  // unknown node: node and view stay
  EXPECT_EQ(f.Node(), 7u);
  f.loc->Load("Nowhere.X", 1, 0);
  EXPECT_EQ(f.loc->File()->CurrentNode(), nullptr);
  EXPECT_EQ(f.loc->View(), nullptr);
  f.MoveTo(300, 300);
  f.Frame(16);                    // nothing to draw or react to, and nothing breaks
  f.loc->Load("Room.X", 7, 512);  // and the next good file plays as usual
  EXPECT_EQ(f.Node(), 7u);
  ASSERT_NE(f.loc->View(), nullptr);
  EXPECT_EQ(f.loc->View()->Position(), 512.0f);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A stand-in puzzle that writes down how the Location drives it.
struct PuzzleLog {
  int created = 0, loads = 0, draws = 0, updates = 0, exitAsks = 0;
  bool ambientPlayingAtLoad = true;
  bool offerExit = false;
  bool ownsCursor = false;
  ManualAudio* audio = nullptr;
  PuzzleExit exit;
};
PuzzleLog g_log;

class FakePuzzle : public Puzzle {
 public:
  HRESULT Load() override {
    ++g_log.loads;
    g_log.ambientPlayingAtLoad = g_log.audio && g_log.audio->Find("wind.wav") >= 0;
    return S_OK;
  }
  HRESULT Draw() override { return ++g_log.draws, S_OK; }
  HRESULT Update(MouseDevice&) override { return ++g_log.updates, S_OK; }
  std::optional<PuzzleExit> GetExitLink() override {
    ++g_log.exitAsks;
    if (!g_log.offerExit) return std::nullopt;
    g_log.offerExit = false;
    return g_log.exit;
  }
  bool OwnsCursor() override { return g_log.ownsCursor; }
};

std::unique_ptr<Puzzle> MakeFake(uint32_t type, RenderDevice*, PanoramaView*, SoundSet*, GameFlags*) {
  if (type < 2 || type > 6) return nullptr;
  ++g_log.created;
  return std::make_unique<FakePuzzle>();
}

struct PuzzleFixture : LocationFixture {
  PuzzleFixture() {
    g_log = PuzzleLog{};
    g_log.audio = &platform.audio;
    SetPuzzleFactory(MakeFake);
    std::ofstream("Puzzle.X") << "xof 0303txt 0032\n"
                              << LocationTemplatesText()
                              << "LocationRecord { \"Puzzle.X\"; \"wind.wav\";\n NodeRecord { \"q.dds\"; 2; 2;\n"
                              << Hot(0, 712, 1024, 769, 5, 7, "", "", 800) << " }\n NodeRecord { \"q.dds\"; 3; 0; }\n"
                              << " NodeRecord { \"p.dds\"; 7; 0; }\n}\n";
  }
  ~PuzzleFixture() { SetPuzzleFactory(nullptr); }
};

TEST(LocationPuzzleTest, PuzzleComesBeforeTheAmbientSoundAndRestartsOnEveryMove) {
  PuzzleFixture f;
  f.loc->Load("Puzzle.X", 2, 512);
  EXPECT_EQ(g_log.created, 1);
  EXPECT_EQ(g_log.loads, 1);
  EXPECT_FALSE(g_log.ambientPlayingAtLoad);  // the ambient loop starts after the start node's puzzle
  EXPECT_TRUE(f.Playing("wind.wav"));
  f.loc->GoToNode(42, 0);  // no such node: the same node, a fresh puzzle
  EXPECT_EQ(g_log.created, 2);
  f.loc->GoToNode(2, 512);  // the node already current: a fresh puzzle too
  EXPECT_EQ(g_log.created, 3);
  f.loc->GoToNode(3, 0);  // a panorama node has none
  EXPECT_EQ(g_log.created, 3);
  EXPECT_EQ(f.loc->CurrentPuzzle(), nullptr);
}

TEST(LocationPuzzleTest, APuzzleThatOwnsTheCursorKeepsIt) {
  for (bool owns : {true, false}) {
    PuzzleFixture f;
    f.loc->Load("Puzzle.X", 2, 512);
    g_log.ownsCursor = owns;
    f.mouse->SetCursor(CursorPeg);
    f.MoveTo(500, 300);  // on no hotspot
    EXPECT_EQ(f.mouse->CursorId(), owns ? CursorPeg : CursorNeutral);
    f.MoveTo(500, 700);  // the way back still shows its own cursor
    EXPECT_EQ(f.mouse->CursorId(), CursorBackwards);
  }
}

TEST(LocationPuzzleTest, ExitIsTakenOnTheFirstFrameAndNothingRunsDuringADelay) {
  PuzzleFixture f;
  f.loc->Load("Puzzle.X", 2, 512);
  f.Frame(16);
  EXPECT_EQ(g_log.draws, 1);
  f.MoveTo(500, 300);
  EXPECT_EQ(g_log.updates, 1);

  f.Click(500, 700);  // the way back, with an 800 ms delay
  EXPECT_EQ(f.loc->State(), LocationState::Waiting);
  const int draws = g_log.draws, asks = g_log.exitAsks, updates = g_log.updates;
  f.MoveTo(400, 300);
  f.Frame(400);
  EXPECT_EQ(g_log.draws, draws);
  EXPECT_EQ(g_log.exitAsks, asks);
  EXPECT_EQ(g_log.updates, updates);
  f.Frame(401);
  EXPECT_EQ(f.Node(), 7u);

  f.loc->GoToNode(2, 512);
  g_log.exit = {3, 1019};
  g_log.offerExit = true;
  const int before = g_log.draws;
  f.Frame(16);  // the exit is followed at once and the puzzle is not drawn in that frame
  EXPECT_EQ(f.Node(), 3u);
  EXPECT_EQ(f.loc->View()->Position(), 1019.0f);
  EXPECT_EQ(g_log.draws, before);
}

}  // namespace
}  // namespace velmora

#include "puzzles/CounterPuzzle.h"
#include "puzzles/DialPuzzle.h"
#include "puzzles/MemorySquarePuzzle.h"
#include "puzzles/NumberPuzzle.h"
#include "puzzles/PegPuzzle.h"

namespace velmora {
namespace {

// A location of its own for the rules below: node 7 holds
//   R1: picture 200..300 x 300..400 to node 9 (view 100, pass sound yes.wav, delay 50) when flag 2 is 1, else to
//       node 8 (view 1234, sound no.wav, delay 700);
//   R2: picture 600..700 x 300..400, Forward, to "Other.X" node 1 and assigning flag 5 = 1;
// node 8 and 9 are plain; nodes 20..28 have types 0..8.
struct RulesFixture : LocationFixture {
  RulesFixture() {
    std::string nodes;
    for (int type = 0; type <= 8; ++type)
      nodes += " NodeRecord { \"q.dds\"; " + std::to_string(20 + type) + "; " + std::to_string(type) + "; }\n";
    std::ofstream("Rules.X") << "xof 0303txt 0032\n"
                             << LocationTemplatesText() << "LocationRecord { \"Rules.X\"; \"\";\n"
                             << " NodeRecord { \"p.dds\"; 7; 0;\n"
                             << "  HotspotRecord { 0; \"yes.wav\"; \"no.wav\"; \"\"; 9; 100; \"\"; 8; 1234; "
                                "200; 300; 400; 300; 3; 50; 700;\n   FlagRuleRecord { 0; 2; 1; }\n  }\n"
                             << "  HotspotRecord { 0; \"\"; \"\"; \"Other.X\"; 1; 0; \"\"; 0; 0; "
                                "600; 300; 400; 700; 3; 0; 0;\n   FlagRuleRecord { 1; 5; 1; }\n  }\n"
                             << " }\n NodeRecord { \"q.dds\"; 8; 0; }\n NodeRecord { \"q.dds\"; 9; 0; }\n"
                             << nodes << "}\n";
    loc->Load("Rules.X", 7, 512);
  }
};

TEST(LocationRulesTest, TheFailBranchTakesItsOwnNodeViewDelayAndSound) {
  RulesFixture f;
  f.Click(250, 330);  // flag 2 is 0: fail
  EXPECT_EQ(f.loc->State(), LocationState::Waiting);
  f.Frame(700);
  EXPECT_EQ(f.Node(), 7u);  // the delay has not passed yet
  EXPECT_FALSE(f.Playing("no.wav"));
  f.Frame(1);
  EXPECT_EQ(f.Node(), 8u);
  EXPECT_EQ(f.loc->View()->Position(), 1234.0f);
  EXPECT_TRUE(f.Playing("no.wav"));
  EXPECT_FALSE(f.Playing("yes.wav"));

  f.loc->GoToNode(7, 512);
  f.flags.Set(2, 1);
  f.Click(250, 330);  // pass: its own delay, sound, node and view
  f.Frame(50);
  EXPECT_EQ(f.Node(), 7u);
  f.Frame(1);
  EXPECT_EQ(f.Node(), 9u);
  EXPECT_EQ(f.loc->View()->Position(), 100.0f);
  EXPECT_TRUE(f.Playing("yes.wav"));
}

TEST(LocationRulesTest, HotspotBoundsAreInclusiveOnAllFourEdges) {
  // At view 512 screen x is picture x left of the middle, and picture y is screen y + 20.
  struct Case {
    int32_t x, y;
    bool inside;
  } const cases[] = {
      {200, 280, true},  {300, 380, true},  {200, 380, true},  {300, 280, true},  {199, 330, false},
      {301, 330, false}, {250, 279, false}, {250, 381, false}, {199, 279, false}, {301, 381, false},
  };
  for (const Case& c : cases) {
    RulesFixture f;
    f.MoveTo(c.x, c.y);
    EXPECT_EQ(f.mouse->CursorId(), c.inside ? CursorForward : CursorNeutral) << c.x << ", " << c.y;
  }
}

TEST(LocationRulesTest, DraggingWithTheButtonHeldClicksAgain) {
  RulesFixture f;
  f.flags.Set(2, 1);
  f.MoveTo(500, 600);  // on no hotspot
  f.platform.mouse.Press();
  f.Poll();
  EXPECT_EQ(f.loc->State(), LocationState::Idle);
  f.MoveTo(250, 330);  // held, moved onto R1: a click
  EXPECT_EQ(f.loc->State(), LocationState::Waiting);
}

TEST(LocationRulesTest, TheTurnBandRunsFromRow50To750) {
  struct Case {
    int32_t x, y;
    bool turns;
  } const cases[] = {{50, 50, true},   {50, 750, true},   {50, 49, false},  {50, 751, false},  {0, 400, true},
                     {100, 400, true}, {101, 400, false}, {896, 400, true}, {895, 400, false}, {1023, 400, true}};
  for (const Case& c : cases) {
    RulesFixture f;
    f.MoveTo(c.x, c.y);
    EXPECT_EQ(f.loc->View()->IsTurning(), c.turns) << c.x << ", " << c.y;
  }
}

TEST(LocationRulesTest, AChangeOfFileAssignsNoFlags) {
  RulesFixture f;
  f.MoveTo(512, 400);
  f.Click(650 - 1, 330);  // R2 (picture 648 at view 512, right of the middle: column 512 + 1 + 136)
  f.MoveTo(512, 400);
  ASSERT_EQ(f.loc->State(), LocationState::Fading);
  for (int i = 0; i < 70; ++i) f.Frame(16);
  EXPECT_EQ(f.loc->File()->Header()->FileName, "Other.X");
  EXPECT_EQ(f.flags.Find(5)->value, 0u);
}

TEST(LocationRulesTest, NodeTypesGetTheirPuzzlesFromTheRealFactory) {
  RulesFixture f;
  for (uint32_t type = 0; type <= 8; ++type) {
    f.loc->GoToNode(20 + type, 0);
    Puzzle* p = f.loc->CurrentPuzzle();
    switch (type) {
      case 2: EXPECT_NE(dynamic_cast<DialPuzzle*>(p), nullptr); break;
      case 3: EXPECT_NE(dynamic_cast<PegPuzzle*>(p), nullptr); break;
      case 4: EXPECT_NE(dynamic_cast<NumberPuzzle*>(p), nullptr); break;
      case 5: EXPECT_NE(dynamic_cast<CounterPuzzle*>(p), nullptr); break;
      case 6: EXPECT_NE(dynamic_cast<MemorySquarePuzzle*>(p), nullptr); break;
      default: EXPECT_EQ(p, nullptr) << "type " << type; break;
    }
  }
  // Type 7 and above is a close-up like type 1: the edges do not turn it.
  f.loc->GoToNode(28, 0);
  f.MoveTo(20, 400);
  EXPECT_FALSE(f.loc->View()->IsTurning());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Changes a picture's pixels in place and gives the file its old time back: to the game it is the same file, so
// a copy decoded before shows the old pixels, and only it can.
void RewriteKeepingIdentity(const char* name, uint32_t colour) {
  const auto when = std::filesystem::last_write_time(name);
  ImageInfo info;
  PixelBuffer px;
  ASSERT_EQ(LoadPictureFromFile(name, info, px), S_OK);
  std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(-4, std::ios::end);
  const char bytes[4] = {static_cast<char>(colour), static_cast<char>(colour >> 8), static_cast<char>(colour >> 16),
                         static_cast<char>(colour >> 24)};
  file.write(bytes, 4);
  file.close();
  std::filesystem::last_write_time(name, when);
}

// Arriving at a node decodes the pictures its hotspots lead to; the move then shows one without reading it again.
TEST(LocationPrefetchTest, AMoveToANeighbourShowsItsPictureDecodedAhead) {
  LocationFixture f;
  f.loc->Prefetcher()->WaitIdle();
  // Node 8's picture: its file now holds another colour in its last pixel, but looks unchanged.
  RewriteKeepingIdentity("q.dds", 0xFFFF0000u);
  f.Click(220, 350);
  ASSERT_EQ(f.Node(), 8u);
  f.Frame(16);
  EXPECT_EQ(f.Pixel(512, 400), 0xFF336699u);
  EXPECT_EQ(f.loc->View()->Picture().GetSurface()->Pixels().At(2047, 769), 0xFF336699u);  // the copy made ahead
}

// A picture replaced, rewritten or deleted after it was decoded ahead is never shown as it was: the move loads
// it as without a prefetch, and a deleted one is named.
TEST(LocationPrefetchTest, APictureChangedAfterItWasDecodedIsLoadedAgain) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "rewritten");
    LocationFixture f;
    f.loc->Prefetcher()->WaitIdle();
    if (deleted)
      std::filesystem::remove("q.dds");
    else
      test::WriteDdsArgb("q.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF00AA00u; });
    testing::internal::CaptureStderr();
    f.Click(220, 350);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(f.Node(), 8u);
    f.Frame(16);
    if (deleted) {
      EXPECT_NE(f.Pixel(512, 400), 0xFF336699u);
      EXPECT_NE(said.find("q.dds"), std::string::npos) << said;
    } else {
      EXPECT_EQ(f.Pixel(512, 400), 0xFF00AA00u);
    }
  }
}

// The game starts decoding its first picture before the window exists; the location then shows that copy. Room.X
// node 8's picture is q.dds (node 7's is p.dds): the start node's picture is the one decoded.
TEST(LocationPrefetchTest, TheStartPictureIsDecodedBeforeTheLocationLoads) {
  LocationFixture f;
  std::unique_ptr<PicturePrefetcher> early = PrefetchStartPicture("Room.X", 8);
  early->WaitIdle();
  RewriteKeepingIdentity("q.dds", 0xFFFF0000u);
  f.loc->AdoptPrefetcher(std::move(early));
  f.loc->Load("Room.X", 8, 512);
  f.Frame(16);
  EXPECT_EQ(f.Pixel(512, 400), 0xFF336699u);
  EXPECT_EQ(f.loc->View()->Picture().GetSurface()->Pixels().At(2047, 769), 0xFF336699u);  // the early copy
  // A start file that cannot be read wants nothing: the location's own load then says what is wrong.
  EXPECT_NO_THROW(PrefetchStartPicture("Missing.X", 7)->WaitIdle());
}

TEST(PrefetcherTest, KeepsWhatIsWantedAndHandsEachPictureOverOnce) {
  test::TempDir dir;
  test::ScopedCwd cwd(dir.path);
  test::WriteDdsArgb("a.dds", 64, 32, [](uint32_t x, uint32_t y) { return 0xFF000000u | x << 8 | y; });
  test::WriteDdsArgb("b.dds", 64, 32, [](uint32_t, uint32_t) { return 0xFF123456u; });
  test::WriteDdsArgb("big.dds", 1024, 1024, [](uint32_t, uint32_t) { return 0xFF000000u; });
  std::ofstream("broken.dds") << "DDS not really";
  PicturePrefetcher prefetcher(3, 2u << 20);                     // three pictures, 2 MB: big.dds (4 MB) never fits
  prefetcher.Want({"a.dds", "b.dds", "big.dds", "broken.dds"});  // the fourth is past the limit of three
  prefetcher.WaitIdle();
  std::optional<DecodedPicture> a = prefetcher.Take("a.dds");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->info.width, 64u);
  EXPECT_EQ(a->pixels.At(5, 7), 0xFF000507u);
  EXPECT_FALSE(prefetcher.Take("a.dds").has_value()) << "handed over once";
  EXPECT_FALSE(prefetcher.Take("big.dds").has_value()) << "over the budget";
  EXPECT_FALSE(prefetcher.Take("broken.dds").has_value()) << "never wanted within the limit";
  prefetcher.Want({"broken.dds"});  // b.dds is no longer wanted: dropped
  prefetcher.WaitIdle();
  EXPECT_FALSE(prefetcher.Take("b.dds").has_value());
  EXPECT_FALSE(prefetcher.Take("broken.dds").has_value()) << "a picture that cannot be decoded";
  prefetcher.Want({"b.dds", "../b.dds"});  // names outside the folder are never read
  prefetcher.WaitIdle();
  EXPECT_EQ(prefetcher.Take("b.dds")->pixels.At(0, 0), 0xFF123456u);
  EXPECT_FALSE(prefetcher.Take("../b.dds").has_value());
}

}  // namespace
}  // namespace velmora
