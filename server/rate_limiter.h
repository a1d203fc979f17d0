#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tc::server {

// Token bucket per peer address for the posting endpoints. The protocol has
// no credential, so this only bounds how fast one address can write.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // perMinute 0 turns the limit off; burst is the bucket size.
  RateLimiter(int perMinute, int burst);
  // `count` every `period`; count 0 turns the limit off.
  RateLimiter(int count, std::chrono::seconds period, int burst);

  // Takes one from the key's bucket; false when it is empty (nothing taken).
  bool allow(const std::string& peer, Clock::time_point now = Clock::now());
  // Whether allow() would let one through now, without taking it.
  bool hasRoom(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };

  void forgetIdle(Clock::time_point now);
  Bucket& refill(const std::string& key, Clock::time_point now);

  double perSecond_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
};

}  // namespace tc::server
