#pragma once
// Wall-clock time (dates, lives that recover while the game is closed, daily rewards).
// Tests pin or move it; nothing in the game reads the system clock any other way.
#include <cstdint>
#include <limits>
#include <optional>

namespace tc {

// a + b, held at the ends of int64_t instead of overflowing.
constexpr int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

class WallClock {
 public:
  // Milliseconds since 1970-01-01 UTC.
  int64_t nowUnixMs() const;
  // 100-nanosecond ticks since 0001-01-01 UTC (the packed time the save data uses).
  int64_t nowTicks() const { return unixMsToTicks(nowUnixMs()); }

  // From now on the clock reads unixMs (an earlier advance no longer adds to it), held within
  // the years the save data can hold.
  void pin(int64_t unixMs) {
    pinned_ = clampUnixMs(unixMs);
    offsetMs_ = 0;
  }
  bool pinned() const { return pinned_.has_value(); }
  void advanceMs(int64_t ms);
  void unpin() {
    pinned_.reset();
    offsetMs_ = 0;
  }

  static constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
  // The moments the clock can read: 0001-01-01 00:00:00 to 9999-12-31 23:59:59.999 UTC, what a
  // packed time holds. Every reading, pinned or not, stays inside.
  static constexpr int64_t kMinUnixMs = -62135596800000LL;
  static constexpr int64_t kMaxUnixMs = 253402300799999LL;
  static constexpr int64_t clampUnixMs(int64_t ms) {
    return ms < kMinUnixMs ? kMinUnixMs : ms > kMaxUnixMs ? kMaxUnixMs : ms;
  }
  static constexpr int64_t unixMsToTicks(int64_t ms) { return kTicksAtUnixEpoch + clampUnixMs(ms) * 10000; }
  static constexpr int64_t ticksToUnixMs(int64_t ticks) { return (ticks - kTicksAtUnixEpoch) / 10000; }

 private:
  std::optional<int64_t> pinned_;
  int64_t offsetMs_ = 0;
};

}  // namespace tc
