#pragma once
// A fixed set of store connections shared by the worker threads: a request leases one and
// hands it back when the lease ends, waiting while every connection is busy.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tc::server {

template <class Connection>
class ConnectionPool {
 public:
  class Lease {
   public:
    Lease(ConnectionPool& pool, Connection* c) : pool_(pool), c_(c) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.giveBack(c_); }
    Connection* operator->() { return c_; }

   private:
    ConnectionPool& pool_;
    Connection* c_;
  };

  // make(i) opens connection i; the first one may also create the tables.
  template <class Make>
  void open(int size, Make make) {
    if (size < 1) size = 1;
    for (int i = 0; i < size; ++i) {
      all_.push_back(make(i));
      idle_.push_back(all_.back().get());
    }
  }

  // prepare(c) runs on the taken connection before it is handed out; if it throws, the
  // connection goes back to the pool and the error travels on.
  template <class Prepare>
  Lease lease(Prepare prepare) {
    Connection* c = take();
    try {
      prepare(*c);
    } catch (...) {
      giveBack(c);
      throw;
    }
    return Lease(*this, c);
  }
  Lease lease() { return Lease(*this, take()); }

 private:
  Connection* take() {
    std::unique_lock lock(mutex_);
    free_.wait(lock, [this] { return !idle_.empty(); });
    Connection* c = idle_.back();
    idle_.pop_back();
    return c;
  }
  void giveBack(Connection* c) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(c);
    }
    free_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable free_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
};

}  // namespace tc::server
