/*
 * Post queues a job under the mutex and wakes Run, which takes jobs from the front; Flush compares
 * the two counters to learn when earlier jobs are done.
 */
#include "system/BackgroundQueue.h"

#include <utility>

namespace velmora {

BackgroundQueue::~BackgroundQueue() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  posted_.notify_all();
  if (thread_.joinable()) thread_.join();  // it runs what is waiting first
}

void BackgroundQueue::Post(Job job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    ++postedCount_;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  posted_.notify_all();
}

void BackgroundQueue::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Fixed on entry: with 5 posted and 3 run it waits for 5, however many are posted meanwhile.
  const uint64_t target = postedCount_;
  ran_.wait(lock, [&] { return ranCount_ >= target; });
}

bool BackgroundQueue::Started() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return thread_.joinable();
}

void BackgroundQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    posted_.wait(lock, [this] { return !jobs_.empty() || stop_; });
    if (jobs_.empty()) return;  // stopping, and every job has run
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Released while the job runs, so other threads, and the job itself, can call Post meanwhile.
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes before it counts as run
    lock.lock();
    ++ranCount_;
    ran_.notify_all();
  }
}

}  // namespace velmora
