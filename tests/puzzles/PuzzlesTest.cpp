#include <algorithm>

#include "TestSupport.h"
#include "platform/HeadlessPlatform.h"
#include "puzzles/CounterPuzzle.h"
#include "puzzles/DialPuzzle.h"
#include "puzzles/MemorySquarePuzzle.h"
#include "puzzles/NumberPuzzle.h"
#include "puzzles/PegPuzzle.h"

namespace velmora {
namespace {

struct PuzzleFixture : test::InputFixture {
  test::TempDir dir;
  test::ScopedCwd cwd{dir.path};
  test::ManualClock clock;
  SoundSet sounds{nullptr, &platform.audio};
  GameFlags flags;
  std::unique_ptr<PanoramaView> view;

  PuzzleFixture() {
    for (uint32_t id = 2; id <= 10; ++id) flags.Append(id, id == 7 ? 1 : 0);
    test::WriteDdsArgb("board.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF404040u; });
    const char* cursors[6] = {"c0.dds", "c1.dds", "c2.dds", "c3.dds", "c4.dds", "c5.dds"};
    for (uint32_t i = 0; i < 6; ++i) {
      test::WriteDdsArgb(cursors[i], 4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
      mouse->AddCursor(cursors[i], 0, 0, i);
    }
    view = std::make_unique<PanoramaView>(device.get(), 1024.0f, 700.0f, 0.0f, 50.0f);
    view->LoadImage("board.dds");
    view->SetPosition(512);
  }
  // Screen point showing picture point (px, py) at view 512.
  void MoveToPicture(int32_t px, int32_t py) {
    const int32_t sx = px <= 511 ? px : px - 1;
    platform.mouse.Move(sx - mouse->X(), (py - 20) - mouse->Y());
    mouse->Poll();
  }
  void Press(Puzzle& p, int32_t px, int32_t py) {
    MoveToPicture(px, py);
    p.Update(*mouse);
    platform.mouse.Press();
    mouse->Poll();
    p.Update(*mouse);
  }
  void Release(Puzzle& p) {
    platform.mouse.Release();
    mouse->Poll();
    p.Update(*mouse);
  }
  void Click(Puzzle& p, int32_t px, int32_t py) {
    Press(p, px, py);
    Release(p);
  }
  void Frame(Puzzle& p, uint32_t ms) {
    clock.Advance(ms);
    p.Draw();
  }
  int Plays(const std::string& file) const {
    int n = 0;
    for (size_t i = 0; i < platform.audio.Count(); ++i) n += platform.audio.At(i).file == file;
    return n;
  }
  uint32_t Flag(uint32_t id) const { return flags.Find(id) ? flags.Find(id)->value : 999; }
};

// Key k's hit rectangle starts here; click its middle.
void PressKey(PuzzleFixture& f, DialPuzzle& dial, int k) {
  static const int xs[4] = {319, 403, 487, 569}, ys[3] = {277, 385, 497};
  f.Click(dial, xs[k % 4] + 40, ys[k / 4] + 50);
  f.Frame(dial, 301);  // the highlight runs out; the next key may be pressed
}

TEST(DialPuzzleTest, TheRightSevenDigitsOpenTheDoor) {
  PuzzleFixture f;
  DialPuzzle dial(f.device.get(), f.view.get(), &f.sounds, &f.flags);
  ASSERT_EQ(dial.Load(), S_OK);
  EXPECT_EQ(dial.GetExitLink(), nullptr);
  for (int k : {3, 1, 4, 1, 5, 9, 2, 7}) PressKey(f, dial, k);
  PressKey(f, dial, 11);  // a digit too many: not the combination
  EXPECT_FALSE(dial.Solved());
  EXPECT_EQ(dial.Entered()[7], 7);  // a wrong enter keeps the digits
  PressKey(f, dial, 10);            // delete takes the last one
  EXPECT_EQ(dial.Entered()[7], -1);
  PressKey(f, dial, 11);
  EXPECT_TRUE(dial.Solved());
  EXPECT_EQ(f.Flag(2), 1u);
  EXPECT_EQ(f.Plays("electronicdoor.wav"), 1);
  EXPECT_EQ(f.Plays("buzzer5.wav"), 11);
  auto link = dial.GetExitLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Record()->PassNode, 3u);
  EXPECT_EQ(link->Record()->PassView, 1019u);
}

TEST(DialPuzzleTest, KeysRestForThreeHundredMillisecondsAndOverlapsGoToTheLowerKey) {
  PuzzleFixture f;
  DialPuzzle dial(f.device.get(), f.view.get(), &f.sounds, &f.flags);
  dial.Load();
  f.Click(dial, 570, 300);  // x 569..570 lies in keys 2 and 3: key 2
  EXPECT_EQ(dial.Entered()[0], 2);
  f.Frame(dial, 300);
  f.Click(dial, 420, 300);  // still highlighted at 300 ms: ignored
  EXPECT_EQ(dial.Entered()[1], -1);
  f.Frame(dial, 1);
  f.Click(dial, 420, 383);  // the gap between the rows
  EXPECT_EQ(dial.Entered()[1], -1);
  f.Click(dial, 420, 300);
  EXPECT_EQ(dial.Entered()[1], 1);
}

TEST(PegPuzzleTest, BoardLinksAndJumps) {
  PegBoard board;
  EXPECT_FALSE(board.holes[18].peg);
  for (int i = 0; i < 37; ++i) EXPECT_EQ(board.holes[static_cast<size_t>(i)].peg, i != 18) << i;
  for (int from : {5, 7, 16, 20, 29, 31}) EXPECT_GE(board.JumpOver(from, 18), 0) << from;
  EXPECT_EQ(board.JumpOver(17, 18), -1);  // a neighbour, not two away
  // Every link is mutual.
  const int opposite[6] = {DownRight, DownLeft, Left, UpLeft, UpRight, Right};
  for (const PegHole& h : board.holes)
    for (int d = 0; d < 6; ++d)
      if (h.neighbour[d] >= 0) {
        EXPECT_EQ(board.holes[static_cast<size_t>(h.neighbour[d])].neighbour[opposite[d]], h.index);
      }
  // The middle of an outer edge cannot be jumped along.
  board.holes[2].peg = false;
  EXPECT_EQ(board.JumpOver(0, 2), -1);
}

TEST(PegPuzzleTest, PickUpJumpAndPutBack) {
  PuzzleFixture f;
  PegPuzzle pegs(f.device.get(), f.view.get(), &f.sounds, &f.flags);
  ASSERT_EQ(pegs.Load(), S_OK);
  EXPECT_TRUE(pegs.OwnsCursor());
  auto centre = [&](int i) {
    return std::make_pair(pegs.Board()->holes[static_cast<size_t>(i)].x + 32,
                          pegs.Board()->holes[static_cast<size_t>(i)].y + 32);
  };
  f.MoveToPicture(500, 740);  // the bottom of the view: Backwards
  pegs.Update(*f.mouse);
  EXPECT_EQ(f.mouse->CursorId(), CursorBackwards);

  auto [x5, y5] = centre(5);
  f.Press(pegs, x5, y5);
  EXPECT_EQ(pegs.Held(), 5);
  EXPECT_EQ(f.mouse->CursorId(), CursorPeg);
  auto [x18, y18] = centre(18);
  f.MoveToPicture(x18, y18);
  pegs.Update(*f.mouse);
  EXPECT_EQ(f.mouse->CursorId(), CursorPeg);  // stays while a peg is in hand
  f.Release(pegs);
  EXPECT_TRUE(pegs.Board()->holes[18].peg);
  EXPECT_FALSE(pegs.Board()->holes[11].peg);  // the jumped peg
  EXPECT_FALSE(pegs.Board()->holes[5].peg);
  EXPECT_EQ(f.mouse->CursorId(), CursorNeutral);
  EXPECT_EQ(f.Plays("Clickfast.wav"), 2);

  auto [x0, y0] = centre(0);
  f.Press(pegs, x0, y0);
  auto [x2, y2] = centre(2);
  f.MoveToPicture(x2 + 200, y2);  // released away from every hole: still in hand
  pegs.Update(*f.mouse);
  f.Release(pegs);
  EXPECT_EQ(pegs.Held(), 0);
  f.Press(pegs, 900, 700);  // the next press puts it back
  EXPECT_EQ(pegs.Held(), -1);
  EXPECT_TRUE(pegs.Board()->holes[0].peg);
  EXPECT_EQ(pegs.GetExitLink(), nullptr);
}

TEST(NumberPuzzleTest, RowsScoreAndTheSolvedGameOpensAtStageTwo) {
  for (uint32_t stage : {2u, 1u}) {
    PuzzleFixture f;
    f.flags.Set(7, stage);
    NumberPuzzle p(f.device.get(), f.view.get(), &f.sounds, &f.flags);
    ASSERT_EQ(p.Load(), S_OK);
    NumberBoard& b = *p.Board();
    for (const NumberCell& c : b.guess[0]) EXPECT_EQ(c.value, 1);
    // Cycle row 0 to the hidden values, then submit.
    for (int j = 0; j < 4; ++j) {
      NumberCell& c = b.guess[0][static_cast<size_t>(j)];
      while (c.value != b.hidden[static_cast<size_t>(j)].value) f.Click(p, c.x + 30, c.y + 30);
    }
    f.Click(p, b.guess[1][0].x + 30, b.guess[1][0].y + 30);  // another row's cells cannot change
    EXPECT_EQ(b.guess[1][0].value, 0);
    f.Click(p, 510, 725);
    EXPECT_TRUE(p.Solved());
    EXPECT_EQ(p.CurrentRow(), 4);
    EXPECT_EQ(b.score[0].value, 4);
    EXPECT_EQ(p.GetExitLink(), nullptr);
    f.Click(p, 10, 100);  // anywhere
    auto link = p.GetExitLink();
    if (stage == 2) {
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(link->Record()->PassNode, 6u);
      EXPECT_EQ(link->Record()->PassView, 5300u);
      EXPECT_EQ(f.Flag(4), 1u);
    } else {
      EXPECT_EQ(link, nullptr);  // at another stage the next click starts a new game
      EXPECT_EQ(p.CurrentRow(), 0);
      EXPECT_EQ(f.Flag(4), 0u);
      EXPECT_EQ(f.Plays("lasersword2.wav"), 1);
    }
  }
}

TEST(NumberPuzzleTest, OnlyRightPlacesCountAndFourMissesEndTheGame) {
  PuzzleFixture f;
  NumberPuzzle p(f.device.get(), f.view.get(), &f.sounds, &f.flags);
  p.Load();
  NumberBoard& b = *p.Board();
  for (auto& h : b.hidden) h.value = 5;  // nothing at 1 can score
  b.hidden[2].value = 1;
  for (int row = 0; row < 4; ++row) f.Click(p, 510, 725);
  EXPECT_EQ(b.score[0].value, 1);
  EXPECT_EQ(p.CurrentRow(), 4);
  EXPECT_FALSE(p.Solved());
  NumberCell& c = b.guess[0][0];
  EXPECT_EQ(c.value, 1);
}

TEST(CounterPuzzleTest, AttacksFlashThenTheOlderCountersReturn) {
  PuzzleFixture f;
  CounterPuzzle p(f.device.get(), f.view.get(), &f.sounds, &f.flags);
  ASSERT_EQ(p.Load(), S_OK);
  CounterBoard& b = *p.Board();
  auto clickCell = [&](int r, int c) {
    const CounterCell& cell = b.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
    f.Click(p, cell.x + 25, cell.y + 25);  // past the overlap of the cells before it
  };
  clickCell(0, 0);
  clickCell(2, 2);  // same diagonal
  EXPECT_TRUE(p.Flashing());
  EXPECT_TRUE(b.cells[7][7].highlighted);
  EXPECT_FALSE(b.cells[0][1].highlighted);
  clickCell(5, 1);  // ignored during the flash
  EXPECT_FALSE(b.cells[5][1].counter);
  f.Frame(p, 500);
  EXPECT_TRUE(b.cells[0][0].counter);
  f.Frame(p, 1);
  EXPECT_FALSE(b.cells[0][0].counter);  // the older counter went back
  EXPECT_TRUE(b.cells[2][2].counter);
  EXPECT_EQ(p.Remaining(), 7);

  clickCell(2, 2);  // a cell that holds a counter: nothing
  EXPECT_EQ(p.Remaining(), 7);
  EXPECT_EQ(f.Plays("pop.wav"), 2);
  EXPECT_EQ(f.Plays("laserfire3.wav"), 1);
}

TEST(CounterPuzzleTest, EightWithoutAttackSolveOnlyAtStageOne) {
  for (uint32_t stage : {1u, 2u}) {
    PuzzleFixture f;
    f.flags.Set(7, stage);
    CounterPuzzle p(f.device.get(), f.view.get(), &f.sounds, &f.flags);
    p.Load();
    const int queens[8] = {0, 4, 7, 5, 2, 6, 1, 3};
    for (int r = 0; r < 8; ++r) {
      const CounterCell& cell = p.Board()->cells[static_cast<size_t>(r)][static_cast<size_t>(queens[r])];
      f.Click(p, cell.x + 25, cell.y + 25);
    }
    auto link = p.GetExitLink();
    if (stage == 1) {
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(f.Flag(5), 1u);
    } else {
      EXPECT_EQ(link, nullptr);
      EXPECT_EQ(p.Remaining(), 8);
      EXPECT_EQ(f.Plays("lasersword2.wav"), 1);
    }
  }
}

TEST(MemorySquarePuzzleTest, RepeatsTheSequenceLevelByLevel) {
  for (uint32_t stage : {3u, 2u}) {
    PuzzleFixture f;
    f.flags.Set(7, stage);
    MemorySquarePuzzle p(f.device.get(), f.view.get(), &f.sounds, &f.flags);
    ASSERT_EQ(p.Load(), S_OK);
    auto clickEntry = [&](int step) {
      const auto [r, c] = p.Board()->sequence[static_cast<size_t>(step)];
      const MemoryCell& cell = p.Board()->cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
      f.Click(p, cell.x + 50, cell.y + 50);  // past the overlap of the squares before it
      f.Frame(p, 301);                       // the press is shown, then judged
    };
    for (int level = 0; level <= 9; ++level) {
      f.Frame(p, 301);  // the pause before a level
      for (int shown = 0; shown <= level; ++shown) {
        f.Frame(p, 0);
        f.Frame(p, 2001);
      }
      ASSERT_EQ(p.Phase(), MemoryPhase::AwaitInput) << level;
      for (int step = 0; step <= level; ++step) clickEntry(step);
    }
    if (stage == 3) {
      EXPECT_EQ(p.Phase(), MemoryPhase::Finished);
      EXPECT_EQ(f.Flag(6), 1u);
      EXPECT_NE(p.GetExitLink(), nullptr);
    } else {
      EXPECT_EQ(p.Phase(), MemoryPhase::Pause);  // started again instead
      EXPECT_EQ(f.Flag(6), 0u);
      EXPECT_EQ(p.GetExitLink(), nullptr);
    }
  }
}

TEST(MemorySquarePuzzleTest, WrongSquareRestartsAndEarlyClicksAreIgnored) {
  PuzzleFixture f;
  MemorySquarePuzzle p(f.device.get(), f.view.get(), &f.sounds, &f.flags);
  p.Load();
  f.Frame(p, 0);
  EXPECT_EQ(p.Phase(), MemoryPhase::Showing);
  f.Click(p, 300, 200);  // while shown: ignored
  EXPECT_EQ(p.Phase(), MemoryPhase::Showing);
  f.Frame(p, 2001);
  ASSERT_EQ(p.Phase(), MemoryPhase::AwaitInput);
  const auto [r, c] = p.Board()->sequence[0];
  const int wrongRow = (r + 2) % 4;
  const MemoryCell& wrong = p.Board()->cells[static_cast<size_t>(wrongRow)][static_cast<size_t>(c)];
  f.Click(p, wrong.x + 60, wrong.y + 60);
  EXPECT_EQ(p.Phase(), MemoryPhase::PressShown);
  f.Frame(p, 301);
  EXPECT_EQ(p.Phase(), MemoryPhase::Pause);
  EXPECT_EQ(p.Level(), 0);
  EXPECT_EQ(f.Plays("lasersword2.wav"), 1);
  f.Frame(p, 1);  // the pause ends at once
  f.Frame(p, 0);
  EXPECT_EQ(p.Phase(), MemoryPhase::Showing);
}

}  // namespace
}  // namespace velmora
