// The generated world: checked like a content author would, walked node by node like a player would.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Render.h"
#include "ReplayRunner.h"
#include "TestSupport.h"
#include "check/WorldCheck.h"
#include "content/LocationFile.h"
#include "media/Picture.h"
#include "system/Files.h"
#include "system/MediaGraph.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string WorldDir() { return VELMORA_TEST_WORLD_DIR; }

#define REQUIRE_WORLD()                                             \
  const std::string world = WorldDir();                             \
  if (world.empty() || !fs::exists(fs::path(world) / ".generated")) \
  GTEST_SKIP() << "no generated world (run through ctest, which generates one first)"

TEST(WorldTest, GeneratedWorldHasNoFindings) {
  REQUIRE_WORLD();
  const CheckReport r = CheckWorld(world);
  for (const std::string& f : r.findings) ADD_FAILURE() << f;
  EXPECT_EQ(r.locationFiles, 6);  // the chamber, the hall for each number of fires lit, the courtyard
  EXPECT_GE(r.nodes, 20);
  uintmax_t bytes = 0;
  for (const auto& e : fs::directory_iterator(world)) bytes += e.file_size();
  // The world's budget on disk (Windows' JPEG writer makes larger files of the same pictures: it is held to it too).
  EXPECT_LT(bytes, 150u << 20);
}

TEST(WorldTest, StoryAndPuzzleNodesAreWhereThePuzzlesExpectThem) {
  REQUIRE_WORLD();
  LocationFile start, hall;
  start.Load((fs::path(world) / "AncientRoom.X").string().c_str());
  hall.Load((fs::path(world) / "GreatHall.X").string().c_str());
  ASSERT_NE(start.FindNode(7), nullptr);
  ASSERT_NE(start.FindNode(3), nullptr);  // beyond the keypad's door
  std::set<uint32_t> types;
  for (LocationFile* f : {&start, &hall})
    for (const auto& n : f->Nodes()) types.insert(n->Record()->Type);
  for (uint32_t t = 2; t <= 6; ++t) EXPECT_TRUE(types.count(t)) << "no node of type " << t;
  const NodeEntry* six = hall.FindNode(6);
  ASSERT_NE(six, nullptr);
  ImageInfo info;
  PixelBuffer px;
  ASSERT_TRUE(LoadPictureFromFile((fs::path(world) / six->Record()->Panorama).string().c_str(), info, px));
  EXPECT_GT(info.width, 5300u);
  // The door to node 3 tests flag 2, which the keypad sets.
  bool doorTestsFlag2 = false;
  for (const auto& n : start.Nodes())
    for (const auto& h : n->Hotspots())
      if (h->Record()->PassNode == 3 && h->Record()->PassFile.empty())
        for (const FlagRuleEntry& r : h->Rules())
          doorTestsFlag2 |= r.record->Kind == FlagRuleKind::Test && r.record->Flag == 2;
  EXPECT_TRUE(doorTestsFlag2);
}

// Every sound of the world is made at the rate the mixer opens at, a full-bandwidth one, so none is resampled.
TEST(WorldTest, SoundsAreMadeAtTheMixersFullRate) {
  REQUIRE_WORLD();
  EXPECT_GE(kSoundRate, 44100);
  int sounds = 0;
  for (const auto& e : fs::directory_iterator(world)) {
    if (e.path().extension() != ".wav") continue;
    std::vector<uint8_t> b;
    ASSERT_TRUE(ReadWholeFile(e.path().string().c_str(), b));
    ASSERT_GE(b.size(), 28u);
    const uint32_t rate = b[24] | b[25] << 8 | b[26] << 16 | static_cast<uint32_t>(b[27]) << 24;
    EXPECT_EQ(rate, static_cast<uint32_t>(kSoundRate)) << e.path().filename();
    ++sounds;
  }
  EXPECT_GT(sounds, 10);
}

// A script that stands at every node, looks at it, then takes every hotspot both ways and checks where it leads.
std::string Tour(const std::string& world, bool withShots = true) {
  std::ostringstream s;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(world))
    if (e.path().extension() == ".X") files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  for (const std::string& name : files) {
    LocationFile f;
    f.Load((fs::path(world) / name).string().c_str());
    for (const auto& node : f.Nodes()) {
      const NodeRecord& n = *node->Record();
      ImageInfo info;
      PixelBuffer px;
      EXPECT_TRUE(LoadPictureFromFile((fs::path(world) / n.Panorama).string().c_str(), info, px)) << n.Panorama;
      const uint32_t width = info.width;
      s << "goto " << name << ' ' << n.NodeID << " 512\nframe\n";
      if (withShots) s << "shot " << name << '-' << n.NodeID << ".png\n";
      std::vector<const HotspotRecord*> earlier;
      for (const auto& h : node->Hotspots()) {
        const HotspotRecord& r = *h->Record();
        // A point of this hotspot that no earlier one covers.
        int32_t cx = -1, cy = -1;
        // Below the menu row (screen rows 0..63), where a press opens a screen instead.
        for (uint32_t y = std::max(r.Top, 84u); y <= r.Bottom && cx < 0; y += std::max(1u, (r.Bottom - r.Top) / 8))
          for (uint32_t x = r.Left; x <= r.Right && cx < 0; x += std::max(1u, (r.Right - r.Left) / 8)) {
            bool covered = false;
            for (const HotspotRecord* e : earlier)
              covered |= e->Left <= x && x <= e->Right && e->Top <= y && y <= e->Bottom;
            if (!covered) cx = static_cast<int32_t>(x), cy = static_cast<int32_t>(y);
          }
        earlier.push_back(&r);
        if (cx < 0) continue;
        uint32_t view = 512;
        int32_t sx = cx <= 511 ? cx : cx - 1;
        if (n.Type == 0) {  // turn so that the point sits left of the middle
          view = (static_cast<uint32_t>(cx) + 212) % width;
          sx = 300;
        }
        const bool hasTest = [&] {
          for (const FlagRuleEntry& rule : h->Rules())
            if (rule.record->Kind == FlagRuleKind::Test) return true;
          return false;
        }();
        for (int branch = 0; branch < (hasTest ? 2 : 1); ++branch) {
          const bool pass = branch == 0;
          s << "goto " << name << ' ' << n.NodeID << ' ' << view << '\n';
          for (const FlagRuleEntry& rule : h->Rules())
            if (rule.record->Kind == FlagRuleKind::Test)
              s << "flag " << rule.record->Flag << ' ' << (pass ? rule.record->Value : rule.record->Value + 1) << '\n';
          const std::string& file = pass ? r.PassFile : r.FailFile;
          const uint32_t target = pass ? r.PassNode : r.FailNode;
          // Through the middle first: a turn cursor left over from the last node holds the pointer within
          // 896 x 640 until a poll has moved it off the edge.
          s << "move 512 400\nmove " << sx << ' ' << cy - 20 << "\nclick\nwait 2800\n";
          s << "expect file " << (file.empty() ? name : file) << "\nexpect node " << target << '\n';
        }
      }
    }
  }
  return s.str();
}

TEST(WorldTest, ReplayVisitsEveryNodeAndCrossesEveryFade) {
  REQUIRE_WORLD();
  const std::string script = Tour(world);
  const std::string shots = VELMORA_VIEWS_DIR;
  fs::create_directories(shots);
  std::ofstream(fs::path(shots) / "tour.txt") << script;  // kept beside the pictures, for reading a failure
  test::ScopedCwd cwd(world);
  std::istringstream in(script);
  const ReplayResult r = RunReplay(in, shots);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(fs::exists(fs::path(shots) / "AncientRoom.X-7.png"));
  EXPECT_TRUE(fs::exists(fs::path(shots) / "GreatHall.X-6.png"));
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

// A player who keeps exploring must not see the game grow: three tours end where the first one did.
TEST(WorldTest, ToursAgainUseNoMoreMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory on purpose";
#endif
  REQUIRE_WORLD();
  const std::string script = Tour(world, false);
  test::ScopedCwd cwd(world);
  size_t afterFirst = 0;
  for (int tour = 1; tour <= 3; ++tour) {
    std::istringstream in(script);
    ASSERT_TRUE(RunReplay(in, ".").ok);
    if (tour == 1) afterFirst = ResidentBytes();
  }
  const size_t afterThird = ResidentBytes();
  // Each of the allocator's heaps that a decode ran on keeps the last decoder surface (the allocation policy in
  // PixelMemory). Every replay starts threads of its own, and the allocator may hand one of them a heap of its own
  // in any tour, which then keeps one panorama's 24-bit surface too: a step of that size, once. Beyond it, nothing
  // may grow.
  const size_t oneSurface = size_t{world::kFullWidth} * world::kFullHeight * 3;
  EXPECT_LT(afterThird, afterFirst + (4u << 20) + oneSurface)
      << "after one tour " << (afterFirst >> 20) << " MB, after three " << (afterThird >> 20) << " MB";
}

// At every close-up the whole visible bottom strip steps back: no other hotspot takes a click there first.
TEST(WorldTest, BackWorksAcrossTheWholeBottomStripOfEveryCloseUp) {
  REQUIRE_WORLD();
  int closeUps = 0;
  for (const auto& e : fs::directory_iterator(world)) {
    if (e.path().extension() != ".X") continue;
    const std::string name = e.path().filename().string();
    LocationFile file;
    file.Load(e.path().string().c_str());
    for (const auto& node : file.Nodes()) {
      if (node->Record()->Type != 1) continue;
      ++closeUps;
      // Screen rows 692..717 (above the bottom bar) show picture rows 712..737.
      for (uint32_t py : {712u, 724u, 737u})
        for (uint32_t px = 0; px < 1024; ++px) {
          const HotspotRecord* first = nullptr;
          for (const auto& h : node->Hotspots()) {
            const HotspotRecord& r = *h->Record();
            if (r.Left <= px && px <= r.Right && r.Top <= py && py <= r.Bottom) {
              first = &r;
              break;
            }
          }
          ASSERT_TRUE(first != nullptr && first->Cursor == 5)
              << name << " node " << node->Record()->NodeID << " at picture (" << px << ", " << py << ")";
        }
    }
  }
  EXPECT_GE(closeUps, 5);
}

TEST(WorldTest, CheckNamesWhatIsBroken) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  // A broken target, a missing picture and a short panorama.
  std::string text;
  {
    std::ifstream in(dir.File("AncientRoom.X"));
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  text.replace(text.find("\"\"; 8; 1000;"), 12, "\"\"; 9; 1000;");
  std::ofstream(dir.File("AncientRoom.X")) << text;
  fs::remove(dir.File("garden.dds"));
  test::WriteDdsArgb(dir.File("room.dds"), 2048, 600, [](uint32_t, uint32_t) { return 0xFF000000u; });
  const CheckReport r = CheckWorld(dir.path.string());
  auto has = [&r](const std::string& part) {
    for (const std::string& f : r.findings)
      if (f.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("AncientRoom.X: node 7: hotspot 1: leads to node 9, which AncientRoom.X lacks"));
  EXPECT_TRUE(has("Garden.X: node 1: picture \"garden.dds\" is missing or unreadable"));
  EXPECT_TRUE(has("AncientRoom.X: node 7: picture \"room.dds\" is 600 rows tall; 770 are needed"));
  EXPECT_TRUE(has("AncientRoom.X: node 8: cannot be reached from the start"));
  EXPECT_TRUE(has("interface picture \"Save.loc\" is missing"));

  std::string out;
  const std::string cmd = std::string(VELMORA_CHECK_TOOL) + " '" + dir.path.string() + "' > /dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace velmora
