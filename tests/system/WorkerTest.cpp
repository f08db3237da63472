#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "system/Worker.h"

namespace velmora {
namespace {

// One side's part of a round: a spin of its own length, then a run of stores into memory larger than the caches,
// as the warp ends its part with a band of pixels. The handover's store then waits behind them, which widens the
// window in which a sleeper and a waker can miss each other.
struct Part {
  std::vector<uint8_t> memory = std::vector<uint8_t>(size_t{4} << 20);
  size_t at = 0;
  int spins = 0;
  int stores = 0;
  uint64_t runs = 0;

  void Do() {
    for (int i = 0; i < spins; ++i) SpinPause();
    for (int i = 0; i < stores; ++i) {
      memory[at] = static_cast<uint8_t>(i);
      at = (at + 4096 + 64) % memory.size();
    }
    ++runs;  // read by the caller after Wait(): the sanitizer checks that Wait() hands the job's writes over
  }
};

// Runs `body` on a thread of its own and waits for it while it keeps reporting progress. A lost wake-up leaves a
// worker and its caller asleep for good: the watchdog then fails the test rather than hanging the suite, and leaves
// the frozen threads to the end of the process. Real time only bounds how long a freeze is waited for; nothing here
// asserts a speed.
class Watchdog {
 public:
  void Progress(uint64_t steps) {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_ = steps;
    changed_.notify_all();
  }
  // False if `body` made no progress for `stall`; `steps` then says how far it got.
  template <class Body>
  static bool Finishes(Body body, uint64_t* steps) {
    auto dog = std::make_shared<Watchdog>();
    std::thread([dog, body]() mutable {
      body(*dog);
      std::lock_guard<std::mutex> lock(dog->mutex_);
      dog->done_ = true;
      dog->changed_.notify_all();
    }).detach();
    constexpr auto kStall = std::chrono::seconds(30);
    std::unique_lock<std::mutex> lock(dog->mutex_);
    uint64_t seen = 0;
    for (;;) {
      const bool moved = dog->changed_.wait_for(lock, kStall, [&] { return dog->done_ || dog->steps_ != seen; });
      *steps = seen = dog->steps_;
      if (dog->done_) return true;
      if (!moved) return false;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t steps_ = 0;
  bool done_ = false;
};

// Start and Wait many times over with both threads under load (a busy thread for every core, so either may lose its
// core at any instruction), either side's part sometimes short and sometimes long, so that each meets the other
// spinning, going to sleep and asleep.
TEST(WorkerTest, StartAndWaitNeverLoseAWakeUpUnderLoad) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i)
    load.emplace_back([&stop] {
      while (!stop.load(std::memory_order_relaxed)) {
        for (int k = 0; k < 2000; ++k) SpinPause();
        std::this_thread::yield();
      }
    });
  constexpr uint64_t kRounds = 20000;
  auto late = std::make_shared<std::atomic<uint64_t>>(0);  // outlives a frozen body
  uint64_t rounds = 0;
  const bool finished = Watchdog::Finishes(
      [late](Watchdog& dog) {
        Worker worker;
        Part theirs, mine;
        std::minstd_rand random(12345);
        for (uint64_t round = 1; round <= kRounds; ++round) {
          theirs.spins = static_cast<int>(random() % 2000);
          theirs.stores = static_cast<int>(random() % 160);
          mine.spins = static_cast<int>(random() % 2000);
          mine.stores = static_cast<int>(random() % 160);
          worker.Start([](void* part) { static_cast<Part*>(part)->Do(); }, &theirs);
          mine.Do();
          worker.Wait();
          if (theirs.runs != round) late->fetch_add(1);
          dog.Progress(round);
        }
      },
      &rounds);
  stop = true;
  for (std::thread& t : load) t.join();
  ASSERT_TRUE(finished) << "the worker and its caller froze after " << rounds << " of " << kRounds << " rounds";
  EXPECT_EQ(late->load(), 0u) << "Wait() returned before the job had run";
}

// Waiting with nothing started returns at once, a job that outlasts the caller's spin is waited for asleep, and a
// worker dropped with a job under way finishes it first.
TEST(WorkerTest, AWaitOutlastingTheSpinAndADropWithAJobUnderWayBothFinish) {
  auto part = std::make_shared<Part>();
  part->spins = 400000;
  uint64_t steps = 0;
  ASSERT_TRUE(Watchdog::Finishes(
      [part](Watchdog&) {
        Worker worker;
        worker.Wait();
        worker.Start([](void* p) { static_cast<Part*>(p)->Do(); }, part.get());
        worker.Wait();
        worker.Start([](void* p) { static_cast<Part*>(p)->Do(); }, part.get());
      },
      &steps));
  EXPECT_EQ(part->runs, 2u);
}

}  // namespace
}  // namespace velmora
