// The generator's progress bar: its line, its estimate, and a world made with it the same as one made without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "World.h"
#include "system/Files.h"

namespace world {
namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

TEST(ProgressTest, LineKeepsItsWidthAndShowsEachEdgeAsItIs) {
  const std::string none = "[..............................]", full = "[##############################]";
  struct Case {
    const char* name;
    double fraction, secondsLeft;
    std::string expected;
  } const cases[] = {
      {"hall_6_lit3.jpg", 0.0, -1, "hall_6_lit3.jpg          " + none + "   0%  --:-- left"},
      {"hall_6_lit3.jpg", -0.5, NAN, "hall_6_lit3.jpg          " + none + "   0%  --:-- left"},
      // 0.29 is a little less in binary; 8.7 cells are 8; 59.2 seconds left are a minute.
      {"chamber_7.jpg", 0.29, 59.2, "chamber_7.jpg            [########......................]  29%  1:00 left"},
      // Not full, not 100%, until all is done; the last moment left is a second.
      {"a", 0.999, 0.2, "a                        [#############################.]  99%  0:01 left"},
      {"a", 1.0, 0, "a                        " + full + " 100%  0:00 left"},
      {"a", 1.7, 3599.5, "a                        " + full + " 100%  1:00:00 left"},
      {"a", 0.5, 1e12, "a                        [###############...............]  50%  99:59:59 left"},
      // A name that fills its field stays whole; a longer one is cut, and says so.
      {"hall_brazier_1_cold1.jpg", 0.5, 61,
       "hall_brazier_1_cold1.jpg [###############...............]  50%  1:01 left"},
      {"fire_hall_6_lit3_3_and_more.dds", 0.5, 61,
       "fire_hall_6_lit3_3_an... [###############...............]  50%  1:01 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.fraction) + " " + std::to_string(c.secondsLeft));
    const std::string line = ProgressLine(c.name, c.fraction, c.secondsLeft);
    EXPECT_EQ(static_cast<int>(line.size()), kProgressLineWidth);  // each redraw covers the last
    EXPECT_EQ(Trimmed(line), c.expected);
  }
}

TEST(ProgressTest, MeterJudgesTheRestByThePixelsRenderedSoFar) {
  ProgressMeter m(1000);
  m.Begin("a.jpg", 100, 5.0);
  struct Step {
    double now, fraction, secondsLeft;
  };
  // Nothing finished yet: nothing to judge by.
  for (const Step& s : {Step{5, 0, -1}, Step{14, 0, -1}}) {
    EXPECT_DOUBLE_EQ(m.Fraction(s.now), s.fraction) << s.now;
    EXPECT_DOUBLE_EQ(m.SecondsLeft(s.now), s.secondsLeft) << s.now;
  }
  // 100 pixels took 10 seconds: 10 a second, for the rest too, the time till a rendering begins counted with it.
  m.Begin("b.jpg", 100, 15.0);
  EXPECT_EQ(m.Name(), "b.jpg");
  for (const Step& s : {Step{15, 0.1, 90}, Step{20, 0.15, 85}, Step{40, 0.199, 80.1}}) {  // late: a pixel short
    EXPECT_DOUBLE_EQ(m.Fraction(s.now), s.fraction) << s.now;
    EXPECT_DOUBLE_EQ(m.SecondsLeft(s.now), s.secondsLeft) << s.now;
  }
  m.Begin("c.jpg", 800, 45.0);  // 200 in 40 seconds: 5 a second
  EXPECT_DOUBLE_EQ(m.Fraction(85.0), 0.4);
  EXPECT_DOUBLE_EQ(m.SecondsLeft(85.0), 120);
  // The last rendering, however late, stays short of the end with a moment left, until it is done.
  EXPECT_NE(ProgressLine(m.Name(), m.Fraction(1000), m.SecondsLeft(1000)).find("]  99%  0:01 left"), std::string::npos);
  EXPECT_DOUBLE_EQ(ProgressMeter(0).Fraction(0), 1.0);
}

struct Recorder final : WorldProgress {
  uint64_t planned = 0, rendered = 0;
  std::vector<std::string> names;
  void Planned(uint64_t pixels) override { planned = pixels; }
  void Rendering(const std::string& name, uint64_t pixels) override {
    names.push_back(name);
    rendered += pixels;
  }
};

// Slow, beside the generated world's other tests: it makes a draft world of its own to compare with the one the
// generator's program made: the same bytes every run, on another number of threads, with or without a progress.
TEST(WorldTest, GeneratorWritesTheSameBytesEveryRunOnAnyThreadsWithItsProgress) {
  const fs::path world = VELMORA_TEST_WORLD_DIR;
  if (!fs::exists(world / ".generated")) GTEST_SKIP() << "no generated world (run through ctest)";
  velmora::test::TempDir again;
  Recorder progress;
  WorldOptions options;
  options.quick = true;
  options.threads = 3;  // not the generator's count either
  ASSERT_TRUE(GenerateWorld(again.path.string(), options, &progress));
  EXPECT_GT(progress.planned, 0u);
  EXPECT_EQ(progress.rendered, progress.planned);  // the bar reaches its end, and not before
  EXPECT_NE(std::find(progress.names.begin(), progress.names.end(), "hall_6_lit3.jpg"), progress.names.end());
  EXPECT_FALSE(fs::exists(again.path / ".planning"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(world)) {
    if (e.path().filename() == ".generated") continue;  // the program's, not the generator's
    const fs::path other = again.path / e.path().filename();
    ASSERT_TRUE(fs::exists(other)) << e.path();
    std::vector<uint8_t> a, b;
    velmora::ReadWholeFile(e.path().string().c_str(), a);
    velmora::ReadWholeFile(other.string().c_str(), b);
    EXPECT_TRUE(a == b) << e.path().filename() << " differs";
    ++files;
  }
  EXPECT_GT(files, 60);
  EXPECT_EQ(std::distance(fs::directory_iterator(again.path), fs::directory_iterator()), files);
}

}  // namespace
}  // namespace world
