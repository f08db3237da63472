// A node's puzzle inside its location: when it is made, what it owns, how its exit is taken.
#include "location/LocationFixture.h"

namespace velmora {
namespace {

using test::Coded;
using test::Hot;
using test::LocationFixture;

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
  void Load(uint32_t) override {
    ++g_log.loads;
    g_log.ambientPlayingAtLoad = g_log.audio && g_log.audio->Find("wind.wav") >= 0;
  }
  void Draw(uint32_t) override { ++g_log.draws; }
  void Update(MouseDevice&, uint32_t) override { ++g_log.updates; }
  std::optional<PuzzleExit> GetExitLink() override {
    ++g_log.exitAsks;
    if (!g_log.offerExit) return std::nullopt;
    g_log.offerExit = false;
    return g_log.exit;
  }
  bool OwnsCursor() override { return g_log.ownsCursor; }
};

// The factory type takes the mapping by value (the game moves it into the puzzle); the fake ignores it.
std::unique_ptr<Puzzle> MakeFake(uint32_t type, RenderDevice*,
                                 ScreenToPicture,  // NOLINT(performance-unnecessary-value-param)
                                 SoundSet*, GameFlags*) {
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
