// The world checker names what the game would stumble over, in small worlds broken one way each.
#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "check/WorldCheck.h"
#include "content/LocationFile.h"
#include "puzzles/BoardLayouts.h"

namespace velmora {
namespace {

// Text that opens a location file here: the 16-character X header (text format, version 3.3,
// 32-bit floats), then the record templates. The templates must come before the records, since
// they declare the fields those records are read by, so callers append their LocationRecord to
// this.
std::string Decl() { return "xof 0303txt 0032\n" + LocationTemplatesText(); }

// A hotspot over the whole picture; the members in file order.
std::string Hotspot(const std::string& passFile, int passNode, int passView, int passDelay = 0,
                    const std::string& passSound = "", const std::string& rules = "") {
  // The four numbers 0; 0; 700; 2047 are the rectangle in the order left, top, bottom, right, so
  // the bottom row comes before the right column. An empty passFile keeps the target in the same
  // file. passDelay is written as signed text, which lets a case pass -1, and rules go in as
  // nested records just before the closing brace.
  return "  HotspotRecord { 0; \"" + passSound + "\"; \"\"; \"" + passFile + "\"; " + std::to_string(passNode) + "; " +
         std::to_string(passView) + "; \"\"; 7; 512; 0; 0; 700; 2047; 3; " + std::to_string(passDelay) + "; 0;\n" +
         rules + "  }\n";
}

// Two frames of 40 x 40 side by side, painted at (left, 100).
std::string Animation(const std::string& frames, int left = 0, int rate = 8) {
  // After the frame size of 40 by 40 come the frame count and the columns they are laid out in,
  // both 2, so the frames picture must be at least 80 x 40. Only the picture's name, the left edge
  // and the rate vary; a case that needs another frame count writes its record by hand.
  return "  AnimationRecord { \"" + frames + "\"; " + std::to_string(left) + "; 100; 40; 40; 2; 2; " +
         std::to_string(rate) + "; 1; 0; 0; }\n";
}

// Replaces the small world's Garden.X completely, because opening the stream truncates the file.
// The caller gives the nodes as ready record text and this adds the closing brace. The stream is a
// temporary, so the file is flushed and closed before the checker reads it.
void WriteGarden(const test::TempDir& dir, const std::string& ambient, const std::string& nodes) {
  std::ofstream(dir.File("Garden.X")) << Decl() << "LocationRecord { \"Garden.X\"; \"" << ambient << "\";\n"
                                      << nodes << "}\n";
}

// A short 16-bit mono PCM WAV at any sample rate.
std::vector<uint8_t> Wav(uint32_t rate) {
  std::string w;
  // RIFF numbers are little-endian, so the low byte goes first whatever the machine's own byte
  // order.
  auto u32 = [&w](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&w](uint16_t v) { w += static_cast<char>(v), w += static_cast<char>(v >> 8); };
  w += "RIFF";
  // The RIFF size counts what follows its own field: 4 for WAVE, 24 for the fmt chunk, 8 for the
  // data chunk's header, which makes 36, and then the 64 bytes of samples.
  u32(36 + 64);
  w += "WAVEfmt ";
  // In order: chunk size, PCM, one channel, sample rate, bytes per second, bytes per frame, bits
  // per sample. One 16-bit channel takes 2 bytes a frame, so a rate of 22050 gives 44100 bytes a
  // second.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  w += "data";
  u32(64);
  // 32 silent samples. The length must agree with the data size written just before and with the
  // 64 in the RIFF size.
  w.append(64, '\0');
  return std::vector<uint8_t>(w.begin(), w.end());
}

// One opaque colour throughout, since the cases that use it depend on the picture's width and
// height and not on what it shows. A picture of the same name is replaced.
void WritePlain(const test::TempDir& d, const char* name, uint32_t width, uint32_t height) {
  test::WriteDdsArgb(d.File(name), width, height, [](uint32_t, uint32_t) { return 0xFF20A040u; });
}

// Each case names one fault, the change that puts it into a small world, and text that must appear
// within one of the findings. Matching on a part lets a case leave out the location prefix or a
// message's tail, and other findings caused by the same change do no harm.
TEST(CheckTest, NamesEachWayAWorldCanTrapItsPlayer) {
  struct Case {
    const char* name;
    std::function<void(const test::TempDir&)> breakIt;
    const char* finding;
  } cases[] = {
      {"start node",
       [](const test::TempDir& d) {
         // The file stays readable and keeps a node 8, so what it lacks is the start node and not
         // the location itself.
         std::ofstream(d.File("AncientRoom.X")) << Decl() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
                                                << " NodeRecord { \"room.dds\"; 8; 0; }\n}\n";
       },
       "AncientRoom.X: the start node 7 is missing"},
      {"puzzle exit", [](const test::TempDir& d) { WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 2; }\n"); },
       "Garden.X: node 1: its puzzle, once solved, leads to node 3, which Garden.X lacks"},
      {"duplicate node",
       [](const test::TempDir& d) {
         // The pictures differ but the number 1 is the same: nodes are told apart by number, the
         // field after the picture.
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0; }\n NodeRecord { \"room.dds\"; 1; 0; }\n");
       },
       "Garden.X: node 1 is defined 2 times"},
      {"unknown type", [](const test::TempDir& d) { WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 9; }\n"); },
       "Garden.X: node 1: node type 9 is not known"},
      {"endless delay",
       [](const test::TempDir& d) {
         // The -1 comes back as an unsigned 32-bit number, 4294967295 ms, which is more than 49
         // days.
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Hotspot("", 1, 0, -1) + " }\n");
       },
       "Garden.X: node 1: hotspot 1: a delay of 4294967295 ms keeps the player waiting"},
      {"view past the picture",
       [](const test::TempDir& d) {
         // Columns of a 2048-wide picture run from 0 to 2047, so 2048 is the first view that does
         // not exist.
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Hotspot("AncientRoom.X", 8, 2048) + " }\n");
       },
       "hotspot 1: view 2048 is beyond the 2048-wide picture of node 8 of AncientRoom.X"},
      {"file outside",
       [](const test::TempDir& d) {
         // Nothing is created at that path, yet the finding expected is about where the name
         // points, not about a missing file.
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Hotspot("../AncientRoom.X", 7, 0) + " }\n");
       },
       "hotspot 1: location file \"../AncientRoom.X\" names a place outside the data folder"},
      {"picture outside", [](const test::TempDir& d) { WriteGarden(d, "", " NodeRecord { \"/tmp/g.dds\"; 1; 0; }\n"); },
       "Garden.X: node 1: picture \"/tmp/g.dds\" names a place outside the data folder"},
      {"sound outside",
       [](const test::TempDir& d) { WriteGarden(d, "x/../a.wav", " NodeRecord { \"garden.dds\"; 1; 0; }\n"); },
       "Garden.X: sound \"x/../a.wav\" names a place outside the data folder"},
      {"assignments dropped",
       [](const test::TempDir& d) {
         // The rule alone would not do: the finding needs both a flag assignment and a pass to
         // another file in the same hotspot.
         WriteGarden(d, "",
                     " NodeRecord { \"garden.dds\"; 1; 0;\n" +
                         Hotspot("AncientRoom.X", 7, 0, 0, "", "   FlagRuleRecord { 1; 2; 1; }\n") + " }\n");
       },
       "hotspot 1: it changes file to \"AncientRoom.X\", so the game drops its flag assignments"},
      {"unplayable sound",
       [](const test::TempDir& d) {
         // The WAV is well formed apart from its rate of 1 Hz, so the file is found and read and
         // only the rate is refused. The expected text stops before the limits, which leaves them
         // free to change.
         test::WriteBytes(d.File("slow.wav"), Wav(1));
         WriteGarden(d, "slow.wav", " NodeRecord { \"garden.dds\"; 1; 0; }\n");
       },
       "Garden.X: sound \"slow.wav\" cannot be played: WAV sample rate outside"},
      {"hotspot over a puzzle's keys",
       [](const test::TempDir& d) {
         // Type 2 makes node 1 a puzzle, and the hotspot's rectangle, columns 0 to 2047 and rows 0
         // to 700, takes in the whole click area the finding names.
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 2;\n" + Hotspot("", 1, 0) + " }\n");
       },
       "Garden.X: node 1: hotspot 1: it covers part of where its puzzle takes clicks (319, 277) to (652, 602)"},
      {"hotspot under the bar",
       [](const test::TempDir& d) {
         // Written by hand because Hotspot fixes its rectangle. This one spans columns 0 to 1023
         // and rows 738 to 769 of the picture, whereas the finding gives the bar's edge as a
         // screen row.
         WriteGarden(d, "",
                     " NodeRecord { \"garden.dds\"; 1; 0;\n  HotspotRecord { 0; \"\"; \"\"; \"\"; 1; 0; \"\"; 1; 0; "
                     "0; 738; 769; 1023; 5; 0; 0; }\n }\n");
       },
       "Garden.X: node 1: hotspot 1: it lies under the bottom bar (screen row 718 and below)"},
      {"puzzle sound", [](const test::TempDir& d) { WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 3; }\n"); },
       "Garden.X: node 1: its puzzle: sound \"Clickfast.wav\" is missing or unreadable"},
      {"another angular scale", [](const test::TempDir& d) { WritePlain(d, "garden.dds", 5400, 832); },
       "Garden.X: node 1: picture \"garden.dds\" is 5400 columns around, the other full panoramas 2048: the view "
       "spans 68 degrees here and 180 there"},
      {"perspective past the last row", [](const test::TempDir& d) { WritePlain(d, "garden.dds", 5400, 819); },
       "Garden.X: node 1: picture \"garden.dds\" is 819 rows tall; the perspective view reads 820"},
      {"animation frames missing",
       [](const test::TempDir& d) {
         // No fire.dds is written here, unlike in the cases after this one.
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Animation("fire.dds") + " }\n");
       },
       "Garden.X: node 1: animation 1: picture \"fire.dds\" is missing or unreadable"},
      {"animation frames too small",
       [](const test::TempDir& d) {
         WritePlain(d, "fire.dds", 79, 40);  // two frames of 40 x 40 side by side need 80
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Animation("fire.dds") + " }\n");
       },
       "animation 1: picture \"fire.dds\" is 79 x 40; its frames need 80 x 40"},
      {"animation outside its picture",
       [](const test::TempDir& d) {
         // The frames picture has exactly the size needed, so only the place is wrong: 2010 + 40 =
         // 2050, two columns past the picture's 2048.
         WritePlain(d, "fire.dds", 80, 40);
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Animation("fire.dds", 2010) + " }\n");
       },
       "animation 1: its rectangle leaves the 2048 x 770 picture"},
      {"animation rate",
       [](const test::TempDir& d) {
         // 61 is the first rate above the range, and the next case takes 0, the first below it.
         WritePlain(d, "fire.dds", 80, 40);
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Animation("fire.dds", 0, 61) + " }\n");
       },
       "animation 1: its rate of 61 frames a second is not 1 to 60"},
      {"animation at rate 0",
       [](const test::TempDir& d) {
         WritePlain(d, "fire.dds", 80, 40);
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Animation("fire.dds", 0, 0) + " }\n");
       },
       "animation 1: its rate of 0 frames a second is not 1 to 60"},
      {"animation rows wrapping to none",
       [](const test::TempDir& d) {
         // The count is the largest 32-bit number. Rounding up to whole rows as (4294967295 + 2 -
         // 1) / 2 in 32 bits wraps to 0, and a sheet of no rows would fit in this 80 x 40 picture,
         // so the count itself has to be limited.
         WritePlain(d, "fire.dds", 80, 40);
         WriteGarden(d, "",
                     " NodeRecord { \"garden.dds\"; 1; 0;\n  AnimationRecord { \"fire.dds\"; 0; 100; 40; 40; "
                     "4294967295; 2; 8; 1; 0; 0; }\n }\n");
       },
       "animation 1: its 4294967295 frames in 2 columns are more than 1024"},
      {"animation frames past the node's budget",
       [](const test::TempDir& d) {
         // The file consists of what DdsHeader returns, with no pixels added, so the cost has to
         // be judged from the stated size: 16384 x 16384 x 4 bytes is 1024 MB.
         test::WriteBytes(d.File("huge.dds"),
                          test::DdsHeader(16384, 16384, 0x41, 0, 32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u));
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Animation("huge.dds") + " }\n");
       },
       "animation 1: its picture \"huge.dds\" takes 1024 MB decoded; beside the 0 MB the node's animations hold "
       "already it passes the 256 MB they may"},
      // Names Windows keeps for its devices, or trims, open here and fail there: named on every platform.
      {"reserved location file name",
       [](const test::TempDir& d) {
#ifndef _WIN32  // there the name is a device, not a file
         // Its content is a proper location with the node the hotspot leads to, which leaves the
         // name as the fault.
         std::ofstream(d.File("aux.X")) << Decl() << "LocationRecord { \"aux.X\"; \"\";\n"
                                        << " NodeRecord { \"garden.dds\"; 1; 0; }\n}\n";
#endif
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Hotspot("aux.X", 1, 0) + " }\n");
       },
       "Garden.X: node 1: hotspot 1: location file \"aux.X\" is a name Windows cannot open"},
      {"reserved picture name in a folder",
       [](const test::TempDir& d) {
#ifndef _WIN32
         // The folder must exist before the picture can be written into it. The name is reserved
         // despite its folder, its extension and its mixed case.
         std::filesystem::create_directory(d.File("art"));
         WritePlain(d, "art/Com3.dds", 2048, 770);
#endif
         WriteGarden(d, "", " NodeRecord { \"art/Com3.dds\"; 1; 0; }\n");
       },
       "Garden.X: node 1: picture \"art/Com3.dds\" is a name Windows cannot open"},
      {"sound name ending in a dot",
       [](const test::TempDir& d) {
#ifndef _WIN32
         // Windows drops a trailing dot, so there this name would mean wind.wav.
         test::WriteBytes(d.File("wind.wav."), Wav(22050));
#endif
         WriteGarden(d, "wind.wav.", " NodeRecord { \"garden.dds\"; 1; 0; }\n");
       },
       "Garden.X: sound \"wind.wav.\" is a name Windows cannot open"},
#ifndef _WIN32
      {"links in a circle",
       [](const test::TempDir& d) {
         // The first argument is the link's target, resolved from the folder the link is in, and
         // it need not exist yet. Following either link leads back to the other without end, so
         // opening one fails, and the checker has to report that as a finding.
         std::filesystem::create_symlink("LoopB.X", d.File("LoopA.X"));
         std::filesystem::create_symlink("LoopA.X", d.File("LoopB.X"));
         WriteGarden(d, "", " NodeRecord { \"garden.dds\"; 1; 0;\n" + Hotspot("LoopA.X", 1, 0) + " }\n");
       },
       "Garden.X: node 1: hotspot 1: leads to \"LoopA.X\", which is missing or not a location file"},
#endif
  };
  auto findings = [](const test::TempDir& d) { return CheckWorld(d.path.string()).findings; };
  auto has = [](const std::vector<std::string>& all, const std::string& part) {
    for (const std::string& f : all)
      if (f.find(part) != std::string::npos) return true;
    return false;
  };
  // The unbroken world is checked once, before the cases, to learn what it reports by itself.
  test::TempDir whole;
  test::WriteSmallWorld(whole.path);
  const std::vector<std::string> baseline = findings(whole);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // If the unbroken world already gave this finding, the case would pass without its change
    // having done anything.
    EXPECT_FALSE(has(baseline, c.finding));
    // A fresh world for each case, so no fault carries over into the next. The world has to be
    // written before breakIt, which replaces some of its files and adds others.
    test::TempDir dir;
    test::WriteSmallWorld(dir.path);
    c.breakIt(dir);
    const std::vector<std::string> got = findings(dir);
    // The lambda runs only when the expectation fails, and then lists what the checker did report.
    EXPECT_TRUE(has(got, c.finding)) << [&] {
      std::string all;
      for (const std::string& f : got) all += "\n  " + f;
      return all;
    }();
  }
}

// Every board's painted pieces lie where its own click wins; painted where the counters' squares used to be (at
// the cell's corner, 20 rows down, as wide as the pitch), the bottom of a square is heard as the next row's cell.
TEST(CheckTest, BoardPiecesArePaintedWhereTheirClicksWin) {
  for (unsigned type = 2; type <= 6; ++type) {
    const layout::Board board = layout::BoardOf(type);
    // A board without pieces would have no problems to find, and the next check would pass for
    // nothing.
    EXPECT_GT(board.count, 0) << "type " << type;
    EXPECT_EQ(BoardProblems(board), std::vector<std::string>{}) << "type " << type;
  }
  // A copy of board 5, so moving its painted rectangles leaves the layout itself alone. It shows
  // that BoardProblems can find a fault and not just return an empty list.
  layout::Board old = layout::BoardOf(5);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const int x = layout::kCounterX[j], y = layout::kCounterY[i];
      // The width and height are the distance to the next column and row; the last ones have no
      // next, so 52 stands in.
      const int w = (j < 7 ? layout::kCounterX[j + 1] : x + 52) - x,
                h = (i < 7 ? layout::kCounterY[i + 1] : y + 52) - y;
      // Pieces are stored row by row, 8 to a row, and the rectangle includes its last column and
      // row, hence the - 1. For the first piece, x = 292, y = 200, w = 51 and h = 49 give (292,
      // 220) to (342, 268).
      old.pieces[i * 8 + j].painted = {x, y + 20, x + w - 1, y + 20 + h - 1};
    }
  const std::vector<std::string> problems = BoardProblems(old);
  // An assertion, because the next line reads the first element and an empty list would have none.
  ASSERT_FALSE(problems.empty());
  // Piece numbers in the message count from 1, so piece 9 is index 8, the first of the second row.
  // That row starts at 200 + 49 = 249, and the painted square reaches down to 268.
  EXPECT_EQ(problems[0],
            "board piece 1 is painted at (292, 220) to (342, 268), but a click at (292, 265) reaches piece 9");
}

}  // namespace
}  // namespace velmora
