/*
 * Fits booleans, 64-bit integers and times into a settings store through its int and string
 * entries. An integer is split over two suffixed keys, while a time becomes the decimal text of
 * one signed 64-bit number, with its kind in the top two bits. Local times are packed as UTC and
 * converted back on reading, so they keep their moment when the device changes zone.
 */
#include "settings_codec.h"

#include <charconv>

#include "date_time.h"
#include "tc/log.h"

namespace progression {
namespace {
constexpr uint64_t kLocalBit = 1ULL << 63;
constexpr uint64_t kUtcBit = 1ULL << 62;
// The low 62 bits hold the ticks; kMaxTicks is below 2^62, so it never reaches the kind bits.
constexpr uint64_t kTicksMask = kUtcBit - 1;
}  // namespace

void setBool(tc::Settings& s, const std::string& key, bool value) { s.setInt(key, value ? 1 : 0); }

bool getBool(const tc::Settings& s, const std::string& key, bool def) {
  if (!s.hasKey(key)) return def;
  return s.getInt(key, def ? 1 : 0) != 0;
}

void setInt64(tc::Settings& s, const std::string& key, int64_t value) {
  auto u = static_cast<uint64_t>(value);
  // For example, 4294967298 is stored as low 2 and high 1.
  s.setInt(key + "_lowBits", static_cast<int32_t>(static_cast<uint32_t>(u & 0xFFFFFFFFu)));
  s.setInt(key + "_highBits", static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
}

bool hasInt64(const tc::Settings& s, const std::string& key) {
  // One half is enough to count as present; getInt64 reads the absent half as 0.
  return s.hasKey(key + "_lowBits") || s.hasKey(key + "_highBits");
}

int64_t getInt64(const tc::Settings& s, const std::string& key, int64_t def) {
  if (!hasInt64(s, key)) return def;
  // Going through uint32_t keeps a negative low half from spreading its sign over the high half.
  auto low = static_cast<uint32_t>(s.getInt(key + "_lowBits", 0));
  auto high = static_cast<uint32_t>(s.getInt(key + "_highBits", 0));
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

std::string packTime(TickTime t) {
  int64_t ticks = t.ticks < 0 ? 0 : (t.ticks > kMaxTicks ? kMaxTicks : t.ticks);
  uint64_t bits = 0;
  switch (t.kind) {
    case TimeKind::Unspecified:
      bits = static_cast<uint64_t>(ticks);
      break;
    case TimeKind::Utc:
      bits = static_cast<uint64_t>(ticks) | kUtcBit;
      break;
    case TimeKind::Local:
      bits = static_cast<uint64_t>(localToUtcTicks(ticks)) | kLocalBit;
      break;
  }
  // The local flag is the sign bit, so packed local times appear as negative numbers.
  return std::to_string(static_cast<int64_t>(bits));
}

std::optional<TickTime> unpackTime(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  auto bits = static_cast<uint64_t>(value);
  int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
  if (ticks > kMaxTicks) return std::nullopt;
  if (bits & kLocalBit) {
    if (bits & kUtcBit) return std::nullopt;  // both kind bits: not something we ever write
    return TickTime{utcToLocalTicks(ticks), TimeKind::Local};
  }
  // A UTC time comes back as Local, so packing and unpacking does not preserve that kind.
  if (bits & kUtcBit) return TickTime{utcToLocalTicks(ticks), TimeKind::Local};
  return TickTime{ticks, TimeKind::Unspecified};
}

void setPackedTime(tc::Settings& s, const std::string& key, TickTime t) { s.setString(key, packTime(t)); }

TickTime getPackedTime(const tc::Settings& s, const std::string& key) {
  // An absent key reads as "0", which unpacks to tick 0 without a warning.
  std::string text = s.getString(key, "0");
  if (auto t = unpackTime(text)) return *t;
  tc::logWarning("Settings key " + key + " holds no packed time (\"" + text + "\"); read as 0001-01-01");
  return {};
}

}  // namespace progression
