#pragma once
// The generated full world as the benchmarks' working folder, and the game the shell makes in it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/Game.h"
#include "app/Shell.h"

namespace velmora::bench {

// For the scope: the world is the working folder; without one the benchmark is skipped (Ok() is false).
class InWorld {
 public:
  explicit InWorld(benchmark::State& state) : before_(std::filesystem::current_path()) {
    const std::filesystem::path world = VELMORA_BENCH_WORLD_DIR;
    ok_ = std::filesystem::exists(world / kStartFile);
    if (ok_)
      std::filesystem::current_path(world);
    else
      state.SkipWithError("no generated world: build with VELMORA_WORLD=full");
  }
  ~InWorld() { std::filesystem::current_path(before_); }
  InWorld(const InWorld&) = delete;
  InWorld& operator=(const InWorld&) = delete;
  bool Ok() const { return ok_; }

 private:
  std::filesystem::path before_;
  bool ok_ = false;
};

inline std::unique_ptr<ShellGame> MakeGame(RenderDevice& device, Window& window, Platform& platform) {
  return std::make_unique<Game>(&device, &window, &platform);
}

}  // namespace velmora::bench
