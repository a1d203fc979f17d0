/*
 * Keeps a token bucket per key: allow() and hasRoom() both go through refill(), which credits the
 * time elapsed, all under one mutex.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace tc::server {

RateLimiter::RateLimiter(int perMinute, int burst) : RateLimiter(perMinute, std::chrono::seconds(60), burst) {}

// 30 per 60 s gives 0.5 tokens a second. Burst is at least 1, or no bucket could hold the whole
// token allow() takes.
RateLimiter::RateLimiter(int count, std::chrono::seconds period, int burst)
    : perSecond_(period.count() > 0 ? count / static_cast<double>(period.count()) : 0), burst_(std::max(1, burst)) {}

RateLimiter::Bucket& RateLimiter::refill(const std::string& key, Clock::time_point now) {
  // Sweeps before the lookup, so the bucket returned cannot be the one erased.
  forgetIdle(now);
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    double elapsed = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + elapsed * perSecond_);
    b.last = now;
  }
  return b;
}

bool RateLimiter::allow(const std::string& peer, Clock::time_point now) {
  // Also keeps a zero rate from reaching the division in forgetIdle().
  if (perSecond_ <= 0) return true;
  std::lock_guard lock(mutex_);
  Bucket& b = refill(peer, now);
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

bool RateLimiter::hasRoom(const std::string& key, Clock::time_point now) {
  if (perSecond_ <= 0) return true;
  std::lock_guard lock(mutex_);
  return refill(key, now).tokens >= 1.0;
}

void RateLimiter::forgetIdle(Clock::time_point now) {
  // A full bucket carries no state worth keeping; dropping those keeps the
  // table small when many addresses come and go.
  if (now - lastSweep_ < std::chrono::seconds(60)) return;
  lastSweep_ = now;
  // Burst 5 at 0.5 a second: after 10 s idle even an empty bucket is full, just like a new one.
  double refillSeconds = burst_ / perSecond_;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    double idle = std::chrono::duration<double>(now - it->second.last).count();
    if (idle >= refillSeconds) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tc::server
