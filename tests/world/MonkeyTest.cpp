// Ten minutes of seeded random play over the whole test world: no failure, no hang, and (in the sanitizer
// build) no memory error or leak.
#include <filesystem>
#include <sstream>

#include "Monkey.h"
#include "ReplayRunner.h"
#include "TestSupport.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(MonkeyTest, TenMinutesOfRandomPlay) {
  const std::string world = VELMORA_TEST_WORLD_DIR;
  if (!fs::exists(fs::path(world) / "AncientRoom.X")) GTEST_SKIP() << "no test world";
  // The world's files linked into a folder of its own: the saves land there, not in the shared world.
  test::TempDir dir;
  for (const auto& e : fs::directory_iterator(world))
    if (e.path().filename().string().rfind("SAVEGAME", 0) != 0 &&
        e.path().filename().string().rfind("savegame", 0) != 0)
      fs::create_symlink(e.path(), dir.path / e.path().filename());
  test::ScopedCwd cwd(dir.path);
  const std::vector<WorldNode> nodes = ListWorldNodes(".");
  ASSERT_GE(nodes.size(), 20u);
  const std::string script = MonkeyScript(20261217, 10 * 60 * 1000, nodes);
  EXPECT_EQ(script, MonkeyScript(20261217, 10 * 60 * 1000, nodes));  // a failure can be replayed
  std::istringstream in(script);
  const ReplayResult r = RunReplay(in, dir.File("shots"));
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_GE(r.frames, 10 * 60 * 1000 / 50);
  for (const char* slot : {"SAVEGAME00.X", "SAVEGAME01.X", "SAVEGAME02.X", "SAVEGAME03.X"})
    EXPECT_TRUE(fs::is_regular_file(slot)) << slot << " was never saved";
}

}  // namespace
}  // namespace velmora
