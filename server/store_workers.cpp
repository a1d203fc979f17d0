#include "server/store_workers.h"

#include <algorithm>

namespace tc::server {

StoreWorkers::StoreWorkers(int threads, size_t queueMax) : queueMax_(queueMax) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { run(); });
}

StoreWorkers::~StoreWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

bool StoreWorkers::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= queueMax_) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void StoreWorkers::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left to do
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    // A job answers its own request, failures included; one that throws all the same must not
    // take a worker with it.
    try {
      job();
    } catch (...) {
    }
    lock.lock();
  }
}

}  // namespace tc::server
