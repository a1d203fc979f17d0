#include "online_codec.h"

namespace online {

int64_t utcTicks(std::chrono::system_clock::time_point when) {
  using Tick = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  // floor, so an instant before the epoch never rounds up into the next tick
  return kTicksAtUnixEpoch + std::chrono::floor<Tick>(when.time_since_epoch()).count();
}

int64_t utcTicksNow() { return utcTicks(std::chrono::system_clock::now()); }

}  // namespace online
