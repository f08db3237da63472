// The location's rules at their edges: fail branches, inclusive bounds, drags, the turn band, node types.
#include "location/LocationFixture.h"
#include "puzzles/CounterPuzzle.h"
#include "puzzles/DialPuzzle.h"
#include "puzzles/MemorySquarePuzzle.h"
#include "puzzles/NumberPuzzle.h"
#include "puzzles/PegPuzzle.h"
#include "state/NodeTypes.h"

namespace velmora {
namespace {

using test::Coded;
using test::Hot;
using test::LocationFixture;

// A location of its own for the rules below: node 7 holds
//   R1: picture 200..300 x 300..400 to node 9 (view 100, pass sound yes.wav, delay 50) when flag 2 is 1, else to
//       node 8 (view 1234, sound no.wav, delay 700);
//   R2: picture 600..700 x 300..400, Forward, to "Other.X" node 1 and assigning flag 5 = 1;
// node 8 and 9 are plain; nodes 20..28 have types 0..8.
struct RulesFixture : LocationFixture {
  RulesFixture() {
    std::string nodes;
    for (int type = 0; type <= 8; ++type)
      nodes += " NodeRecord { \"q.dds\"; " + std::to_string(20 + type) + "; " + std::to_string(type) + "; }\n";
    std::ofstream("Rules.X") << "xof 0303txt 0032\n"
                             << LocationTemplatesText() << "LocationRecord { \"Rules.X\"; \"\";\n"
                             << " NodeRecord { \"p.dds\"; 7; 0;\n"
                             << "  HotspotRecord { 0; \"yes.wav\"; \"no.wav\"; \"\"; 9; 100; \"\"; 8; 1234; "
                                "200; 300; 400; 300; 3; 50; 700;\n   FlagRuleRecord { 0; 2; 1; }\n  }\n"
                             << "  HotspotRecord { 0; \"\"; \"\"; \"Other.X\"; 1; 0; \"\"; 0; 0; "
                                "600; 300; 400; 700; 3; 0; 0;\n   FlagRuleRecord { 1; 5; 1; }\n  }\n"
                             << " }\n NodeRecord { \"q.dds\"; 8; 0; }\n NodeRecord { \"q.dds\"; 9; 0; }\n"
                             << nodes << "}\n";
    loc->Load("Rules.X", 7, 512);
  }
};

TEST(LocationRulesTest, TheFailBranchTakesItsOwnNodeViewDelayAndSound) {
  RulesFixture f;
  f.Click(250, 330);  // flag 2 is 0: fail
  EXPECT_EQ(f.loc->State(), LocationState::Waiting);
  f.Frame(700);
  EXPECT_EQ(f.Node(), 7u);  // the delay has not passed yet
  EXPECT_FALSE(f.Playing("no.wav"));
  f.Frame(1);
  EXPECT_EQ(f.Node(), 8u);
  EXPECT_EQ(f.loc->View()->Position(), 1234.0f);
  EXPECT_TRUE(f.Playing("no.wav"));
  EXPECT_FALSE(f.Playing("yes.wav"));

  f.loc->GoToNode(7, 512);
  f.flags.Set(2, 1);
  f.Click(250, 330);  // pass: its own delay, sound, node and view
  f.Frame(50);
  EXPECT_EQ(f.Node(), 7u);
  f.Frame(1);
  EXPECT_EQ(f.Node(), 9u);
  EXPECT_EQ(f.loc->View()->Position(), 100.0f);
  EXPECT_TRUE(f.Playing("yes.wav"));
}

TEST(LocationRulesTest, HotspotBoundsAreInclusiveOnAllFourEdges) {
  // At view 512 screen x is picture x left of the middle, and picture y is screen y + 20.
  struct Case {
    int32_t x, y;
    bool inside;
  } const cases[] = {
      {200, 280, true},  {300, 380, true},  {200, 380, true},  {300, 280, true},  {199, 330, false},
      {301, 330, false}, {250, 279, false}, {250, 381, false}, {199, 279, false}, {301, 381, false},
  };
  for (const Case& c : cases) {
    RulesFixture f;
    f.MoveTo(c.x, c.y);
    EXPECT_EQ(f.mouse->CursorId(), c.inside ? CursorForward : CursorNeutral) << c.x << ", " << c.y;
  }
}

TEST(LocationRulesTest, DraggingWithTheButtonHeldClicksAgain) {
  RulesFixture f;
  f.flags.Set(2, 1);
  f.MoveTo(500, 600);  // on no hotspot
  f.platform.mouse.Press();
  f.Poll();
  EXPECT_EQ(f.loc->State(), LocationState::Idle);
  f.MoveTo(250, 330);  // held, moved onto R1: a click
  EXPECT_EQ(f.loc->State(), LocationState::Waiting);
}

TEST(LocationRulesTest, TheTurnBandRunsFromRow50To750) {
  struct Case {
    int32_t x, y;
    bool turns;
  } const cases[] = {{50, 50, true},   {50, 750, true},   {50, 49, false},  {50, 751, false},  {0, 400, true},
                     {100, 400, true}, {101, 400, false}, {896, 400, true}, {895, 400, false}, {1023, 400, true}};
  for (const Case& c : cases) {
    RulesFixture f;
    f.MoveTo(c.x, c.y);
    EXPECT_EQ(f.loc->View()->IsTurning(), c.turns) << c.x << ", " << c.y;
  }
}

TEST(LocationRulesTest, AChangeOfFileAssignsNoFlags) {
  RulesFixture f;
  f.MoveTo(512, 400);
  f.Click(650 - 1, 330);  // R2 (picture 648 at view 512, right of the middle: column 512 + 1 + 136)
  f.MoveTo(512, 400);
  ASSERT_EQ(f.loc->State(), LocationState::Fading);
  for (int i = 0; i < 70; ++i) f.Frame(16);
  EXPECT_EQ(f.loc->File()->Header()->FileName, "Other.X");
  EXPECT_EQ(f.flags.Find(5)->value, 0u);
}

TEST(LocationRulesTest, NodeTypesGetTheirPuzzlesFromTheRealFactory) {
  RulesFixture f;
  for (uint32_t type = 0; type <= 8; ++type) {
    f.loc->GoToNode(20 + type, 0);
    Puzzle* p = f.loc->CurrentPuzzle();
    switch (type) {
      case 2: EXPECT_NE(dynamic_cast<DialPuzzle*>(p), nullptr); break;
      case 3: EXPECT_NE(dynamic_cast<PegPuzzle*>(p), nullptr); break;
      case 4: EXPECT_NE(dynamic_cast<NumberPuzzle*>(p), nullptr); break;
      case 5: EXPECT_NE(dynamic_cast<CounterPuzzle*>(p), nullptr); break;
      case 6: EXPECT_NE(dynamic_cast<MemorySquarePuzzle*>(p), nullptr); break;
      default: EXPECT_EQ(p, nullptr) << "type " << type; break;
    }
  }
  // Type 7 and above is a close-up like type 1: the edges do not turn it.
  f.loc->GoToNode(28, 0);
  f.MoveTo(20, 400);
  EXPECT_FALSE(f.loc->View()->IsTurning());
}

}  // namespace
}  // namespace velmora
