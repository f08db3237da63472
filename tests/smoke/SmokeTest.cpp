// The real binary in a real window under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TestSupport.h"

namespace velmora {
namespace {

bool HaveXvfb() {
  return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0;
}

int RunSmoke(const std::string& workdir, const std::string& outdir, const std::string& script = "",
             const std::string& environment = "") {
  std::string cmd = environment + " bash " + VELMORA_SOURCE_DIR + "/tests/smoke/window_smoke.sh '" + VELMORA_BINARY +
                    "' '" + workdir + "' '" + outdir + "' '" + script + "'";
  int status = std::system(cmd.c_str());
  return WEXITSTATUS(status);
}

// With no graphics device (as under Xvfb) the game presents through SDL's software renderer; a player's
// SDL_RENDER_DRIVER still picks OpenGL. Both show the frame.
TEST(SmokeTest, WindowShowsBlueAndEscapeQuitsWithZero) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
  for (const char* environment : {"", "SDL_RENDER_DRIVER=opengl"}) {
    SCOPED_TRACE(environment);
    test::TempDir dir;
    // A start file the game cannot read: it says so and keeps running over the clear colour.
    std::ofstream(dir.File("AncientRoom.X")) << "not a location\n";
    std::string script = dir.File("check.sh");
    std::ofstream(script) << "c=$(pixel first 512 300); echo \"centre $c\"; [ \"$c\" = \"0,0,255\" ] || exit 1\n"
                             "c=$(pixel first 5 5); [ \"$c\" = \"0,0,0\" ] || exit 1  # the menu band covers the top\n";
    int rc = RunSmoke(dir.path.string(), dir.File("shots"), script, environment);
    if (rc == 77) GTEST_SKIP() << "Xvfb could not start";
    EXPECT_EQ(rc, 0);
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(SmokeTest, RealWindowFollowsAHotspotAndTurnsAtTheEdge) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  const std::string script = dir.File("drive.sh");
  // View 512 shows column x at screen x < 512; the Forward hotspot covers picture 200..300 x 300..400 (screen y - 20).
  std::ofstream(script) << R"(
c=$(pixel first 100 400); echo "start $c"; [ "$c" = "0,0,100" ] || exit 1
xdotool mousemove_relative -- 250 330; sleep 0.3
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.5
shot moved
c=$(pixel moved 100 400); echo "node 8 $c"; [ "$c" = "0,2,76" ] || exit 1   # view 1000: column 588 at x 100
xdotool mousemove_relative -- -200 0; sleep 1.0
shot turned
c=$(pixel turned 600 400); echo "turned $c"; [ "$c" != "0,4,53" ] || exit 1  # no longer column 1077
xdotool mousemove_relative -- 0 -2000; sleep 0.2; xdotool mousemove_relative -- 170 10; sleep 0.3
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.4       # Exit in the menu row
xdotool mousemove_relative -- 210 550; sleep 0.3
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.8       # and Leave: the game ends by itself
kill -0 $game 2>/dev/null && { echo "still running after Leave"; exit 1; }
true
)";
  int rc = RunSmoke(dir.path.string(), dir.File("shots"), script);
  if (rc == 77) GTEST_SKIP() << "Xvfb could not start";
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace velmora
