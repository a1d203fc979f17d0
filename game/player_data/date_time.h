#pragma once
// Dates as the save data holds them: 100-nanosecond ticks since 0001-01-01 00:00:00, and the
// date text of the lives clock. The text pattern is the one of the culture-independent
// general date and time ("MM/dd/yyyy HH:mm:ss"), so a change of region settings can never
// make a stored date unreadable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tc/clock.h"

namespace progression {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 86'400LL * kTicksPerSecond;
// 9999-12-31 23:59:59.9999999, the last representable moment.
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999LL;

struct CivilTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const CivilTime&) const = default;
};

// Ticks in [0, kMaxTicks]; whole seconds (the rest is dropped).
CivilTime civilFromTicks(int64_t ticks);
// Empty for a date that does not exist or lies outside years 1 to 9999.
std::optional<int64_t> ticksFromCivil(const CivilTime& c);

// The device's time zone at that moment (daylight saving included).
int64_t utcToLocalTicks(int64_t utcTicks);
int64_t localToUtcTicks(int64_t localTicks);
int64_t nowLocalTicks(const tc::WallClock& clock);

std::string formatGeneralDateTime(int64_t localTicks);
// Exactly the pattern formatGeneralDateTime writes; empty otherwise.
std::optional<int64_t> parseGeneralDateTime(std::string_view text);
// The text of 0001-01-01 00:00:00, the "never" of the lives clock.
std::string minDateTimeText();

}  // namespace progression
