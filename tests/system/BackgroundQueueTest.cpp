#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "system/BackgroundQueue.h"

namespace velmora {
namespace {

// Holds the queue's thread in its first job, so that the jobs after it are surely still waiting when the test
// goes on.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }
  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

constexpr int kJobs = 1000;

// What the jobs did, written on the queue's thread and read by the test's after Flush or the end.
struct Record {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
};

void PostNumbered(BackgroundQueue& queue, Record& record) {
  for (int i = 0; i < kJobs; ++i)
    queue.Post([&record, i] {
      record.order.push_back(i);
      record.threads.push_back(std::this_thread::get_id());
    });
}

// The numbered jobs, queued behind one that holds the queue until the gate opens; opens it.
void PostNumberedBehindGate(BackgroundQueue& queue, Gate& gate, Record& record) {
  queue.Post([&gate] { gate.Wait(); });
  PostNumbered(queue, record);
  gate.Open();
}

TEST(BackgroundQueueTest, JobsRunInTheOrderPostedOffTheCallersThread) {
  Record record;
  BackgroundQueue queue;
  PostNumbered(queue, record);
  queue.Flush();
  ASSERT_EQ(record.order.size(), static_cast<size_t>(kJobs));
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(record.order[i], i);
  for (const std::thread::id id : record.threads) {
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(id, record.threads.front()) << "one thread runs them all";
  }
}

TEST(BackgroundQueueTest, FlushWaitsForEveryJobPostedBeforeIt) {
  Gate gate;
  Record record;
  BackgroundQueue queue;
  PostNumberedBehindGate(queue, gate, record);
  queue.Flush();
  EXPECT_EQ(record.order.size(), static_cast<size_t>(kJobs));
  queue.Flush();  // nothing posted since: returns at once
  EXPECT_EQ(record.order.size(), static_cast<size_t>(kJobs));
}

TEST(BackgroundQueueTest, TheEndRunsEveryJobPostedBeforeIt) {
  Gate gate;
  Record record;
  {
    BackgroundQueue queue;
    PostNumberedBehindGate(queue, gate, record);
  }
  ASSERT_EQ(record.order.size(), static_cast<size_t>(kJobs));
  EXPECT_EQ(record.order.back(), kJobs - 1);
}

TEST(BackgroundQueueTest, NoThreadBeforeTheFirstPost) {
  BackgroundQueue queue;
  EXPECT_FALSE(queue.Started());
  queue.Flush();  // nothing to wait for, and no reason for a thread
  EXPECT_FALSE(queue.Started());
  bool ran = false;
  queue.Post([&] { ran = true; });
  EXPECT_TRUE(queue.Started());
  queue.Flush();
  EXPECT_TRUE(ran);
  BackgroundQueue unused;  // an end with no thread to join
}

}  // namespace
}  // namespace velmora
