// From the shell's start to the first frame shown, with the full world (the credit box is never shown here).
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "doubles/HeadlessPlatform.h"
#include "system/Clock.h"
#include "system/Messages.h"

using namespace velmora;

namespace {

void BM_StartToFirstFrame(benchmark::State& state) {
  const bench::InWorld world(state);
  if (!world.Ok()) return;
  for (auto _ : state) {
    auto platform = std::make_unique<HeadlessPlatform>();
    auto shell = std::make_unique<Shell>(*platform, bench::MakeGame);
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
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

// A whole frame of the game standing still at the start view of the full world, as the shell makes and presents it
// (the location, its outlines' cursors, the menu row, the bar, the pointer): arg 1 is 0 for the plain game, 1 with
// the hotspot reveal held, 2 in author mode (its overlay); arg 0: flat or perspective. The clock goes by hand, 16 ms
// a frame.
void BM_GameFrameReveal(benchmark::State& state) {
  const bench::InWorld world(state);
  if (!world.Ok()) return;
  clock::UseManual(1000);
  {
    HeadlessPlatform platform;
    Shell shell(platform, bench::MakeGame);
    shell.CreateMainWindow();
    if (!shell.InitDevice()) state.SkipWithError("the device could not be made");
    Game& game = *static_cast<Game*>(shell.Game());
    game.SetProjection(state.range(0) != 0 ? Projection::Perspective : Projection::Flat);
    platform.mouse.Move(512, 400);  // off the menu row, over no hotspot's edge
    if (state.range(1) == 1) game.OnKey(VK_H);
    if (state.range(1) == 2) game.SetAuthorMode([] { return std::vector<std::string>{}; });
    auto frame = [&] {
      clock::Advance(16);
      while (shell.Queue().Size() > 0) shell.Step();
      shell.Step();
    };
    for (int i = 0; i < 200; ++i) frame();  // settled: the menu row gone, the messages faded, the warp kept
    for (auto _ : state) frame();
    benchmark::DoNotOptimize(platform.presenter->Frame().data());
  }
  clock::UseReal();
}
BENCHMARK(BM_GameFrameReveal)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace
