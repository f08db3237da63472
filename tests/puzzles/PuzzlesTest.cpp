/*
 * Plays the five puzzles the way a player would, with a fake mouse and a clock the test advances
 * by hand, and checks the board, the flags, the sounds played and the pixels drawn. One fixture
 * supplies the flags, the sounds and a panorama view whose mapping turns screen points into the
 * picture points that puzzles hit-test. Input reaches a puzzle through Update, while timed changes
 * such as highlights, flashes and shown squares run out in Draw, so a test must draw a frame after
 * advancing the clock before it expects them gone. Piece pictures are solid colours, so a single
 * pixel tells which piece was drawn there. Flag 7 holds a stage number that decides whether
 * solving three of the puzzles opens an exit or starts them again.
 */
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

#include "TestSupport.h"
#include "doubles/HeadlessPlatform.h"
#include "panorama/PanoramaView.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/CounterPuzzle.h"
#include "puzzles/DialPuzzle.h"
#include "puzzles/MemorySquarePuzzle.h"
#include "puzzles/NumberPuzzle.h"
#include "puzzles/PegPuzzle.h"
#include "ui/SaveLoadScreen.h"
#include "ui/Screens.h"

namespace velmora {
namespace {

// Member order matters here: cwd is built after dir, so the relative file names used below land in
// the temporary directory, and it is destroyed before dir. The puzzles take pointers to sounds and
// flags and a mapping that points at view, so a test must declare its puzzle after the fixture.
struct PuzzleFixture : test::InputFixture {
  test::TempDir dir;
  test::ScopedCwd cwd{dir.path};
  test::ManualClock clock;
  SoundSet sounds{&platform.audio};
  GameFlags flags;
  std::unique_ptr<PanoramaView> view;

  PuzzleFixture() {
    // Flag 7, the stage, starts at 1 and the others at 0. That suits the counter puzzle, which
    // opens at stage 1; tests of the number puzzle (stage 2) or the memory squares (stage 3) set
    // it themselves before making the puzzle.
    for (uint32_t id = 2; id <= 10; ++id) flags.Append(id, id == 7 ? 1 : 0);
    test::WriteDdsArgb("board.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF404040u; });
    const char* cursors[6] = {"c0.dds", "c1.dds", "c2.dds", "c3.dds", "c4.dds", "c5.dds"};
    for (uint32_t i = 0; i < 6; ++i) {
      test::WriteDdsArgb(cursors[i], 4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
      mouse->AddCursor(cursors[i], 0, 0, i);
    }
    view = std::make_unique<PanoramaView>(device.get(), 1024.0f, 700.0f, 0.0f, 50.0f);
    EXPECT_TRUE(view->LoadImage("board.dds"));
    // With position 512 the left screen edge shows picture column 0, so the window covers one
    // unbroken stretch of the 2048 columns and no test has to allow for the wrap seam.
    view->SetPosition(512);
  }
  // The view's mapping, as the location hands it to a puzzle.
  ScreenToPicture ToPicture() const {
    // Captures the bare view pointer, not its position, so the mapping follows later position
    // changes but is valid only while the fixture lives.
    return [v = view.get()](int32_t x, int32_t y) {
      PicturePoint p;
      v->ScreenToImage(x, y, p.x, p.y);
      return p;
    };
  }
  // Screen point showing picture point (px, py) at view 512.
  void MoveToPicture(int32_t px, int32_t py) {
    // Inverts the view's mapping, in which screen x 0 to 511 names the same column, 512 names
    // column 512, and x beyond that names x + 1. So column 300 is at x 300 and column 615 at x
    // 614. Columns 512 and 513 come out one too low (x 511 and 512 name 511 and 512), so keep test
    // points off them when the exact column matters.
    const int32_t sx = px <= 511 ? px : px - 1;
    // The fake mouse takes a relative movement, hence the subtraction of the present pointer
    // position. Picture row 70 is the first one on view, at screen y 50, which gives the 20 rows
    // taken off. Without the Poll that follows, the device would still report the old place.
    platform.mouse.Move(sx - mouse->X(), (py - 20) - mouse->Y());
    mouse->Poll();
  }
  // Updates once with the pointer in place before the button goes down, so the puzzle sees the
  // movement and the press as separate steps. The button stays down afterwards, which lets a test
  // drag before calling Release.
  void Press(Puzzle& p, int32_t px, int32_t py) {
    MoveToPicture(px, py);
    p.Update(*mouse, timeGetTime());
    platform.mouse.Press();
    mouse->Poll();
    p.Update(*mouse, timeGetTime());
  }
  // Releases wherever the pointer now is, so a peg can be dropped on another hole by moving
  // between Press and Release.
  void Release(Puzzle& p) {
    platform.mouse.Release();
    mouse->Poll();
    p.Update(*mouse, timeGetTime());
  }
  void Click(Puzzle& p, int32_t px, int32_t py) {
    Press(p, px, py);
    Release(p);
  }
  // Advances the clock first, so the puzzle draws at the new time and anything that has outlived
  // its span ends in this very frame. It calls no Update, and it does not clear the screen: pixel
  // tests clear it themselves beforehand.
  void Frame(Puzzle& p, uint32_t ms) {
    clock.Advance(ms);
    p.Draw(timeGetTime());
  }
  // Counts the sounds the fake audio has recorded since the fixture was made, not since the last
  // call, so expected numbers are running totals for the whole test.
  int Plays(const std::string& file) const {
    int n = 0;
    for (size_t i = 0; i < platform.audio.Count(); ++i) n += platform.audio.At(i).file == file;
    return n;
  }
  // A flag that does not exist reads as 999, which matches neither of the values 0 and 1 the tests
  // expect, so a lost flag cannot pass for one that is unset.
  uint32_t Flag(uint32_t id) const { return flags.Find(id) ? flags.Find(id)->value : 999; }
  // Moves the pointer to a screen point and lets the puzzle see it.
  void MoveToScreen(Puzzle& p, int32_t sx, int32_t sy) {
    // Skips the picture mapping, for rules stated in screen coordinates such as the peg puzzle's
    // cursor bands.
    platform.mouse.Move(sx - mouse->X(), sy - mouse->Y());
    mouse->Poll();
    p.Update(*mouse, timeGetTime());
  }
};

// Every piece a solid, opaque colour of its own, so a pixel names the picture drawn there.
constexpr uint32_t kBackground = 0xFF123456u;
// The digit, value and score colours have separate bases (0x10, 0x30 and 0x40 in the red byte), so
// a 3 drawn from the wrong set of pictures fails the comparison just as a wrong number does.
uint32_t DigitColour(int d) { return 0xFF100000u + static_cast<uint32_t>(d); }
uint32_t ValueColour(int v) { return 0xFF300000u + static_cast<uint32_t>(v); }
uint32_t ScoreColour(int s) { return 0xFF400000u + static_cast<uint32_t>(s); }
constexpr uint32_t kDialHighlight = 0xFFFFFF00u, kPeg = 0xFF00FF00u, kCounter = 0xFFAA0000u,
                   kCounterHighlight = 0xFF00AA00u, kLitSquare = 0xFF0000AAu;

// The default of 4 pixels is far smaller than the spacing of the pieces, so neighbours do not
// cover one another's corners and the pixel just left of a piece stays background.
void Paint(const std::string& file, uint32_t colour, uint32_t size = 4) {
  test::WriteDdsArgb(file, size, size, [colour](uint32_t, uint32_t) { return colour; });
}
// Writes into the fixture's working directory, so it needs a live fixture, and the tests call it
// before they make the puzzle. Tests that check only rules and not pixels do without it.
void PaintPieces() {
  char name[32];
  for (int d = 0; d <= 9; ++d) {
    std::snprintf(name, sizeof name, "dial_number_%02d.dds", d);
    Paint(name, DigitColour(d));
  }
  Paint("dial_highlight.dds", kDialHighlight);
  Paint("peg.dds", kPeg);
  // Value 0 has a picture name of its own outside the numbered series. It is what number cells
  // show before their row is reached and what covers the hidden row until the game ends.
  Paint("0q.dds", ValueColour(0));
  for (int v = 1; v <= 5; ++v) {
    std::snprintf(name, sizeof name, "%02d.dds", v);
    Paint(name, ValueColour(v));
  }
  for (int s = 0; s <= 4; ++s) {
    std::snprintf(name, sizeof name, "Number_%02d.dds", s);
    Paint(name, ScoreColour(s));
  }
  Paint("counter.dds", kCounter);
  Paint("highlight.dds", kCounterHighlight, 8);  // larger than a counter: both show on a flashing cell
  Paint("MemorySquare.dds", kLitSquare);
}

// Key k's hit rectangle starts here; click its middle.
void PressKey(PuzzleFixture& f, DialPuzzle& dial, int k) {
  // Keys are numbered row by row, four to a row: key 5 is column 1 of row 1, key 11 column 3 of
  // row 2. Keys 0 to 9 type their digit, 10 deletes and 11 enters, so k must stay within 0 to 11.
  f.Click(dial, layout::kDialKeyX[k % 4] + 40, layout::kDialKeyY[k / 4] + 50);
  f.Frame(dial, 301);  // the highlight runs out; the next key may be pressed
}

// Enters eight digits, is refused, deletes one and succeeds with the remaining seven. This shows
// that a refusal does not clear the entry, that -1 marks an empty place, and that solving sets
// flag 2.
TEST(DialPuzzleTest, TheRightSevenDigitsOpenTheDoor) {
  PuzzleFixture f;
  DialPuzzle dial(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  dial.Load(timeGetTime());
  EXPECT_EQ(dial.GetExitLink(), std::nullopt);
  for (int k : {3, 1, 4, 1, 5, 9, 2, 7}) PressKey(f, dial, k);
  PressKey(f, dial, 11);  // a digit too many: not the combination
  EXPECT_FALSE(dial.Solved());
  EXPECT_EQ(dial.Entered()[7], 7);          // a wrong enter keeps the digits
  EXPECT_EQ(f.Plays("lockeddoor.wav"), 1);  // and answers with the bolt
  PressKey(f, dial, 10);                    // delete takes the last one
  EXPECT_EQ(dial.Entered()[7], -1);
  PressKey(f, dial, 11);
  EXPECT_TRUE(dial.Solved());
  EXPECT_EQ(f.Flag(2), 1u);
  EXPECT_EQ(f.Plays("electronicdoor.wav"), 1);
  EXPECT_EQ(f.Plays("lockeddoor.wav"), 1);
  // The buzzer sounds for every accepted key, not just digits: eight digits, enter, delete and
  // enter again make eleven.
  EXPECT_EQ(f.Plays("buzzer5.wav"), 11);
  EXPECT_EQ(dial.GetExitLink(), (PuzzleExit{3, 1019}));
}

// Pins the limits of the rest after a key: at exactly 300 ms a press is still dropped, at 301 ms
// it counts. Where two keys share columns the lower number wins.
TEST(DialPuzzleTest, KeysRestForThreeHundredMillisecondsAndOverlapsGoToTheLowerKey) {
  PuzzleFixture f;
  DialPuzzle dial(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  dial.Load(timeGetTime());
  f.Click(dial, 570, 300);  // x 569..570 lies in keys 2 and 3: key 2
  EXPECT_EQ(dial.Entered()[0], 2);
  f.Frame(dial, 300);
  f.Click(dial, 420, 300);  // still highlighted at 300 ms: ignored
  EXPECT_EQ(dial.Entered()[1], -1);
  f.Frame(dial, 1);
  // A click that hits no key must not start a new rest, because the click after it follows with no
  // time passing and is expected to enter its digit.
  f.Click(dial, 420, 383);  // the gap between the rows
  EXPECT_EQ(dial.Entered()[1], -1);
  f.Click(dial, 420, 300);
  EXPECT_EQ(dial.Entered()[1], 1);
}

// Checks the board by itself, without a device or mouse. It has 37 holes, numbered 0 to 36, with
// hole 18 empty at the start. JumpOver gives the hole that would be jumped, or -1 when the move is
// not allowed.
TEST(PegPuzzleTest, BoardLinksAndJumps) {
  PegBoard board;
  EXPECT_FALSE(board.holes[18].peg);
  for (int i = 0; i < 37; ++i) EXPECT_EQ(board.holes[static_cast<size_t>(i)].peg, i != 18) << i;
  for (int from : {5, 7, 16, 20, 29, 31}) EXPECT_GE(board.JumpOver(from, 18), 0) << from;
  EXPECT_EQ(board.JumpOver(17, 18), -1);  // a neighbour, not two away
  // Every link is mutual.
  const Direction opposite[6] = {Direction::DownRight, Direction::DownLeft, Direction::Left,
                                 Direction::UpLeft,    Direction::UpRight,  Direction::Right};
  // The opposite table follows the order of the neighbour array, so direction 0 is up-left and its
  // way back is down-right. Jumps are worked out from these links, so a link that held one way
  // only would allow a move in one direction but not its reverse. A negative entry means there is
  // no hole on that side.
  for (const PegHole& h : board.holes)
    for (int d = 0; d < 6; ++d)
      if (h.neighbour[d] >= 0) {
        EXPECT_EQ(board.holes[static_cast<size_t>(h.neighbour[d])].Neighbour(opposite[d]), h.index);
      }
  // The middle of an outer edge cannot be jumped along.
  board.holes[2].peg = false;
  // Hole 2 was emptied on the line before, so an occupied landing hole cannot be the reason for
  // the -1 expected here.
  EXPECT_EQ(board.JumpOver(0, 2), -1);
}

// Follows a peg through a whole jump, then through a drop that misses. A release over no hole
// keeps the peg in hand, and it is the next press that returns it to the hole it came from.
TEST(PegPuzzleTest, PickUpJumpAndPutBack) {
  PuzzleFixture f;
  PegPuzzle pegs(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  pegs.Load(timeGetTime());
  EXPECT_TRUE(pegs.OwnsCursor());
  auto centre = [&](int i) {
    // Holes store their top left corner; 32 pixels in from it both ways lies inside the hit area.
    return std::make_pair(pegs.Board()->holes[static_cast<size_t>(i)].x + 32,
                          pegs.Board()->holes[static_cast<size_t>(i)].y + 32);
  };
  // Picture row 740 is screen y 720, inside the bottom band that begins at 690.
  f.MoveToPicture(500, 740);  // the bottom of the view: Backwards
  pegs.Update(*f.mouse, timeGetTime());
  EXPECT_EQ(f.mouse->CursorId(), CursorBackwards);

  auto [x5, y5] = centre(5);
  f.Press(pegs, x5, y5);
  EXPECT_EQ(pegs.Held(), 5);
  EXPECT_EQ(f.mouse->CursorId(), CursorPeg);
  auto [x18, y18] = centre(18);
  f.MoveToPicture(x18, y18);
  pegs.Update(*f.mouse, timeGetTime());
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
  pegs.Update(*f.mouse, timeGetTime());
  f.Release(pegs);
  EXPECT_EQ(pegs.Held(), 0);
  f.Press(pegs, 900, 700);  // the next press puts it back
  EXPECT_EQ(pegs.Held(), -1);
  EXPECT_TRUE(pegs.Board()->holes[0].peg);
  EXPECT_EQ(pegs.GetExitLink(), std::nullopt);
}

// Runs the same winning game at the stage that opens the exit and at one that does not. Winning
// alone changes neither the link nor flag 4: both wait for the next click, which either leaves or
// starts a new game.
TEST(NumberPuzzleTest, RowsScoreAndTheSolvedGameOpensAtStageTwo) {
  for (uint32_t stage : {2u, 1u}) {
    PuzzleFixture f;
    f.flags.Set(7, stage);
    NumberPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
    p.Load(timeGetTime());
    NumberBoard& b = *p.Board();
    for (const NumberCell& c : b.guess[0]) EXPECT_EQ(c.value, 1);
    // Cycle row 0 to the hidden values, then submit.
    for (int j = 0; j < 4; ++j) {
      // A click raises the cell by one and takes 5 back to 1, so four clicks at most reach the
      // hidden value. The loop ends only because hidden values lie in 1 to 5.
      NumberCell& c = b.guess[0][static_cast<size_t>(j)];
      while (c.value != b.hidden[static_cast<size_t>(j)].value) f.Click(p, c.x + 30, c.y + 30);
    }
    f.Click(p, b.guess[1][0].x + 30, b.guess[1][0].y + 30);  // another row's cells cannot change
    EXPECT_EQ(b.guess[1][0].value, 0);
    f.Click(p, 510, 725);
    EXPECT_TRUE(p.Solved());
    // Rows are numbered 0 to 3, so 4 means that the game is over. A win on the first row jumps
    // straight there.
    EXPECT_EQ(p.CurrentRow(), 4);
    EXPECT_EQ(b.score[0].value, 4);
    EXPECT_EQ(p.GetExitLink(), std::nullopt);
    f.Click(p, 10, 100);  // anywhere
    auto link = p.GetExitLink();
    if (stage == 2) {
      EXPECT_EQ(link, (PuzzleExit{6, 5300}));
      EXPECT_EQ(f.Flag(4), 1u);
    } else {
      EXPECT_EQ(link, std::nullopt);  // at another stage the next click starts a new game
      EXPECT_EQ(p.CurrentRow(), 0);
      EXPECT_EQ(f.Flag(4), 0u);
      EXPECT_EQ(f.Plays("lasersword2.wav"), 1);
    }
  }
}

// The untouched guesses 1, 1, 1, 1 are submitted against 5, 5, 1, 5, so only the third place
// scores. A row starts with ones when its turn comes, so four submits in a row without changing a
// cell make four misses.
TEST(NumberPuzzleTest, OnlyRightPlacesCountAndFourMissesEndTheGame) {
  PuzzleFixture f;
  NumberPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  p.Load(timeGetTime());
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

// Eight counters, none attacking another.
void PlaceEightWithoutAttack(PuzzleFixture& f, CounterPuzzle& p) {
  // Entry r is the column for row r. The columns all differ, and so do the sums r + c (0, 5, 9, 8,
  // 6, 11, 7, 10) and the differences r - c, so no two counters share a row, column or diagonal.
  // Any change to the list has to keep this, or a flash would swallow the clicks that follow.
  const int queens[8] = {0, 4, 7, 5, 2, 6, 1, 3};
  for (int r = 0; r < 8; ++r) {
    const CounterCell& cell = p.Board()->cells[static_cast<size_t>(r)][static_cast<size_t>(queens[r])];
    f.Click(p, cell.x + 25, cell.y + 25);  // past the overlap of the cells before it
  }
}

// A flash covers the whole attacked line, even cell (7, 7) far beyond both counters. Until it ends
// the board takes no clicks; at 500 ms it is still on, and at 501 ms the older counter is gone and
// the new one stays.
TEST(CounterPuzzleTest, AttacksFlashThenTheOlderCountersReturn) {
  PuzzleFixture f;
  CounterPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  p.Load(timeGetTime());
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
  // Two counters were really placed. The click during the flash and the one on an occupied cell
  // made no sound.
  EXPECT_EQ(f.Plays("pop.wav"), 2);
  EXPECT_EQ(f.Plays("laserfire3.wav"), 1);
}

// Unlike the number puzzle, the eighth counter settles the game at once, with no further click. At
// another stage the board is cleared, all eight counters come back and no link is given.
TEST(CounterPuzzleTest, EightWithoutAttackSolveOnlyAtStageOne) {
  for (uint32_t stage : {1u, 2u}) {
    PuzzleFixture f;
    f.flags.Set(7, stage);
    CounterPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
    p.Load(timeGetTime());
    PlaceEightWithoutAttack(f, p);
    auto link = p.GetExitLink();
    if (stage == 1) {
      EXPECT_EQ(link, (PuzzleExit{6, 5300}));
      EXPECT_EQ(f.Flag(5), 1u);
    } else {
      EXPECT_EQ(link, std::nullopt);
      EXPECT_EQ(p.Remaining(), 8);
      EXPECT_EQ(f.Plays("lasersword2.wav"), 1);
    }
  }
}

TEST(MemorySquarePuzzleTest, RepeatsTheSequenceLevelByLevel) {
  for (uint32_t stage : {3u, 2u}) {
    PuzzleFixture f;
    f.flags.Set(7, stage);
    MemorySquarePuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
    p.Load(timeGetTime());
    auto clickEntry = [&](int step) {
      // The sequence is read from the board and not fixed, so the test works for whichever squares
      // the puzzle chose. The frame after the click is needed because a press is judged only once
      // it has been shown, and the next press has to wait for that.
      const auto [r, c] = p.Board()->sequence[static_cast<size_t>(step)];
      const MemoryCell& cell = p.Board()->cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
      f.Click(p, cell.x + 50, cell.y + 50);  // past the overlap of the squares before it
      f.Frame(p, 301);                       // the press is shown, then judged
    };
    // Level n shows n + 1 squares and wants them all repeated, so the ten levels grow from one
    // square to ten.
    for (int level = 0; level <= 9; ++level) {
      f.Frame(p, 301);  // the pause before a level
      for (int shown = 0; shown <= level; ++shown) {
        // The frame with no time added lights the next square if it is not lit yet, and so starts
        // its span. The following frame outlasts the 2000 ms it is shown. One long frame would not
        // do for both, since a square's time counts from the frame that lit it.
        f.Frame(p, 0);
        f.Frame(p, 2001);
      }
      ASSERT_EQ(p.Phase(), MemoryPhase::AwaitInput) << level;
      for (int step = 0; step <= level; ++step) clickEntry(step);
    }
    if (stage == 3) {
      EXPECT_EQ(p.Phase(), MemoryPhase::Finished);
      EXPECT_EQ(f.Flag(6), 1u);
      EXPECT_EQ(p.GetExitLink(), (PuzzleExit{6, 5300}));
    } else {
      // Completing all ten levels at another stage goes back to the pause before a new game,
      // leaving flag 6 and the link alone.
      EXPECT_EQ(p.Phase(), MemoryPhase::Pause);  // started again instead
      EXPECT_EQ(f.Flag(6), 0u);
      EXPECT_EQ(p.GetExitLink(), std::nullopt);
    }
  }
}

// Clicks while a square is being shown change nothing. A wrong square is lit like a right one
// first, and only when that ends does the puzzle sound the failure and return to level 0.
TEST(MemorySquarePuzzleTest, WrongSquareRestartsAndEarlyClicksAreIgnored) {
  PuzzleFixture f;
  MemorySquarePuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  p.Load(timeGetTime());
  f.Frame(p, 0);
  EXPECT_EQ(p.Phase(), MemoryPhase::Showing);
  f.Click(p, 300, 200);  // while shown: ignored
  EXPECT_EQ(p.Phase(), MemoryPhase::Showing);
  f.Frame(p, 2001);
  ASSERT_EQ(p.Phase(), MemoryPhase::AwaitInput);
  const auto [r, c] = p.Board()->sequence[0];
  // Goes two rows away, wrapping round (row 3 gives row 1), so the square clicked is never the
  // right one nor directly next to it, where overlapping squares could give the click to the right
  // one.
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

// Drives a screen through the same steps as a puzzle; remembers that it finished (its result is handed over once).
class ScreenDriver : public Puzzle {
 public:
  explicit ScreenDriver(std::unique_ptr<Screen> screen) : screen_(std::move(screen)) {}
  void Load(uint32_t) override { screen_->Load(); }
  void Draw(uint32_t) override { screen_->Draw(); }
  void Update(MouseDevice& mouse, uint32_t) override { screen_->Update(mouse); }
  std::optional<PuzzleExit> GetExitLink() override {
    // Uses |= because the screen reports its result once: a later poll that finds none must not
    // wipe out the fact that it finished. No exit is passed on, so callers read the finished
    // member instead.
    finished |= screen_->GetExitLink().has_value();
    return std::nullopt;
  }
  bool OwnsCursor() override { return false; }
  bool finished = false;

 private:
  std::unique_ptr<Screen> screen_;
};

// Every puzzle and screen acts on a new press only: not on a press that began before it existed, not while the
// button stays down, not on release (the peg puzzle's release is its drop, and drops nothing without a peg).
TEST(PuzzlePressTest, OnlyANewPressActs) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Puzzle>(PuzzleFixture&)> make;
    std::function<void(PuzzleFixture&, Puzzle&)> ready;  // brings the puzzle to where a press acts
    int32_t px, py;                                      // picture point of the press that acts
    std::function<int(PuzzleFixture&, Puzzle&)> acted;   // how many times it acted
  };
  // Keeps only the pointer to the file name, which is fine for string literals since they last as
  // long as the program.
  auto plays = [](const char* file) { return [file](PuzzleFixture& f, Puzzle&) { return f.Plays(file); }; };
  auto nothing = [](PuzzleFixture&, Puzzle&) {};
  // Polls the link first, as that is what updates finished. The cast is unchecked, so this may be
  // used only in cases whose make returns a ScreenDriver.
  auto linkOffered = [](PuzzleFixture&, Puzzle& p) {
    auto& screen = static_cast<ScreenDriver&>(p);
    screen.GetExitLink();
    return screen.finished ? 1 : 0;
  };
  const Case cases[] = {
      {"dial",
       [](PuzzleFixture& f) {
         return std::make_unique<DialPuzzle>(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
       },
       nothing, 440, 320, plays("buzzer5.wav")},
      {"pegs",
       [](PuzzleFixture& f) { return std::make_unique<PegPuzzle>(f.device.get(), f.ToPicture(), &f.sounds, &f.flags); },
       nothing, 583 + 32, 190 + 32,
       [](PuzzleFixture&, Puzzle& p) { return static_cast<PegPuzzle&>(p).Held() == 7 ? 1 : 0; }},
      {"numbers",
       [](PuzzleFixture& f) {
         return std::make_unique<NumberPuzzle>(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
       },
       nothing, 301 + 30, 320 + 30, plays("emptychamber.wav")},
      {"counters",
       [](PuzzleFixture& f) {
         return std::make_unique<CounterPuzzle>(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
       },
       nothing, 449 + 30, 354 + 30, plays("pop.wav")},
      {"squares",
       [](PuzzleFixture& f) {
         return std::make_unique<MemorySquarePuzzle>(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
       },
       [](PuzzleFixture& f, Puzzle& p) {
         // Fixes the first square to row 1, column 1, so the picture point given for this case is
         // the right answer. The two frames then carry the puzzle past showing it, since earlier
         // presses are ignored.
         static_cast<MemorySquarePuzzle&>(p).Board()->sequence[0] = {1, 1};
         f.Frame(p, 0);
         f.Frame(p, 2001);
       },
       392 + 60, 285 + 60, [](PuzzleFixture& f, Puzzle&) { return f.Plays("splat.wav") - 1; }},  // one lit while shown
      {"save screen",
       [](PuzzleFixture& f) {
         return std::make_unique<ScreenDriver>(
             std::make_unique<SaveLoadScreen>(f.device.get(), SaveLoadScreen::kSaveMode));
       },
       nothing, 500, 420, linkOffered},
      {"about screen",
       [](PuzzleFixture& f) {
         return std::make_unique<ScreenDriver>(CreateScreen(ScreenKind::About, f.device.get(), nullptr));
       },
       nothing, 500, 420, linkOffered},
  };
  // The order of steps is the test: the button goes down before the puzzle exists, is dragged held
  // over the point that acts, and is released there, all without effect. Only the next press acts,
  // and keeping it down adds nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleFixture f;
    f.platform.mouse.Press();  // the press that opened the screen or entered the node
    f.mouse->Poll();
    std::unique_ptr<Puzzle> p = c.make(f);
    ASSERT_NE(p, nullptr);
    p->Load(timeGetTime());
    c.ready(f, *p);
    const int before = c.acted(f, *p);
    EXPECT_EQ(before, 0);
    f.MoveToPicture(c.px, c.py);  // held across the point that acts
    p->Update(*f.mouse, timeGetTime());
    EXPECT_EQ(c.acted(f, *p), 0);
    f.Release(*p);
    EXPECT_EQ(c.acted(f, *p), 0);
    f.platform.mouse.Press();
    f.mouse->Poll();
    p->Update(*f.mouse, timeGetTime());
    EXPECT_EQ(c.acted(f, *p), 1);
    // The press is held beyond the 300 ms rest of the dial and of a lit square. Without this wait,
    // a puzzle that wrongly repeated a held press could be hidden by its own highlight.
    f.clock.Advance(301);  // past any highlight that would hide a second action
    p->Draw(timeGetTime());
    f.mouse->Poll();  // still down
    p->Update(*f.mouse, timeGetTime());
    EXPECT_EQ(c.acted(f, *p), 1);
  }
}

// The entry holds ten digits, drawn 27 pixels apart from x 320: the third starts at 374 and the
// tenth at 563. An eleventh is dropped, though its key still lights up.
TEST(PuzzlePiecesTest, DialDrawsEnteredDigitsInARowAndTheKeyHighlightForThreeHundredMilliseconds) {
  PuzzleFixture f;
  PaintPieces();
  DialPuzzle dial(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  dial.Load(timeGetTime());
  const int typed[11] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 8};  // the eleventh is dropped
  for (int d : typed) PressKey(f, dial, d);
  f.device->Clear(kBackground);
  dial.Draw(timeGetTime());
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(f.Pixel(320 + 27 * i, 180), DigitColour(typed[i])) << i;
    // The pixel just left of a digit must be background, which pins its left edge exactly and not
    // merely somewhere near.
    EXPECT_EQ(f.Pixel(319 + 27 * i, 180), kBackground) << i;
  }
  EXPECT_EQ(f.Pixel(320 + 270, 180), kBackground);
  EXPECT_EQ(f.Pixel(403, 277), kBackground);  // no key highlighted

  f.Click(dial, 403 + 40, 385 + 50);  // key 5, dropped: only the highlight and the buzzer
  f.device->Clear(kBackground);
  f.Frame(dial, 300);
  EXPECT_EQ(f.Pixel(403, 385), kDialHighlight);
  EXPECT_EQ(f.Pixel(402, 385), kBackground);
  f.device->Clear(kBackground);
  f.Frame(dial, 1);
  EXPECT_EQ(f.Pixel(403, 385), kBackground);
  // Drawing must leave alpha blending switched off, or whatever is drawn next would be blended as
  // well.
  EXPECT_EQ(f.device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
}

// Pixels are read with a hole's coordinates taken as screen coordinates, while presses treat the
// same numbers as picture coordinates, which appear 20 rows higher on the screen. Keep the two
// apart when adding cases.
TEST(PuzzlePiecesTest, PegsAreDrawnOnTheirHolesAndNotWhileInHand) {
  PuzzleFixture f;
  PaintPieces();
  PegPuzzle pegs(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  pegs.Load(timeGetTime());
  const PegHole& five = pegs.Board()->holes[5];
  f.Press(pegs, five.x + 32, five.y + 32);
  f.device->Clear(kBackground);
  pegs.Draw(timeGetTime());
  for (const PegHole& h : pegs.Board()->holes) {
    const uint32_t x = static_cast<uint32_t>(h.x), y = static_cast<uint32_t>(h.y);
    EXPECT_EQ(f.Pixel(x, y), h.index == 18 || h.index == 5 ? kBackground : kPeg) << h.index;
  }
  EXPECT_EQ(f.Pixel(470, 383), kBackground);  // the centre starts empty
}

// With no peg in hand the cursor is neutral for x 101 to 894 above y 690, and turns to Backwards
// at x 100 and below, x 895 and above, and y 690 and below on the screen. The cases sit on both
// sides of these limits.
TEST(PuzzlePiecesTest, PegCursorBandsAtTheirEdges) {
  PuzzleFixture f;
  PegPuzzle pegs(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  pegs.Load(timeGetTime());
  struct Case {
    int32_t x, y;
    uint32_t cursor;
  } cases[] = {{500, 689, CursorNeutral},   {500, 690, CursorBackwards}, {101, 300, CursorNeutral},
               {100, 300, CursorBackwards}, {894, 300, CursorNeutral},   {895, 300, CursorBackwards},
               {894, 689, CursorNeutral}};
  for (const Case& c : cases) {
    f.MoveToScreen(pegs, c.x, c.y);
    EXPECT_EQ(f.mouse->CursorId(), c.cursor) << c.x << "," << c.y;
  }
}

// Plays four losing rows against the hidden 1, 2, 3, 4 and checks the whole board's drawing after
// each submit. A value in the wrong place earns nothing: 1, 3, 2, 4 scores 2, for its first and
// last places only.
TEST(PuzzlePiecesTest, NumbersScoreOnlyRightPlacesAndRevealTheHiddenValuesAtTheEnd) {
  PuzzleFixture f;
  PaintPieces();
  NumberPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  p.Load(timeGetTime());
  NumberBoard& b = *p.Board();
  const int hidden[4] = {1, 2, 3, 4};
  for (int j = 0; j < 4; ++j) b.hidden[static_cast<size_t>(j)].value = hidden[j];
  struct Row {
    int guess[4];
    int score;
  } rows[] = {{{1, 1, 1, 1}, 1},   // one in place
              {{2, 3, 4, 1}, 0},   // all four values, none in place
              {{1, 3, 2, 4}, 2},   // two in place, two swapped
              {{5, 5, 5, 4}, 1}};  // a cell cycled past 5 back to 1 and on
  auto drawn = [&](const NumberCell& c) { return f.Pixel(static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y)); };
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 4; ++j) {
      const NumberCell& c = b.guess[static_cast<size_t>(r)][static_cast<size_t>(j)];
      // A cell starts at 1, so value v takes v - 1 clicks. The last row's first three cells get
      // nine: four reach 5, and five more go once round the cycle back to 5.
      const int clicks = r == 3 && j < 3 ? 4 + 5 : rows[r].guess[j] - 1;
      for (int k = 0; k < clicks; ++k) f.Click(p, c.x + 30, c.y + 30);
      EXPECT_EQ(c.value, rows[r].guess[j]) << r << "," << j;
    }
    f.Click(p, 483, 705);  // the submit button's corner
    EXPECT_EQ(b.score[static_cast<size_t>(r)].value, rows[r].score) << r;
    f.device->Clear(kBackground);
    p.Draw(timeGetTime());
    for (int k = 0; k < 4; ++k) {
      const NumberCell& score = b.score[static_cast<size_t>(k)];
      EXPECT_EQ(drawn(score), k <= r ? ScoreColour(rows[k].score) : kBackground) << r << "," << k;
      for (int j = 0; j < 4; ++j) {
        // Submitted rows keep their guesses, the row whose turn has come shows ones, and rows
        // further down still show 0. After the second submit, for example, rows 0 and 1 show
        // guesses, row 2 ones and row 3 zeros.
        const int value = k <= r ? rows[k].guess[j] : k == r + 1 ? 1 : 0;
        EXPECT_EQ(drawn(b.guess[static_cast<size_t>(k)][static_cast<size_t>(j)]), ValueColour(value));
      }
    }
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(drawn(b.hidden[static_cast<size_t>(j)]), ValueColour(r == 3 ? hidden[j] : 0)) << r << "," << j;
  }
  EXPECT_FALSE(p.Solved());
  f.Click(p, 539, 745);  // the game is over: any press starts again
  EXPECT_EQ(p.CurrentRow(), 0);
  EXPECT_EQ(f.Plays("lasersword2.wav"), 1);
}

// A line flashes only if it holds both the new counter and an older one, so the diagonals through
// the new counter stay dark when the attack is along a row. One new counter can light two lines at
// once. The counters placed beforehand must not attack one another, or they would start a flash
// themselves.
TEST(PuzzlePiecesTest, CountersAttackAlongEachLineAndFlashItWhole) {
  struct Case {
    const char* line;
    std::vector<std::pair<int, int>> before;  // placed first, attacking nothing
    std::pair<int, int> placed;
    std::function<bool(int, int)> flashes;  // the lines of the new counter that hold an older one
  } cases[] = {
      {"row", {{3, 3}}, {3, 6}, [](int r, int) { return r == 3; }},
      {"column", {{3, 3}}, {6, 3}, [](int, int c) { return c == 3; }},
      {"diagonal", {{3, 3}}, {5, 5}, [](int r, int c) { return r - c == 0; }},
      {"anti-diagonal", {{3, 3}}, {1, 5}, [](int r, int c) { return r + c == 6; }},
      {"row and column", {{0, 1}, {2, 0}}, {2, 1}, [](int r, int c) { return r == 2 || c == 1; }},
      {"none", {{3, 3}}, {4, 5}, [](int, int) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PuzzleFixture f;
    PaintPieces();
    CounterPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
    p.Load(timeGetTime());
    CounterBoard& b = *p.Board();
    auto place = [&](std::pair<int, int> at) {
      const CounterCell& cell = b.cells[static_cast<size_t>(at.first)][static_cast<size_t>(at.second)];
      f.Click(p, cell.x + 25, cell.y + 25);
    };
    for (auto at : c.before) place(at);
    place(c.placed);
    f.device->Clear(kBackground);
    f.Frame(p, 500);
    for (const auto& row : b.cells)
      for (const CounterCell& cell : row) {
        const bool lit = c.flashes(cell.row, cell.column);
        EXPECT_EQ(cell.highlighted, lit) << cell.row << "," << cell.column;
        const uint32_t x = static_cast<uint32_t>(cell.x), y = static_cast<uint32_t>(cell.y);
        // Six pixels in is past the 4-pixel counter but inside the 8-pixel highlight, so this
        // shows the flash even on an occupied cell. The corner tested next shows that the counter
        // is drawn over the highlight.
        EXPECT_EQ(f.Pixel(x + 6, y + 6), lit ? kCounterHighlight : kBackground) << cell.row << "," << cell.column;
        EXPECT_EQ(f.Pixel(x, y), cell.counter ? kCounter : lit ? kCounterHighlight : kBackground);
      }
    const int onBoard = static_cast<int>(c.before.size()) + 1;
    // Counters not yet placed stand in a row 64 pixels apart at y 650. With two on the board, six
    // are drawn, from x 250 to 570. Attacked counters have not come back yet, as the flash is
    // still running.
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(f.Pixel(static_cast<uint32_t>(250 + 64 * k), 650), k < 8 - onBoard ? kCounter : kBackground) << k;

    f.Frame(p, 1);  // the flash ends: the attacked counters go back to the row below
    // The lit lines all pass through the new counter, so asking whether its own cell flashes tells
    // whether there was an attack. If so, every older counter returns and 7 remain; otherwise all
    // stay, which leaves 6 with two placed.
    const bool attacked = c.flashes(c.placed.first, c.placed.second);
    for (auto at : c.before)
      EXPECT_EQ(b.cells[static_cast<size_t>(at.first)][static_cast<size_t>(at.second)].counter, !attacked);
    EXPECT_TRUE(b.cells[static_cast<size_t>(c.placed.first)][static_cast<size_t>(c.placed.second)].counter);
    EXPECT_EQ(p.Remaining(), attacked ? 7 : 8 - onBoard);
    EXPECT_EQ(f.Plays("laserfire3.wav"), attacked ? 1 : 0);
  }
}

// Checks both time limits to the millisecond: a shown square is still lit at 2000 ms and gone at
// 2001, a pressed one is still lit at 300 and judged at 301.
TEST(PuzzlePiecesTest, MemorySquareShowsForTwoSecondsAndOverlapsGoToTheFirstCell) {
  PuzzleFixture f;
  PaintPieces();
  MemorySquarePuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
  p.Load(timeGetTime());
  p.Board()->sequence[0] = {0, 0};
  f.device->Clear(kBackground);
  f.Frame(p, 0);
  EXPECT_EQ(f.Pixel(288, 180), kLitSquare);
  f.device->Clear(kBackground);
  f.Frame(p, 2000);
  EXPECT_EQ(p.Phase(), MemoryPhase::Showing);
  EXPECT_EQ(f.Pixel(288, 180), kLitSquare);
  EXPECT_EQ(f.Pixel(287, 180), kBackground);
  f.device->Clear(kBackground);
  f.Frame(p, 1);
  EXPECT_EQ(p.Phase(), MemoryPhase::AwaitInput);
  EXPECT_EQ(f.Pixel(288, 180), kBackground);

  f.Click(p, 150, 150);  // on no square: still waiting
  EXPECT_EQ(p.Phase(), MemoryPhase::AwaitInput);
  // The squares of columns 0 and 1 start at x 288 and 392 and overlap, so x 400 lies in both. The
  // sequence wants column 0, so reaching level 1 proves that the first cell took the click.
  f.Click(p, 400, 200);  // in the squares of columns 0 and 1: column 0, the right one
  EXPECT_EQ(p.Phase(), MemoryPhase::PressShown);
  f.device->Clear(kBackground);
  f.Frame(p, 300);
  EXPECT_EQ(f.Pixel(288, 180), kLitSquare);  // the press is shown for 300 ms
  EXPECT_EQ(f.Pixel(392, 180), kBackground);
  f.Frame(p, 1);
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(f.Plays("lasersword2.wav"), 0);
  // One splat for the square shown and one for the press; the click that hit no square is silent.
  EXPECT_EQ(f.Plays("splat.wav"), 2);
}

// A solved puzzle's exit, handed over once.
template <typename P>
void ExpectExitTo(const char* name, P& puzzle, PuzzleExit exit) {
  // The first call must give the exit and the second none, so a caller that polls every frame
  // leaves only once. Do not call GetExitLink on the puzzle before this, as that would use up the
  // exit.
  EXPECT_EQ(puzzle.GetExitLink(), exit) << name;
  EXPECT_EQ(puzzle.GetExitLink(), std::nullopt) << name;
}

// The counter puzzle gives its exit straight after the last counter, while the number puzzle needs
// a further click after winning. They share a destination, and the dial has its own.
TEST(PuzzlePiecesTest, SolvedPuzzlesLeaveForTheirOwnNodeAndView) {
  {
    PuzzleFixture f;
    DialPuzzle dial(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
    dial.Load(timeGetTime());
    for (int k : {3, 1, 4, 1, 5, 9, 2, 11}) PressKey(f, dial, k);
    ExpectExitTo("dial", dial, {3, 1019});
  }
  {
    PuzzleFixture f;
    CounterPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
    p.Load(timeGetTime());
    PlaceEightWithoutAttack(f, p);
    ExpectExitTo("counters", p, {6, 5300});
  }
  {
    PuzzleFixture f;
    f.flags.Set(7, 2);
    NumberPuzzle p(f.device.get(), f.ToPicture(), &f.sounds, &f.flags);
    p.Load(timeGetTime());
    // Makes the hidden values equal the ones a row starts with, so a single submit wins without
    // cycling any cell.
    for (auto& h : p.Board()->hidden) h.value = 1;
    f.Click(p, 510, 725);
    f.Click(p, 10, 10);
    ExpectExitTo("numbers", p, {6, 5300});
  }
}

}  // namespace
}  // namespace velmora
