#include "system/Worker.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace velmora {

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
  state_.notify_one();
  thread_.join();
}

void Worker::Start(void (*job)(void*), void* context) {
  job_ = job;
  context_ = context;
  state_.store(kPosted, std::memory_order_release);
  state_.notify_one();
}

void Worker::Wait() {
  constexpr int kSpins = 1000;
  for (int i = 0; i < kSpins && state_.load(std::memory_order_acquire) == kPosted; ++i) SpinPause();
  for (uint32_t s = state_.load(std::memory_order_acquire); s == kPosted; s = state_.load(std::memory_order_acquire))
    state_.wait(s, std::memory_order_acquire);
  if (state_.load(std::memory_order_relaxed) == kDone) state_.store(kIdle, std::memory_order_relaxed);
}

void Worker::Run() {
  for (;;) {
    uint32_t s = state_.load(std::memory_order_acquire);
    while (s != kPosted && s != kQuit) {
      state_.wait(s, std::memory_order_acquire);
      s = state_.load(std::memory_order_acquire);
    }
    if (s == kQuit) return;
    job_(context_);
    state_.store(kDone, std::memory_order_release);
    state_.notify_one();
  }
}

}  // namespace velmora
