#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tc::server {

// Threads for the store's work that waits (a lookup, a commit, a probe write), so it never runs
// on an event loop, where one slow request would hold up every connection of that loop. The
// queue is bounded: a job past it is refused, and its request answered at once.
class StoreWorkers {
 public:
  StoreWorkers(int threads, size_t queueMax);
  ~StoreWorkers();  // runs every job already queued, then stops
  StoreWorkers(const StoreWorkers&) = delete;
  StoreWorkers& operator=(const StoreWorkers&) = delete;

  // False when the queue is full or the workers are stopping: the job will not run.
  bool submit(std::function<void()> job);
  size_t threads() const { return threads_.size(); }

 private:
  void run();

  size_t queueMax_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tc::server
