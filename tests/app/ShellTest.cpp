#include <functional>
#include <vector>

#include "TestSupport.h"
#include "app/Shell.h"
#include "doubles/HeadlessPlatform.h"

namespace velmora {
namespace {

// What the fake game was asked to do and told, for the test to read.
struct Seen {
  int updates = 0;
  int draws = 0;
  int loads = 0;
  int destroyed = 0;
  std::vector<uint64_t> keys;
  std::vector<std::string> notices;
  std::vector<uint32_t> updateTimes, drawTimes;
};

class FakeGame : public ShellGame {
 public:
  FakeGame(Seen& j, Window& w, std::function<void(FakeGame&)> onUpdate)
      : j_(j), w_(w), onUpdate_(std::move(onUpdate)) {}
  ~FakeGame() override { ++j_.destroyed; }
  void Load(const char*, uint32_t node, uint32_t view) override {
    EXPECT_EQ(node, 7u);
    EXPECT_EQ(view, 512u);
    ++j_.loads;
  }
  void Update(uint32_t now) override {
    ++j_.updates;
    j_.updateTimes.push_back(now);
    if (onUpdate_) onUpdate_(*this);
  }
  void Draw(uint32_t now) override {
    ++j_.draws;
    j_.drawTimes.push_back(now);
  }
  void OnKey(uint64_t key) override { j_.keys.push_back(key); }
  void Notify(std::string_view text) override { j_.notices.emplace_back(text); }
  Window& window() { return w_; }
  Seen& seen() { return j_; }

 private:
  Seen& j_;
  Window& w_;
  std::function<void(FakeGame&)> onUpdate_;
};

GameFactory Factory(Seen& j, const std::function<void(FakeGame&)>& onUpdate) {
  return [&j, onUpdate](RenderDevice&, Window& w, Platform&) { return std::make_unique<FakeGame>(j, w, onUpdate); };
}

TEST(ShellTest, KeysWithoutACharacterReachTheGame) {
  HeadlessPlatform platform;
  Seen j;
  Shell shell(platform, Factory(j, [](FakeGame& g) {
                if (g.seen().updates == 1) PostMessage(&g.window(), WM_KEYDOWN, VK_F5, 0);
                if (g.seen().updates == 2) PostMessage(&g.window(), WM_CHAR, 27, 0);
              }));
  EXPECT_EQ(shell.Run(), 0);
  EXPECT_EQ(j.keys, std::vector<uint64_t>{VK_F5});
}

// The program's keys say on the frame what they did: the volume, the window, and the screenshot once written.
TEST(ShellTest, TheProgramsKeysTellThePlayerWhatTheyDid) {
  HeadlessPlatform platform;
  Seen j;
  test::TempDir dir;
  test::ScopedCwd cwd(dir.path);
  Shell* shell = nullptr;
  Shell s(platform, Factory(j, [&shell](FakeGame& g) {
            Window* w = &g.window();
            switch (g.seen().updates) {
              case 1: PostMessage(w, WM_CHAR, '-', 0); break;
              case 2: PostMessage(w, WM_KEYDOWN, VK_F11, 0); break;
              case 3: PostMessage(w, WM_KEYDOWN, VK_F12, 0); break;
              case 4: shell->FinishScreenshots(); break;  // written: told before the next frame
              case 5: PostMessage(w, WM_CHAR, 27, 0); break;
              default: break;
            }
          }));
  shell = &s;
  EXPECT_EQ(s.Run(), 0);
  ASSERT_EQ(j.notices.size(), 3u);
  EXPECT_EQ(j.notices[0], "Volume 90%");
  EXPECT_EQ(j.notices[1], "Full screen");  // the headless window starts as a window
  EXPECT_EQ(j.notices[2].rfind("Screenshot saved: velmora-", 0), 0u) << j.notices[2];
  EXPECT_EQ(j.notices[2].find('/'), std::string::npos) << "the name, not the path";
}

TEST(ShellTest, QueuedEscapesCleanUpOnce) {
  HeadlessPlatform platform;
  Seen j;
  Shell shell(platform, Factory(j, [](FakeGame& g) {
                if (g.seen().updates == 3)
                  for (int i = 0; i < 4; ++i) PostMessage(&g.window(), WM_CHAR, 27, 0);
              }));
  EXPECT_EQ(shell.Run(), 0);
  EXPECT_EQ(shell.CleanupCount(), 1);
  EXPECT_EQ(j.destroyed, 1);
  EXPECT_EQ(j.updates, 3);
  EXPECT_EQ(j.draws, 3);
  EXPECT_EQ(platform.creditsShown, 1);
  ASSERT_NE(platform.presenter, nullptr);
}

TEST(ShellTest, DestroyInsideUpdateDefersCleanupAndSkipsTheDraw) {
  HeadlessPlatform platform;
  Seen j;
  Shell* shellPtr = nullptr;
  bool gameAliveAfterSend = false;
  Shell shell(platform, Factory(j, [&](FakeGame& g) {
                if (g.seen().updates == 2) {
                  SendMessage(&g.window(), WM_DESTROY, 0, 0);
                  gameAliveAfterSend = shellPtr->Game() != nullptr && g.seen().destroyed == 0;
                }
              }));
  shellPtr = &shell;
  EXPECT_EQ(shell.Run(), 0);
  EXPECT_TRUE(gameAliveAfterSend);
  EXPECT_EQ(j.updates, 2);
  EXPECT_EQ(j.draws, 1);  // the frame of the quitting update is not drawn
  EXPECT_EQ(shell.CleanupCount(), 1);
  EXPECT_EQ(j.destroyed, 1);
}

TEST(ShellTest, NoUpdateOrFrameWhileMessagesWait) {
  HeadlessPlatform platform;
  Seen j;
  int framesWhenPosted = -1;
  Shell* shellPtr = nullptr;
  Shell shell(platform, Factory(j, [&](FakeGame& g) {
                if (g.seen().updates == 1) {
                  framesWhenPosted = shellPtr->FrameCount();
                  for (int i = 0; i < 50; ++i) PostMessage(&g.window(), WM_CHAR, 'a', 0);
                  PostMessage(&g.window(), WM_CHAR, 27, 0);
                }
              }));
  shellPtr = &shell;
  shell.Run();
  // The update that posted still draws its frame; nothing else runs before the queue drains into the Escape.
  EXPECT_EQ(j.updates, 1);
  EXPECT_EQ(shell.FrameCount(), framesWhenPosted + 1);
}

// The clock is read once a frame: however long the update takes, the frame's drawing sees the update's time.
TEST(ShellTest, AFrameUpdatesAndDrawsAtOneTime) {
  test::ManualClock clock(5000);
  HeadlessPlatform platform;
  Seen j;
  Shell shell(platform, Factory(j, [&clock](FakeGame& g) {
                clock.Advance(7);  // the update's own work takes time
                if (g.seen().updates == 3) PostMessage(&g.window(), WM_CHAR, 27, 0);
              }));
  EXPECT_EQ(shell.Run(), 0);
  EXPECT_EQ(j.updateTimes, (std::vector<uint32_t>{5000, 5007, 5014}));
  EXPECT_EQ(j.drawTimes, j.updateTimes);
}

TEST(ShellTest, FramesAreClearedBlue) {
  HeadlessPlatform platform;
  Seen j;
  Shell shell(platform, Factory(j, nullptr));
  shell.CreateMainWindow();
  ASSERT_TRUE(shell.InitDevice());
  shell.RenderFrame(1000);
  ASSERT_NE(platform.presenter, nullptr);
  EXPECT_EQ(platform.presenter->At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(platform.presenter->At(1023, 767), 0xFF0000FFu);
  EXPECT_EQ(j.draws, 1);
}

// A device that cannot be made is a failure said as one: a message and status 1, the window never shown.
TEST(ShellTest, DeviceFailureSaysSoAndExitsOneWithoutShowingTheWindow) {
  for (bool failD3D : {true, false}) {
    HeadlessPlatform platform;
    platform.failDirect3D = failD3D;
    platform.failDevice = !failD3D;
    Seen j;
    Shell shell(platform, Factory(j, nullptr));
    testing::internal::CaptureStderr();
    EXPECT_EQ(shell.Run(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("velmora: cannot open a window: "), std::string::npos);
    EXPECT_EQ(j.loads, 0);
    EXPECT_FALSE(shell.GetWindow()->IsShown());
  }
}

TEST(ShellTest, OtherKeysAndPaintDoNothing) {
  HeadlessPlatform platform;
  Seen j;
  Shell shell(platform, Factory(j, nullptr));
  shell.CreateMainWindow();
  EXPECT_TRUE(shell.InitDevice());
  EXPECT_EQ(shell.WindowProc(nullptr, WM_CHAR, 'q', 0), 0);
  EXPECT_EQ(shell.WindowProc(nullptr, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(shell.CleanupCount(), 0);
  EXPECT_EQ(shell.Queue().Size(), 0u);
  shell.WindowProc(nullptr, WM_CHAR, 27, 0);
  EXPECT_EQ(shell.CleanupCount(), 1);
  EXPECT_EQ(shell.Device(), nullptr);
  shell.WindowProc(nullptr, WM_DESTROY, 0, 0);  // a second quit touches nothing
  EXPECT_EQ(shell.CleanupCount(), 1);
}

}  // namespace
}  // namespace velmora

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "app/Screenshots.h"

namespace velmora {
namespace {

// A burst of screenshots while the disk is slow: every press returns at once (the write waits on the writer's
// thread), shots beyond the waiting limit are refused and named, and the waiting ones are all written in the end,
// each under its own name.
TEST(ScreenshotWriterTest, ABurstNeverWaitsForTheDisk) {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, released = false;
  std::vector<std::pair<std::string, uint32_t>> written;  // path, first pixel
  ScreenshotWriter writer([&](const std::string& path, const uint32_t* pixels, uint32_t, uint32_t) {
    std::unique_lock<std::mutex> lock(m);
    entered = true;
    cv.notify_all();
    // The disk is held until the whole burst has been pressed (bounded, so a fault fails instead of hanging).
    if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return released; })) {
      released = true;  // a press waited for the disk: the test has failed, the rest need not wait too
      return false;
    }
    written.emplace_back(path, pixels[0]);
    return static_cast<bool>(std::ofstream(path) << "png");
  });
  test::TempDir dir;
  uint32_t frame[4 * 2] = {};
  testing::internal::CaptureStderr();
  int taken = 0;
  for (uint32_t press = 0; press < 60; ++press) {
    frame[0] = press;  // the frame as it was at this press
    taken += writer.Take(frame, 4, 2, 4, dir.path.string(), 1000000000) ? 1 : 0;
    if (press == 0) {  // the writer is busy with the first shot before the rest arrive
      std::unique_lock<std::mutex> lock(m);
      ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return entered; }));
    }
  }
  {
    std::lock_guard<std::mutex> lock(m);
    released = true;
  }
  cv.notify_all();
  const std::vector<std::string> paths = writer.Finish();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(taken, 1 + static_cast<int>(ScreenshotWriter::kMostWaiting));
  ASSERT_EQ(written.size(), static_cast<size_t>(taken));
  EXPECT_EQ(paths.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i].second, 0xFF000000u | i) << "shots keep their frames and their order";
    for (size_t j = 0; j < i; ++j) EXPECT_NE(written[i].first, written[j].first);
  }
  EXPECT_NE(said.find("screenshot skipped: 16 are still being written"), std::string::npos) << said;
  // Each press is told once, in order: the skipped ones as they were refused, the written ones as written.
  std::string report;
  int saved = 0, skipped = 0;
  while (writer.TakeReport(report)) (report.rfind("Screenshot saved: ", 0) == 0 ? saved : skipped)++;
  EXPECT_EQ(saved, taken);
  EXPECT_EQ(skipped, 60 - taken);
}

TEST(ScreenshotWriterTest, AFailedWriteIsToldWithWhy) {
  ScreenshotWriter writer([](const std::string&, const uint32_t*, uint32_t, uint32_t) {
    errno = ENOSPC;
    return false;
  });
  test::TempDir dir;
  uint32_t frame[4] = {};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(writer.Take(frame, 2, 2, 2, dir.path.string(), 1000000000));
  EXPECT_TRUE(writer.Finish().empty());
  testing::internal::GetCapturedStderr();
  std::string report;
  ASSERT_TRUE(writer.TakeReport(report));
  EXPECT_EQ(report, std::string("Screenshot not saved: ") + std::strerror(ENOSPC));
  EXPECT_FALSE(writer.TakeReport(report));
}

}  // namespace
}  // namespace velmora
