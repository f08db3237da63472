/*
 * Writes two location files and their pictures into a temporary directory, loads the first at node
 * 7, and offers helpers that move, click and pass time. Mouse input reaches the location through
 * Poll and time through Frame, so a test decides the order of both. Derived fixtures can write
 * further files and load them in place of the first.
 */
#pragma once
// A location over a small world written for each test, with a scripted mouse and a manual clock: the fixture the
// location's tests share.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "doubles/HeadlessPlatform.h"
#include "location/Location.h"
#include "media/Picture.h"

namespace velmora::test {

// Gives each picture point its own colour, so a pixel read back tells where it came from: (200,
// 300) becomes 0xFF0C812C. It holds while x and y stay below 4096; a larger x would run into the
// alpha byte.
inline uint32_t Coded(uint32_t x, uint32_t y) { return 0xFF000000u | (x << 12) | (y & 0xFFF); }

// Arguments come as left, top, right, bottom, but the record stores bottom before right. The pass
// view is fixed at 300, the fail view at 512 and the fail delay at 0. `extra` lands inside the
// record's braces, which is where flag rules belong.
inline std::string Hot(int l, int t, int r, int b, int cursor, int passNode, const std::string& extra = "",
                       const std::string& passFile = "", int passDelay = 0, const std::string& passSound = "",
                       const std::string& failSound = "", int failNode = 7) {
  return "  HotspotRecord { 0; \"" + passSound + "\"; \"" + failSound + "\"; \"" + passFile + "\"; " +
         std::to_string(passNode) + "; 300; \"\"; " + std::to_string(failNode) + "; 512; " + std::to_string(l) + "; " +
         std::to_string(t) + "; " + std::to_string(b) + "; " + std::to_string(r) + "; " + std::to_string(cursor) +
         "; " + std::to_string(passDelay) + "; 0;\n" + extra + "  }\n";
}

// Member order matters: the directory exists before cwd enters it, and loc, declared last, is
// destroyed before the flags it points to.
struct LocationFixture : test::InputFixture {
  test::TempDir dir;
  test::ScopedCwd cwd{dir.path};
  test::ManualClock clock;
  GameFlags flags;
  std::unique_ptr<Location> loc;

  LocationFixture() {
    // Only flag 7 starts at 1. Ids 99 and 12, used by H5's rules, are not in the table.
    for (uint32_t id = 2; id <= 10; ++id) flags.Append(id, id == 7 ? 1 : 0);
    test::WriteDdsArgb("p.dds", 2048, 770, Coded);
    test::WriteDdsArgb("q.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF336699u; });
    const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
    // The stream is a temporary, so the file is closed and complete when the statement ends,
    // before Load reads it.
    std::ofstream("Room.X") << decl << "LocationRecord { \"Room.X\"; \"wind.wav\";\n NodeRecord { \"p.dds\"; 7; 0;\n"
                            << Hot(200, 300, 300, 400, 3, 8)                             // H1
                            << Hot(250, 300, 350, 400, 5, 9)                             // H2 overlaps H1
                            << Hot(400, 300, 450, 400, 3, 8, "", "", 1500, "creak.wav")  // H3 delayed
                            << Hot(200, 500, 300, 600, 3, 8, "   FlagRuleRecord { 0; 2; 1; }\n", "", 0, "", "buzz.wav")
                            << Hot(400, 500, 450, 600, 3, 7,
                                   "   FlagRuleRecord { 0; 99; 1; }\n   FlagRuleRecord { 1; 5; 1; }\n"
                                   "   FlagRuleRecord { 1; 12; 1; }\n")                     // H5 assigns
                            << Hot(200, 650, 300, 700, 3, 1, "", "Other.X", 0, "door.wav")  // H6 fades
                            << " }\n NodeRecord { \"q.dds\"; 8; 1; }\n}\n";
    std::ofstream("Other.X") << decl << "LocationRecord { \"Other.X\"; \"birds.wav\";\n"
                             << " NodeRecord { \"q.dds\"; 1; 0; }\n}\n";
    // Six cursor pictures so that cursor changes take.
    const char* cursors[6] = {"cur0.dds", "cur1.dds", "cur2.dds", "cur3.dds", "cur4.dds", "cur5.dds"};
    for (uint32_t id = 0; id < 6; ++id) {
      test::WriteDdsArgb(cursors[id], 8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
      mouse->AddCursor(cursors[id], 0, 0, id);
    }
    mouse->SetCursor(CursorNeutral);
    mouse->Poll();
    loc = std::make_unique<Location>(device.get(), &flags, &platform.audio);
    loc->SetTurnEdges(100, 896);
    loc->Load("Room.X", 7, 512);
  }
  // The scripted mouse takes offsets, so the target is turned into one from the last polled
  // position. A target beyond the pointer's bounds is not reached.
  void MoveTo(int32_t x, int32_t y) {
    platform.mouse.Move(x - mouse->X(), y - mouse->Y());
    Poll();
  }
  // The device polls first so the location sees this step's state; the clock does not advance.
  void Poll() {
    mouse->Poll();
    loc->OnMouse(*mouse, timeGetTime());
  }
  // Press and release get a poll each, so the location sees both changes, after the pointer has
  // already arrived.
  void Click(int32_t x, int32_t y) {
    MoveTo(x, y);
    platform.mouse.Press();
    Poll();
    platform.mouse.Release();
    Poll();
  }
  // Advances the clock before updating, and does not poll the mouse.
  void Frame(uint32_t ms) {
    clock.Advance(ms);
    loc->Update(timeGetTime());
  }
  uint32_t Node() const { return loc->File()->CurrentNode()->Record()->NodeID; }
  bool Playing(const std::string& file) const { return platform.audio.Find(file) >= 0; }
};

}  // namespace velmora::test
