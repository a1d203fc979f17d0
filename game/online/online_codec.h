#pragma once
// The server's clock unit, in which the leaderboard protocol sends its time stamps.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace online {

// 100-nanosecond ticks since 0001-01-01 00:00 UTC (proleptic Gregorian), the unit "k" is sent in.
int64_t utcTicks(std::chrono::system_clock::time_point when);
int64_t utcTicksNow();

// Ticks from 0001-01-01 to the Unix epoch.
inline constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
inline constexpr int64_t kTicksPerSecond = 10000000LL;

}  // namespace online
