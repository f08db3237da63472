#include "app/Game.h"

#include "TestSupport.h"
#include "platform/HeadlessPlatform.h"

namespace velmora {
namespace {

using test::DeviceFixture;
using test::TempDir;

struct GameFixture : DeviceFixture {
  HeadlessPlatform platform;
  TempDir dir;
  std::unique_ptr<test::ScopedCwd> cwd;
  std::unique_ptr<Game> game;
  GameFixture() {
    for (const CursorFile& c : kCursorFiles)
      test::WriteDdsArgb(dir.File(c.file), 128, 128, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    cwd = std::make_unique<test::ScopedCwd>(dir.path);
    game = std::make_unique<Game>(device.get(), nullptr, &platform);
  }
};

TEST(GameTest, FreshGameHasTheNineStartFlagsInOrder) {
  GameFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  std::vector<std::pair<uint32_t, uint32_t>> flags;
  for (const GameFlag& g : *f.game->Flags()) flags.emplace_back(g.id, g.value);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                                         {7, 1}, {8, 0}, {9, 0}, {10, 0}};
  EXPECT_EQ(flags, expected);
  GameFlags g = *f.game->Flags();
  g.Set(12, 1);
  g.Set(5, 3);
  EXPECT_EQ(g.Find(5)->value, 3u);
  EXPECT_EQ(g.Size(), 10u);
  EXPECT_EQ(g.Find(99), nullptr);
}

TEST(GameTest, StartsWithNeutralAtTheTopLeftAndTheCursorFollowsThePointer) {
  GameFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  MouseDevice* mouse = f.game->Mouse();
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->CursorId(), CursorNeutral);
  EXPECT_TRUE(mouse->IsCursorShown());
  EXPECT_EQ(f.device->CursorX(), 0);
  EXPECT_EQ(f.device->CursorY(), 0);
  f.platform.mouse.Move(200, 150);
  EXPECT_EQ(f.game->Update(), S_OK);
  EXPECT_EQ(f.device->CursorX(), 200);
  EXPECT_EQ(f.device->CursorY(), 150);
}

TEST(GameTest, PartlyBuiltGameRefusesToUpdateOrDraw) {
  DeviceFixture f;
  Game noMouse(f.device.get(), nullptr, nullptr);
  EXPECT_EQ(noMouse.Load(kStartFile, kStartNode, kStartView), E_FAIL);
  EXPECT_EQ(noMouse.Update(), E_FAIL);
  EXPECT_EQ(noMouse.Draw(), E_FAIL);
  Game noDevice(nullptr, nullptr, nullptr);
  EXPECT_EQ(noDevice.Load(kStartFile, kStartNode, kStartView), E_FAIL);
  EXPECT_EQ(noDevice.Flags(), nullptr);
}

}  // namespace
}  // namespace velmora
