// A burst of F12 over the full world: the longest frame while 60 presses arrive, one a frame, against the frame of
// a 60 Hz display (16.7 ms). The shots are written on the writer's thread meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "BenchWorld.h"
#include "doubles/HeadlessPlatform.h"

using namespace velmora;

namespace {

void BM_ScreenshotBurst(benchmark::State& state) {
  const std::filesystem::path shots = std::filesystem::temp_directory_path() / "velmora-bench-shots";
  const bench::InWorld world(state);
  if (!world.Ok()) return;
  double longest = 0;
  for (auto _ : state) {
    HeadlessPlatform platform;
    Shell shell(platform, bench::MakeGame);
    PlayerKeys keys;
    keys.screenshotFolder = shots.string();
    shell.SetPlayerKeys(std::move(keys));
    shell.CreateMainWindow();
    if (!shell.InitDevice()) state.SkipWithError("the device could not be made");
    while (shell.FrameCount() < 10 && shell.Step()) {
    }
    for (int press = 0; press < 60; ++press) {
      PostMessage(shell.GetWindow(), WM_KEYDOWN, VK_F12, 0);
      const auto start = std::chrono::steady_clock::now();
      for (const int frame = shell.FrameCount(); shell.FrameCount() == frame && shell.Step();) {
      }
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.PauseTiming();
    shell.FinishScreenshots();
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
  std::filesystem::remove_all(shots);
}
BENCHMARK(BM_ScreenshotBurst)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
