// The keyboard plays as the mouse does: arrows turn, Tab finds what can be clicked, Enter and Space click,
// Backspace goes back.
#include <sstream>

#include "GameWorld.h"
#include "ReplayRunner.h"
#include "TestSupport.h"

namespace velmora {
namespace {

struct KeyboardWorld : test::GameWorld {
  // The hotspot of the current node whose rectangle holds the pointer's picture point; -1 for none.
  int HotspotUnderPointer() { return HotspotAt(game->Mouse()->X(), game->Mouse()->Y()); }
};

// Node 7 offers two hotspots at view 512: the way to node 8 (left) and the garden's door (right of it).
TEST(KeyboardTest, TabStepsThePointerOntoEachHotspotInTurnInBothViews) {
  for (Projection projection : {Projection::Flat, Projection::Perspective}) {
    SCOPED_TRACE(projection == Projection::Flat ? "flat" : "perspective");
    KeyboardWorld w;
    w.game->SetProjection(projection);
    w.game->Load(kStartFile, kStartNode, kStartView);
    w.Frames(2);
    struct Step {
      uint64_t key;
      int hotspot;
    };
    for (const Step& s : {Step{VK_TAB, 0}, Step{VK_TAB, 1}, Step{VK_TAB, 0}, Step{VK_TAB | kShiftHeld, 1},
                          Step{VK_TAB | kShiftHeld, 0}}) {
      w.game->OnKey(s.key);
      w.Frames(1);
      EXPECT_EQ(w.HotspotUnderPointer(), s.hotspot) << w.game->Mouse()->X() << "," << w.game->Mouse()->Y();
      EXPECT_EQ(w.game->Mouse()->CursorId(), CursorForward);     // the hotspot's own cursor, as a mouse move shows
      EXPECT_GT(w.game->Mouse()->Y(), screen::kMenuButtonSize);  // never into the menu row
    }
    w.game->OnKey(VK_RETURN);
    w.Frames(2);
    EXPECT_EQ(w.game->GetLocation()->File()->CurrentNode()->Record()->NodeID, 8u);
  }
}

TEST(KeyboardTest, ArrowsTurnWhileHeldAndEnterBackspaceAndShiftTabPlayThroughTheShell) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream script(R"(expect view 512
keydown 39        # the right arrow held turns as the right edge does
wait 600
keyup 39
frame 3
expect view 716
keydown 37        # and the left one back
wait 600
keyup 37
frame 3
expect view 512
keydown 9         # Tab: onto the way to node 8
keydown 13        # Enter clicks it
frame 2
expect node 8
keydown 8         # Backspace takes the close-up's way back
frame 2
expect node 7
keydown 65545     # Shift+Tab from nowhere: the last hotspot, the garden's door
keydown 32        # Space clicks it: a fade into the garden
wait 1200
expect file Garden.X
)");
  const ReplayResult r = RunReplay(script, dir.File("shots"));
  EXPECT_TRUE(r.ok) << r.message;
}

// Both arrows held: the one pressed last turns; let go of either, the other still held turns on.
TEST(KeyboardTest, LettingGoOfOneArrowTurnsOnAsTheOtherStillHeldSays) {
  struct Case {
    uint64_t first, second, letGo;
    int turns;  // -1 left, +1 right, 0 still
  };
  for (const Case& c : {Case{VK_RIGHT, VK_LEFT, VK_LEFT, +1}, Case{VK_LEFT, VK_RIGHT, VK_RIGHT, -1},
                        Case{VK_RIGHT, VK_LEFT, VK_RIGHT, -1}}) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second << " up " << c.letGo);
    KeyboardWorld w;
    w.game->Load(kStartFile, kStartNode, kStartView);
    w.Frames(2);
    w.game->OnKey(c.first);
    w.Frames(10);
    w.game->OnKey(c.second);
    w.Frames(10);
    w.game->OnKeyUp(c.letGo);
    w.Frames(3);
    const float before = w.game->GetLocation()->View()->Position();
    w.Frames(20);
    const float moved = w.game->GetLocation()->View()->Position() - before;
    EXPECT_EQ(moved > 0.0f ? 1 : moved < 0.0f ? -1 : 0, c.turns) << moved;
    w.game->OnKeyUp(c.first == c.letGo ? c.second : c.first);
    w.Frames(3);
    const float stopped = w.game->GetLocation()->View()->Position();
    w.Frames(10);
    EXPECT_EQ(w.game->GetLocation()->View()->Position(), stopped);  // both let go: it stops
  }
}

// A journal's held arrow is let go where it was recorded: the turn stops there.
TEST(KeyboardTest, AJournalsKeyUpStopsTheTurnWhereItWasRecorded) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::ostringstream journal;
  journal << "velmora-journal 1\n";
  for (uint32_t t = 0; t <= 1600; t += 16) {
    journal << "m " << t << " 0 0 0\n";
    if (t == 400) journal << "v " << t << " 39\n";
    if (t == 1008) journal << "u " << t << " 39\n";
  }
  std::istringstream in(journal.str() + "");
  std::vector<uint64_t> hashes;
  const ReplayResult r = RunReplay(in, dir.File("shots"), &hashes);
  ASSERT_TRUE(r.ok) << r.message;
  // Turning frames differ from each other; the frames after the key up are all one picture.
  ASSERT_GT(hashes.size(), 20u);
  EXPECT_NE(hashes[30], hashes[50]);
  EXPECT_EQ(hashes[hashes.size() - 1], hashes[hashes.size() - 20]);
}

}  // namespace
}  // namespace velmora
