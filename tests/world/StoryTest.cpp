// The whole story of the generated world, played through the real Game as a player would click it.
#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "app/Game.h"
#include "doubles/HeadlessPlatform.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/CounterPuzzle.h"
#include "puzzles/DialPuzzle.h"
#include "puzzles/MemorySquarePuzzle.h"
#include "puzzles/NumberPuzzle.h"
#include "state/StoryFlags.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// How bright the fires' end of the hall looks from node 6, facing them (view 5300): the mean of the channels over
// the band where the braziers stand, in the flat view's columns.
double FireGlow(const PixelBuffer& px) {
  double sum = 0;
  int n = 0;
  for (uint32_t y = 300; y < 560; y += 2)
    for (int x = 5300 - 500; x <= 5300 + 500; x += 2) {
      const uint32_t c = px.At(static_cast<uint32_t>(x) % px.Width(), y);
      sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
      ++n;
    }
  return sum / (3.0 * n);
}

class Player {
 public:
  explicit Player(const fs::path& world, Projection projection = Projection::Flat) : cwd_(world) {
    game_ = std::make_unique<Game>(device_.device.get(), nullptr, &platform_);
    game_->SetProjection(projection);  // as the command line sets it, before the start
    game_->Load(kStartFile, kStartNode, kStartView);
  }

  Location& Loc() { return *game_->GetLocation(); }
  uint32_t Node() { return Loc().File()->CurrentNode()->Record()->NodeID; }
  std::string File() { return Loc().File()->Header()->FileName; }
  uint32_t Flag(uint32_t id) { return game_->Flags()->Find(id) ? game_->Flags()->Find(id)->value : 0; }

  void Frames(uint32_t ms, uint32_t step = 16) {
    for (uint32_t t = 0; t < ms; t += step) {
      clock_.Advance(step);
      game_->Update(timeGetTime());
      device_.device->BeginScene();
      game_->Draw(timeGetTime());
      device_.device->EndScene();
    }
  }

  // Through the middle of the screen first, so no turn cursor holds the pointer at the edges.
  void ClickScreen(int32_t x, int32_t y) {
    for (auto [tx, ty] : {std::pair{512, 400}, std::pair{x, y}}) {
      MouseDevice* m = game_->Mouse();
      platform_.mouse.Move(tx - m->X(), ty - m->Y());
      Frames(16);
    }
    platform_.mouse.Press();
    Frames(16);
    platform_.mouse.Release();
    Frames(16);
  }

  // A point of a fixed or puzzle node's picture, seen at view 512.
  void ClickPicture(int32_t px, int32_t py) { ClickScreen(px <= 511 ? px : px - 1, py - 20); }

  // The first hotspot of this node that leads to `node` (and `file`, when given): turn to it and click it.
  bool TakeHotspotTo(uint32_t node, const std::string& file = "") {
    for (const auto& h : Loc().File()->CurrentNode()->Hotspots()) {
      const HotspotRecord& r = *h->Record();
      if (r.PassNode != node || r.PassFile != file) continue;
      const int32_t cx = static_cast<int32_t>((r.Left + r.Right) / 2),
                    cy = static_cast<int32_t>((r.Top + r.Bottom) / 2);
      if (Loc().File()->CurrentNode()->Record()->Type == 0) {
        const int32_t width = static_cast<int32_t>(Loc().View()->Picture().Width());
        Loc().View()->SetPosition(static_cast<float>((cx + 212) % width));  // as if the player had turned
        ClickScreen(300, cy - 20);
      } else {
        ClickPicture(cx, cy);
      }
      Frames(3000, 50);  // any delay and fade run out
      return true;
    }
    return false;
  }

  // The pixels of the current node's picture, to see what it shows.
  const PixelBuffer& Picture() { return Loc().View()->Picture().GetSurface()->Pixels(); }
  uint32_t ScreenPixel(uint32_t x, uint32_t y) const { return device_.Pixel(x, y); }
  Game& TheGame() { return *game_; }

  template <typename P>
  P* Puzzle() {
    return dynamic_cast<P*>(Loc().CurrentPuzzle());
  }

 private:
  test::ScopedCwd cwd_;
  test::DeviceFixture device_;
  test::ManualClock clock_;
  HeadlessPlatform platform_;
  std::unique_ptr<Game> game_;
};

TEST(StoryTest, TheWorldCanBePlayedToItsEnd) {
  const fs::path world = VELMORA_TEST_WORLD_DIR;
  if (!fs::exists(world / ".generated")) GTEST_SKIP() << "no generated world";
  Player p(world);
  ASSERT_EQ(p.Node(), 7u);
  // Each hall's node 6 shows how many fires burn: it is brighter where a fire is lit.
  std::vector<double> hallGlow;
  auto seeHall = [&p, &hallGlow](const std::string& file) {
    EXPECT_EQ(p.File(), file);
    EXPECT_EQ(p.Node(), 6u);
    hallGlow.push_back(FireGlow(p.Picture()));
  };

  // The keypad: the code from the tablet opens the door.
  ASSERT_TRUE(p.TakeHotspotTo(1));
  ASSERT_TRUE(p.TakeHotspotTo(3));  // the door is still locked
  EXPECT_EQ(p.Node(), 1u);
  ASSERT_TRUE(p.TakeHotspotTo(2));
  ASSERT_NE(p.Puzzle<DialPuzzle>(), nullptr);
  std::vector<int> keys(DialPuzzle::kCombination.begin(), DialPuzzle::kCombination.begin() + 7);
  keys.push_back(11);  // enter
  for (int k : keys) {
    p.ClickPicture(layout::kDialKeyX[k % 4] + 40, layout::kDialKeyY[k / 4] + 50);
    p.Frames(320);
  }
  EXPECT_EQ(p.Flag(2), 1u);
  EXPECT_EQ(p.Node(), 3u);  // through the door

  ASSERT_TRUE(p.TakeHotspotTo(9));  // to the passage's end: the copy for two fires or more only once they burn
  EXPECT_EQ(p.Node(), 8u);
  ASSERT_TRUE(p.TakeHotspotTo(1, "GreatHall1.X"));  // the hall of one fire only once it burns
  EXPECT_EQ(p.File(), "GreatHall.X");

  // Stage 1: the counters.
  ASSERT_TRUE(p.TakeHotspotTo(14));
  CounterPuzzle* counters = p.Puzzle<CounterPuzzle>();
  ASSERT_NE(counters, nullptr);
  const int queens[8] = {0, 4, 7, 5, 2, 6, 1, 3};
  for (int r = 0; r < 8; ++r) {
    const CounterCell& c = counters->Board()->cells[static_cast<size_t>(r)][static_cast<size_t>(queens[r])];
    p.ClickPicture(c.x + 25, c.y + 25);
    if (r < 7) p.Frames(50);
  }
  p.Frames(100);
  EXPECT_EQ(p.Flag(5), 1u);
  seeHall("GreatHall.X");
  ASSERT_TRUE(p.TakeHotspotTo(21));  // the first fire, still cold: its close-up
  EXPECT_EQ(p.Node(), 11u);
  ASSERT_TRUE(p.TakeHotspotTo(21));  // kindle it
  EXPECT_EQ(p.Node(), 21u);
  EXPECT_EQ(p.Flag(7), 2u);
  ASSERT_TRUE(p.TakeHotspotTo(6, "GreatHall1.X"));  // back into the hall of one fire
  seeHall("GreatHall1.X");

  // Back to the chamber and in again: the passage leads into the hall as it now is.
  ASSERT_TRUE(p.TakeHotspotTo(1));
  ASSERT_TRUE(p.TakeHotspotTo(8, "AncientRoom.X"));
  ASSERT_TRUE(p.TakeHotspotTo(3));
  ASSERT_TRUE(p.TakeHotspotTo(1));  // the chamber's door
  ASSERT_TRUE(p.TakeHotspotTo(3));
  ASSERT_TRUE(p.TakeHotspotTo(9));  // the passage's end tells one fire from two by the second
  EXPECT_EQ(p.Node(), 8u);
  ASSERT_TRUE(p.TakeHotspotTo(1, "GreatHall1.X"));
  EXPECT_EQ(p.File(), "GreatHall1.X");
  ASSERT_TRUE(p.TakeHotspotTo(6));

  // Stage 2: the numbers.
  ASSERT_TRUE(p.TakeHotspotTo(15));
  NumberPuzzle* numbers = p.Puzzle<NumberPuzzle>();
  ASSERT_NE(numbers, nullptr);
  for (int j = 0; j < 4; ++j) {
    const NumberCell& cell = numbers->Board()->guess[0][static_cast<size_t>(j)];
    while (cell.value != numbers->Board()->hidden[static_cast<size_t>(j)].value)
      p.ClickPicture(cell.x + 30, cell.y + 30);
  }
  p.ClickPicture(511, 720);  // try
  // The answer shows; one more press collects it. Where the way back used to be, beside the board, it now
  // collects the result instead of stepping back and losing it.
  EXPECT_EQ(p.Node(), 15u);
  p.ClickPicture(120, 400);
  p.Frames(100);
  EXPECT_EQ(p.Flag(4), 1u);
  seeHall("GreatHall1.X");
  ASSERT_TRUE(p.TakeHotspotTo(22));
  ASSERT_TRUE(p.TakeHotspotTo(22));
  EXPECT_EQ(p.Flag(7), 3u);
  ASSERT_TRUE(p.TakeHotspotTo(6, "GreatHall2.X"));
  seeHall("GreatHall2.X");

  // Stage 3: the memory squares, ten levels.
  ASSERT_TRUE(p.TakeHotspotTo(16));
  MemorySquarePuzzle* memory = p.Puzzle<MemorySquarePuzzle>();
  ASSERT_NE(memory, nullptr);
  for (int level = 0; level <= 9; ++level) {
    while (memory->Phase() != MemoryPhase::AwaitInput) p.Frames(250, 250);
    for (int step = 0; step <= level; ++step) {
      const auto [r, c] = memory->Board()->sequence[static_cast<size_t>(step)];
      const MemoryCell& cell = memory->Board()->cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
      p.ClickPicture(cell.x + 50, cell.y + 50);
      p.Frames(320, 40);
      if (level == 9 && step == 9) break;
    }
    if (p.Node() != 16u) break;
  }
  p.Frames(100);
  EXPECT_EQ(p.Flag(6), 1u);
  seeHall("GreatHall2.X");
  ASSERT_TRUE(p.TakeHotspotTo(23));
  ASSERT_TRUE(p.TakeHotspotTo(23));
  EXPECT_EQ(p.Flag(10), 1u);
  ASSERT_TRUE(p.TakeHotspotTo(6, "GreatHall3.X"));
  seeHall("GreatHall3.X");
  // Each fire lit shows: the hall's view of the fires grows brighter with each.
  ASSERT_EQ(hallGlow.size(), 6u);
  for (size_t k : {1u, 3u, 5u}) EXPECT_GT(hallGlow[k], hallGlow[k - 1] + 2.0) << "after fire " << (k + 1) / 2;

  // The great door opens onto the courtyard.
  ASSERT_TRUE(p.TakeHotspotTo(1, "Sanctum.X"));
  EXPECT_EQ(p.File(), "Sanctum.X");
  EXPECT_EQ(p.Node(), 1u);

  // Round the fountain to the closing plaque, the ending; begin again sets the story back and leads to the start.
  ASSERT_TRUE(p.TakeHotspotTo(6));
  ASSERT_TRUE(p.TakeHotspotTo(2));
  ASSERT_TRUE(p.TakeHotspotTo(3));
  ASSERT_TRUE(p.TakeHotspotTo(4));
  EXPECT_EQ(p.Node(), 4u);
  ASSERT_TRUE(p.TakeHotspotTo(5));
  for (uint32_t flag = story::kFirstFlag; flag <= story::kLastFlag; ++flag)
    EXPECT_EQ(p.Flag(flag), story::StartValue(flag)) << "flag " << flag;
  ASSERT_TRUE(p.TakeHotspotTo(7, kStartFile));
  EXPECT_EQ(p.File(), kStartFile);
  EXPECT_EQ(p.Node(), kStartNode);

  // And through the story's rooms once more: a new morning finds the hall cold again.
  ASSERT_TRUE(p.TakeHotspotTo(1));
  ASSERT_TRUE(p.TakeHotspotTo(2));
  ASSERT_NE(p.Puzzle<DialPuzzle>(), nullptr);
  for (int k : keys) {
    p.ClickPicture(layout::kDialKeyX[k % 4] + 40, layout::kDialKeyY[k / 4] + 50);
    p.Frames(320);
  }
  EXPECT_EQ(p.Node(), 3u);
  ASSERT_TRUE(p.TakeHotspotTo(9));
  ASSERT_TRUE(p.TakeHotspotTo(1, "GreatHall1.X"));
  EXPECT_EQ(p.File(), "GreatHall.X");
  ASSERT_TRUE(p.TakeHotspotTo(6));
  EXPECT_NEAR(FireGlow(p.Picture()), hallGlow[0], 0.5);
}

// Started in perspective, the very first view is warped: its middle column is the flat view's, its edges are not.
TEST(StoryTest, TheStartViewIsInPerspective) {
  const fs::path world = VELMORA_TEST_WORLD_DIR;
  if (!fs::exists(world / ".generated")) GTEST_SKIP() << "no generated world";
  auto column = [](Player& p, uint32_t x) {
    std::vector<uint32_t> c;
    for (uint32_t y = 60; y < 700; ++y) c.push_back(p.ScreenPixel(x, y));
    return c;
  };
  // Which picture column each screen column looks at, down the view: the same for the middle column in both views
  // (perspective only spreads its rows), further out towards the edges in perspective.
  auto looksAt = [](Player& p, int32_t x) {
    std::vector<int32_t> c;
    for (int32_t y = 60; y < 700; y += 40) {
      int32_t px = 0, py = 0;
      p.Loc().View()->ScreenToImage(x, y, px, py);
      c.push_back(px);
    }
    return c;
  };
  std::vector<uint32_t> flatPixels[2];
  std::vector<int32_t> flatColumns[2];
  {
    Player p(world);
    p.Frames(16);
    for (int i = 0; i < 2; ++i) flatPixels[i] = column(p, i == 0 ? 4 : 1019);
    for (int i = 0; i < 2; ++i) flatColumns[i] = looksAt(p, i == 0 ? 512 : 4);
  }
  Player p(world, Projection::Perspective);
  p.Frames(16);
  EXPECT_TRUE(p.Loc().View()->DrawsInPerspective());
  EXPECT_NE(column(p, 4), flatPixels[0]);
  EXPECT_NE(column(p, 1019), flatPixels[1]);
  EXPECT_EQ(looksAt(p, 512), flatColumns[0]);
  EXPECT_NE(looksAt(p, 4), flatColumns[1]);
}

// The number board's way back is a button of its own, and it works before the game is finished.
TEST(StoryTest, TheNumberBoardsWayBackLeavesTheBoard) {
  const fs::path world = VELMORA_TEST_WORLD_DIR;
  if (!fs::exists(world / ".generated")) GTEST_SKIP() << "no generated world";
  Player p(world);
  p.Loc().Load("GreatHall.X", 15, 512);
  ASSERT_NE(p.Puzzle<NumberPuzzle>(), nullptr);
  ASSERT_TRUE(p.TakeHotspotTo(6));
  EXPECT_EQ(p.Node(), 6u);
}

}  // namespace
}  // namespace velmora
