#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "app/Settings.h"

namespace velmora {
namespace {

TEST(SettingsTest, RoundTripAndMalformedLinesAreSkipped) {
  test::TempDir dir;
  const std::string path = dir.File("conf/velmora.conf");  // the folder is made on first save
  Settings s;
  s.Set("view", "perspective");
  s.Set("volume", "7");
  ASSERT_TRUE(s.Save(path));
  const Settings back = Settings::Load(path);
  EXPECT_EQ(back.Get("view"), "perspective");
  EXPECT_EQ(back.Get("volume"), "7");
  EXPECT_EQ(back.Get("missing", "flat"), "flat");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("conf"))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left

  std::ofstream(path) << "# a comment\n  view =  flat  # trailing\nnonsense line\n= nokey\nvolume=3\n";
  testing::internal::CaptureStderr();
  const Settings mixed = Settings::Load(path);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(mixed.Get("view"), "flat");
  EXPECT_EQ(mixed.Get("volume"), "3");
  EXPECT_NE(said.find("line 3"), std::string::npos) << said;
  EXPECT_NE(said.find("line 4"), std::string::npos) << said;
  EXPECT_EQ(Settings::Load(dir.File("none.conf")).Get("view", "x"), "x");
}

TEST(SettingsTest, PathFollowsTheXdgConfigHome) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(SettingsPath(), "/tmp/cfg/velmora/velmora.conf");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // a relative folder does not count: the home one is used
  const char* home = std::getenv("HOME");
  if (home != nullptr) {
    EXPECT_EQ(SettingsPath(), std::string(home) + "/.config/velmora/velmora.conf");
  }
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(CommandLineTest, AnUnknownOptionPrintsTheUsageAndExitsTwo) {
  const std::string cmd = std::string(VELMORA_BINARY) + " --bogus 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
  const int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(out.find("usage: velmora [--flat | --perspective]"), std::string::npos) << out;
}

}  // namespace
}  // namespace velmora
