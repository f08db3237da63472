// A replay script's every command and expectation says what it needs or what differed, with its line.
#include <sstream>

#include "ReplayRunner.h"
#include "TestSupport.h"

namespace velmora {
namespace {

// Feeds RunReplay scripts that must fail and compares the whole message, then runs one script that
// must pass. The values reported as got, such as node 7 and view 512, are the state a replay
// starts in, so changing the small world or the start place changes these messages too.
TEST(ReplayScriptTest, EachCommandSaysWhatItNeedsAndEachExpectationWhatDiffered) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  struct Case {
    const char* script;
    const char* message;
  } const cases[] = {
      {"move 1\n", "line 1: move needs X Y"},
      {"frame\nwait\n", "line 2: wait needs milliseconds"},
      {"key\n", "line 1: key needs a character code"},
      {"keydown\n", "line 1: keydown needs a virtual key code"},
      {"keyup x\n", "line 1: keyup needs a virtual key code"},
      {"altkey\n", "line 1: altkey needs a virtual key code"},
      {"shot\n", "line 1: shot needs a file name"},
      {"goto AncientRoom.X 7\n", "line 1: goto needs FILE NODE VIEW"},
      {"flag 1\n", "line 1: flag needs ID VALUE"},
      {"# first\n\nexpect file Garden.X\n", "line 3: expected file Garden.X, got AncientRoom.X"},
      {"expect node 8\n", "line 1: expected node 8, got 7"},
      {"expect view 300\n", "line 1: expected view 300.000000, got 512.000000"},
      {"expect flag 99999 1\n", "line 1: expected flag 99999 = 1, got no such flag"},
      {"expect fullscreen 1\n", "line 1: expected fullscreen 1, got 0"},
      {"expect volume 50\n", "line 1: expected volume 50, got 100"},
      {"expect pixel 2000 1 000000\n", "line 1: no such pixel"},
      {"expect colour 1\n", "line 1: unknown expectation \"colour\""},
      {"frame\nkeypress 13\n", "line 2: unknown command \"keypress\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A new stream for each case, since a replay reads its script from the stream's current
    // position.
    std::istringstream script(c.script);
    const ReplayResult r = RunReplay(script, dir.File("shots"));
    EXPECT_FALSE(r.ok);
    // Exact equality, so rewording a message in the runner means changing its row here.
    EXPECT_EQ(r.message, c.message);
  }
  // And each passes when what it expects holds.
  std::istringstream holds(
      "frame\nexpect file AncientRoom.X\nexpect node 7\nexpect view 512\nexpect fullscreen 0\nexpect volume 100\n"
      "keydown 37\nframe 3\nkeyup 37\nexpect node 7\n");
  // The view is expected before keydown 37, because the held left arrow turns it; the node stays 7
  // through the turn.
  const ReplayResult r = RunReplay(holds, dir.File("shots"));
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace velmora
