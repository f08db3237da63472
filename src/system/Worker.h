#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

namespace velmora {

// One step of a short spin: tells the processor that this thread is waiting on another.
void SpinPause();

// A second core for work split with the caller (the perspective warp draws one part of a view on it while the
// caller draws the other). One job at a time, handed over without allocation or locks; between jobs the worker
// sleeps on a futex rather than spinning.
class Worker {
 public:
  Worker();
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  // Runs `job(context)` on the worker's thread; Wait() returns once it has finished.
  void Start(void (*job)(void*), void* context);
  // Spins a little before sleeping: a job split with the caller is usually moments from done.
  void Wait();

 private:
  enum State : uint32_t { kIdle, kPosted, kDone, kQuit };
  void Run();
  std::atomic<uint32_t> state_{kIdle};
  void (*job_)(void*) = nullptr;
  void* context_ = nullptr;
  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace velmora
