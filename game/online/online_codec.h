#pragma once
// Text helpers of the leaderboard protocol: standard Base64 and the server's clock unit.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace online {

// RFC 4648 alphabet with '=' padding.
std::string base64Encode(std::string_view bytes);

// 100-nanosecond ticks since 0001-01-01 00:00 UTC (proleptic Gregorian), the unit "k" is sent in.
int64_t utcTicks(std::chrono::system_clock::time_point when);
int64_t utcTicksNow();

// Ticks from 0001-01-01 to the Unix epoch.
inline constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
inline constexpr int64_t kTicksPerSecond = 10000000LL;

}  // namespace online
