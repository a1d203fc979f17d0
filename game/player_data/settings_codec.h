#pragma once
// The encodings the game uses on top of the settings store's integers, floats and strings:
// booleans, 64-bit integers and packed points in time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tc/settings.h"

namespace progression {

// A boolean is the integer 1 or 0 under its key; any other integer reads as true.
void setBool(tc::Settings& s, const std::string& key, bool value);
bool getBool(const tc::Settings& s, const std::string& key, bool def = false);

// A 64-bit integer is two integers under "<key>_lowBits" and "<key>_highBits".
void setInt64(tc::Settings& s, const std::string& key, int64_t value);
// `def` when neither half is stored; a missing half reads as 0.
int64_t getInt64(const tc::Settings& s, const std::string& key, int64_t def = 0);
bool hasInt64(const tc::Settings& s, const std::string& key);

enum class TimeKind { Unspecified, Utc, Local };

// A point in time as ticks since 0001-01-01 00:00:00 in the clock its kind names.
struct TickTime {
  int64_t ticks = 0;
  TimeKind kind = TimeKind::Unspecified;
  bool operator==(const TickTime&) const = default;
};

// Packed time: a signed decimal 64-bit number. Local times are stored as their UTC ticks
// with bit 63 set, UTC times with bit 62 set, unspecified ones as they are.
std::string packTime(TickTime t);
// The local time the text stands for ("0" is 0001-01-01 00:00:00); empty when it is not
// a packed time.
std::optional<TickTime> unpackTime(std::string_view text);

void setPackedTime(tc::Settings& s, const std::string& key, TickTime t);
// "0" when absent; a value that is not a packed time reads as 0001-01-01 too (and is logged).
TickTime getPackedTime(const tc::Settings& s, const std::string& key);

}  // namespace progression
