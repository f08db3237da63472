// The real game inside the real shell: what reaches it through the window procedure and the shell's own view.
#include <fstream>

#include "TestSupport.h"
#include "app/Game.h"
#include "app/Shell.h"
#include "doubles/HeadlessPlatform.h"

namespace velmora {
namespace {

struct Probe {
  int updates = 0, windGraphsBefore = -1, windGraphsAfter = -1;
  uint32_t row717 = 0, row718 = 0, row767 = 0;
};

// The real game, with a hook on each update so the test can act from inside the frame loop.
class ProbeGame : public Game {
 public:
  ProbeGame(RenderDevice* d, Window* w, HeadlessPlatform* p, Probe& probe)
      : Game(d, w, p), platform_(p), window_(w), probe_(probe) {}
  void Update(uint32_t now) override {
    ++probe_.updates;
    if (probe_.updates == 3) {
      probe_.windGraphsBefore = CountWind();
      platform_->audio.Raise(static_cast<size_t>(platform_->audio.Find("wind.wav")), EC_COMPLETE);
    }
    if (probe_.updates == 6) {
      probe_.windGraphsAfter = CountWind();
      const MemoryPresenter& shown = *platform_->presenter;
      probe_.row717 = shown.At(500, 717), probe_.row718 = shown.At(500, 718), probe_.row767 = shown.At(500, 767);
      PostMessage(window_, WM_CHAR, 27, 0);
    }
    Game::Update(now);
  }
  int CountWind() const {
    int n = 0;
    for (size_t i = 0; i < platform_->audio.Count(); ++i) n += platform_->audio.At(i).file == "wind.wav";
    return n;
  }

 private:
  HeadlessPlatform* platform_;
  Window* window_;
  Probe& probe_;
};

TEST(ShellGameTest, FinishedSoundsReachTheLocationsSoundsAndTheBarIsDrawnThroughTheShellsView) {
  test::TempDir dir;
  test::ScopedCwd cwd(dir.path);
  test::WriteDdsArgb("pano.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF808080u; });
  std::ofstream(kStartFile) << "xof 0303txt 0032\n"
                            << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"wind.wav\";\n"
                            << " NodeRecord { \"pano.dds\"; 7; 0; }\n}\n";
  HeadlessPlatform platform;
  Probe probe;
  Shell shell(platform, [&probe](RenderDevice& d, Window& w, Platform& p) -> std::unique_ptr<ShellGame> {
    return std::make_unique<ProbeGame>(&d, &w, static_cast<HeadlessPlatform*>(&p), probe);
  });
  EXPECT_EQ(shell.Run(), 0);
  // The loop's completion went window procedure -> game -> location -> sound set, which replayed the loop.
  EXPECT_EQ(probe.windGraphsBefore, 1);
  EXPECT_EQ(probe.windGraphsAfter, 2);
  // A frame drawn by the shell: the bottom bar starts at row 718 in the view the shell set up.
  EXPECT_EQ(probe.row717, 0xFF808080u);
  EXPECT_EQ(probe.row718, 0xFF000000u);
  EXPECT_EQ(probe.row767, 0xFF000000u);
}

// The shell releases the device before the game (its fixed order): nothing the game owns may touch the device
// on the way out, with a puzzle (its pictures and sprite) and a screen open. The sanitizer build watches.
class ScriptedGame : public Game {
 public:
  ScriptedGame(RenderDevice* d, Window* w, HeadlessPlatform* p) : Game(d, w, p), platform_(p), window_(w) {}
  void Update(uint32_t now) override {
    ++updates;
    if (updates == 3) platform_->mouse.Move(160 - Mouse()->X(), 20 - Mouse()->Y());  // over About
    if (updates == 4) platform_->mouse.Press();
    if (updates == 6) PostMessage(window_, WM_CHAR, 27, 0);
    Game::Update(now);
  }
  int updates = 0;
  ~ScriptedGame() override { EXPECT_NE(Screen(), nullptr); }

 private:
  HeadlessPlatform* platform_;
  Window* window_;
};

TEST(ShellGameTest, ShutdownWithAPuzzleAndAScreenOpenTouchesNoReleasedDevice) {
  test::TempDir dir;
  test::ScopedCwd cwd(dir.path);
  test::WriteDdsArgb("pano.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF808080u; });
  std::ofstream(kStartFile) << "xof 0303txt 0032\n"
                            << LocationTemplatesText() << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
                            << " NodeRecord { \"pano.dds\"; 7; 2; }\n NodeRecord { \"pano.dds\"; 3; 0; }\n}\n";
  HeadlessPlatform platform;
  Shell shell(platform, [](RenderDevice& d, Window& w, Platform& p) -> std::unique_ptr<ShellGame> {
    return std::make_unique<ScriptedGame>(&d, &w, static_cast<HeadlessPlatform*>(&p));
  });
  EXPECT_EQ(shell.Run(), 0);
  EXPECT_EQ(shell.CleanupCount(), 1);
}

}  // namespace
}  // namespace velmora
