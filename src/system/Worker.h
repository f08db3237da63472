#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace velmora {

// One step of a short spin: tells the processor that this thread is waiting on another.
void SpinPause();

// A second core for work split with the caller (the perspective warp draws one part of a view on it while the
// caller draws the other). One job at a time, handed over without allocation. The caller spins a little on the
// state for the result; a side that sleeps does so on a condition variable, and every change of the state is made
// under its mutex, so no ordering of the two threads can lose a wake-up.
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
  enum State : uint32_t { kIdle, kPosted, kQuit };
  void Set(State state);
  void Run();
  // Written only under mutex_; read without it only by the two short spins (the caller's takes the job's results).
  std::atomic<uint32_t> state_{kIdle};
  std::mutex mutex_;
  std::condition_variable changed_;
  void (*job_)(void*) = nullptr;
  void* context_ = nullptr;
  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace velmora
