// From the shell's start to the first frame shown, with the full world (the credit box is never shown here).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Game.h"
#include "app/Shell.h"
#include "doubles/HeadlessPlatform.h"

using namespace velmora;

namespace {

void BM_StartToFirstFrame(benchmark::State& state) {
  const std::filesystem::path world = VELMORA_BENCH_WORLD_DIR;
  if (!std::filesystem::exists(world / kStartFile)) {
    state.SkipWithError("no generated world: build with VELMORA_WORLD=full");
    return;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(world);
  for (auto _ : state) {
    auto platform = std::make_unique<HeadlessPlatform>();
    auto shell = std::make_unique<Shell>(*platform, [](RenderDevice& d, Window& w, Platform& p) {
      return std::unique_ptr<ShellGame>(std::make_unique<Game>(&d, &w, &p));
    });
    shell->CreateMainWindow();
    if (!shell->InitDevice()) state.SkipWithError("the device could not be made");
    while (shell->FrameCount() == 0 && shell->Step()) {
    }
    benchmark::DoNotOptimize(platform->presenter->Frame().data());
    state.PauseTiming();  // the shutdown is not part of the start
    shell.reset();
    platform.reset();
    state.ResumeTiming();
  }
  std::filesystem::current_path(before);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
