#include <sstream>

#include "ReplayRunner.h"
#include "TestSupport.h"

namespace velmora {
namespace {

TEST(ReplayTest, ScriptDrivesTheRealGameThroughTurnMoveAndFade) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream script(R"(# start: node 7 at view 512
expect file AncientRoom.X
expect node 7
expect view 512
move 50 400        # into the left turn zone
wait 600
move 500 400       # the first moved poll in the middle stops the turn
expect view 308
move 250 330       # the view has turned: no hotspot here now
move 1000 400
wait 600
move 500 400
expect view 512
click              # nothing here
expect node 7
move 250 330
click
expect node 8
expect view 1000
frame
expect pixel 100 400 00024C      # view 1000: column 1000 - 512 + 100 = 588 at x 100
move 500 700
click              # back to node 7
expect node 7
move 250 630
click              # fade to the garden
wait 600
expect file Garden.X
expect node 1
wait 600
shot garden.png
expect pixel 500 400 20A040
expect view 300
)");
  ReplayResult r = RunReplay(script, dir.File("shots"));
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(std::filesystem::exists(dir.File("shots/garden.png")));
}

TEST(ReplayTest, FailedCheckSaysWhatDiffered) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream script("expect node 9\n");
  ReplayResult r = RunReplay(script, dir.File("shots"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "line 1: expected node 9, got 7");
  std::istringstream bad("jump 3\n");
  EXPECT_EQ(RunReplay(bad, dir.File("shots")).message, "line 1: unknown command \"jump\"");
}

TEST(ReplayTest, JournalReplaysMouseAndKeys) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream journal(
      "velmora-journal 1\n"
      "m 1016 250 330 0\nm 1032 0 0 1\nm 1048 0 0 0\n"
      "k 1050 27\nm 1064 5 5 0\n");
  ReplayResult r = RunReplay(journal, dir.File("shots"));
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.frames, 3);  // the Escape ends the run before the last read
}

}  // namespace
}  // namespace velmora
