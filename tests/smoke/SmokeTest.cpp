// The real binary in a real window under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TestSupport.h"

namespace velmora {
namespace {

bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0; }

int RunSmoke(const std::string& workdir, const std::string& outdir, const std::string& script = "") {
  std::string cmd = std::string("bash ") + VELMORA_SOURCE_DIR + "/tests/smoke/window_smoke.sh '" + VELMORA_BINARY +
                    "' '" + workdir + "' '" + outdir + "' '" + script + "'";
  int status = std::system(cmd.c_str());
  return WEXITSTATUS(status);
}

TEST(SmokeTest, WindowShowsBlueAndEscapeQuitsWithZero) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
  test::TempDir dir;
  std::string script = dir.File("check.sh");
  std::ofstream(script) << "c=$(pixel first 512 300); echo \"centre $c\"; [ \"$c\" = \"0,0,255\" ] || exit 1\n"
                           "c=$(pixel first 5 5); [ \"$c\" = \"0,0,0\" ] || exit 1  # the menu band covers the top\n";
  int rc = RunSmoke(dir.path.string(), dir.File("shots"), script);
  if (rc == 77) GTEST_SKIP() << "Xvfb could not start";
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace velmora
