#include "system/Worker.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace velmora {
namespace {

// Sleeps while the state still holds `value`, and wakes the sleeper: the futex on Linux. MinGW's library builds
// atomic waits on a shared pool of locks that can miss a wake (the warp then hangs), so Windows uses its own
// address wait, the same idea.
void SleepWhile(std::atomic<uint32_t>& state, uint32_t value) {
#ifdef _WIN32
  WaitOnAddress(&state, &value, sizeof value, INFINITE);
#else
  state.wait(value, std::memory_order_acquire);
#endif
}

void WakeSleeper(std::atomic<uint32_t>& state) {
#ifdef _WIN32
  WakeByAddressSingle(&state);
#else
  state.notify_one();
#endif
}

}  // namespace

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

Worker::Worker() : thread_([this] { Run(); }) {}

Worker::~Worker() {
  Wait();
  state_.store(kQuit, std::memory_order_release);
  WakeSleeper(state_);
  thread_.join();
}

void Worker::Start(void (*job)(void*), void* context) {
  job_ = job;
  context_ = context;
  state_.store(kPosted, std::memory_order_release);
  WakeSleeper(state_);
}

void Worker::Wait() {
  constexpr int kSpins = 1000;
  for (int i = 0; i < kSpins && state_.load(std::memory_order_acquire) == kPosted; ++i) SpinPause();
  for (uint32_t s = state_.load(std::memory_order_acquire); s == kPosted; s = state_.load(std::memory_order_acquire))
    SleepWhile(state_, s);
  if (state_.load(std::memory_order_relaxed) == kDone) state_.store(kIdle, std::memory_order_relaxed);
}

void Worker::Run() {
  for (;;) {
    uint32_t s = state_.load(std::memory_order_acquire);
    while (s != kPosted && s != kQuit) {
      SleepWhile(state_, s);
      s = state_.load(std::memory_order_acquire);
    }
    if (s == kQuit) return;
    job_(context_);
    state_.store(kDone, std::memory_order_release);
    WakeSleeper(state_);
  }
}

}  // namespace velmora
