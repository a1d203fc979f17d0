#pragma once
// Wall-clock time (dates, lives that recover while the game is closed, daily rewards).
// Tests pin or move it; nothing in the game reads the system clock any other way.
#include <cstdint>
#include <optional>

namespace tc {

class WallClock {
 public:
  // Milliseconds since 1970-01-01 UTC.
  int64_t nowUnixMs() const;
  // 100-nanosecond ticks since 0001-01-01 UTC (the packed time the save data uses).
  int64_t nowTicks() const { return unixMsToTicks(nowUnixMs()); }

  // From now on the clock reads unixMs (an earlier advance no longer adds to it).
  void pin(int64_t unixMs) {
    pinned_ = unixMs;
    offsetMs_ = 0;
  }
  bool pinned() const { return pinned_.has_value(); }
  void advanceMs(int64_t ms);
  void unpin() {
    pinned_.reset();
    offsetMs_ = 0;
  }

  static constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
  static constexpr int64_t unixMsToTicks(int64_t ms) { return kTicksAtUnixEpoch + ms * 10000; }
  static constexpr int64_t ticksToUnixMs(int64_t ticks) { return (ticks - kTicksAtUnixEpoch) / 10000; }

 private:
  std::optional<int64_t> pinned_;
  int64_t offsetMs_ = 0;
};

}  // namespace tc
