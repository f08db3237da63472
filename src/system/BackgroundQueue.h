#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora {

// Slow work taken off the caller's thread (a settings file's write, a screenshot's encoding, a picture's decode):
// jobs run one at a time, in the order posted, on a thread of the queue's own. The thread starts on the first post,
// so a queue nothing is posted to costs no thread. A job keeps its owner's state under its owner's lock; the
// queue only orders the jobs.
class BackgroundQueue {
 public:
  // A job that captures no more than a pointer or two is kept without allocating.
  using Job = std::function<void()>;

  BackgroundQueue() = default;
  ~BackgroundQueue();  // runs every job posted so far, then joins the thread
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;

  void Post(Job job);
  // Returns once every job posted before the call has run. Never called from a job: it would wait for itself.
  void Flush();
  // True once the first post has started the thread.
  bool Started() const;

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable posted_;  // the thread waits for a job or the end
  std::condition_variable ran_;     // Flush waits for the jobs before it
  std::deque<Job> jobs_;
  uint64_t postedCount_ = 0, ranCount_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace velmora
