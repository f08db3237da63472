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
  Set(kQuit);
  thread_.join();
}

// The state changes under the mutex that a sleeper holds while it tests the state and until it sleeps, so the
// change is either seen by that test or made after the sleeper has gone to sleep, and the notify then wakes it.
// (A wait on the atomic itself could sleep through the change: the standard library's notify skips the wake when
// it reads no sleeper, and nothing ordered that read after the store.)
void Worker::Set(State state) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.store(state, std::memory_order_release);
  }
  changed_.notify_all();
}

void Worker::Start(void (*job)(void*), void* context) {
  job_ = job;
  context_ = context;
  Set(kPosted);
}

void Worker::Wait() {
  constexpr int kSpins = 1000;
  for (int i = 0; i < kSpins; ++i) {
    if (state_.load(std::memory_order_acquire) != kPosted) return;
    SpinPause();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return state_.load(std::memory_order_relaxed) != kPosted; });
}

void Worker::Run() {
  constexpr int kRunSpins = 200;
  for (;;) {
    void (*job)(void*) = nullptr;
    void* context = nullptr;
    // A caller drawing frames back to back posts again within moments: look a little before sleeping.
    for (int i = 0; i < kRunSpins && state_.load(std::memory_order_acquire) == kIdle; ++i) SpinPause();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return state_.load(std::memory_order_relaxed) != kIdle; });
      if (state_.load(std::memory_order_relaxed) == kQuit) return;
      job = job_;
      context = context_;
    }
    job(context);
    Set(kIdle);
  }
}

}  // namespace velmora
