// The wall clock and the settings store through the driver, for setting up and checking cases
// that depend on the date or on what was saved.
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "json_driver.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Beyond this an advance would run the packed save times past the year 9999.
constexpr double kMaxAdvanceSeconds = 250'000'000'000.0;

ordered_json clockAnswer(tc::Engine& engine) {
  ordered_json a = JsonDriver::ok();
  a["unixMs"] = engine.clock().nowUnixMs();
  return a;
}

ordered_json storedValues(const tc::Settings& s) {
  ordered_json all = ordered_json::object();
  // The last branch takes whatever is neither int nor float as a string; std::get would throw if
  // the store gained a fourth type.
  for (const auto& [key, value] : s.values()) {
    if (auto* i = std::get_if<int>(&value))
      all[key] = *i;
    else if (auto* f = std::get_if<float>(&value))
      all[key] = *f;
    else
      all[key] = std::get<std::string>(value);
  }
  return all;
}

// The store keeps a key's type; a value for a key that exists is taken in that type, so a
// whole number written to a float key stays a float the game can read back.
bool checkValue(const tc::Settings& s, const std::string& key, const json& v, std::string* why) {
  const auto& values = s.values();
  auto it = values.find(key);
  // Null asks for removal, so it fits a key of any type and also a key that does not exist.
  if (v.is_null()) return true;
  if (v.is_string()) {
    if (it != values.end() && !std::holds_alternative<std::string>(it->second)) {
      *why = "\"" + key + "\" holds a number, not a text";
      return false;
    }
    return true;
  }
  if (!v.is_number()) {
    *why = "\"" + key + "\" takes a number, a text or null (to remove it)";
    return false;
  }
  if (it != values.end() && std::holds_alternative<std::string>(it->second)) {
    *why = "\"" + key + "\" holds a text, not a number";
    return false;
  }
  // An existing key decides the type; a new key takes it from how the number is written, so 2
  // makes an int and 2.0 a float.
  const bool floatKey = it != values.end() ? std::holds_alternative<float>(it->second) : v.is_number_float();
  const double d = v.get<double>();
  if (floatKey) {
    // A number can be finite as a double and still too big for a float: 1e39 is refused, as the
    // largest float is about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
      *why = "\"" + key + "\" needs a finite number";
      return false;
    }
    return true;
  }
  // A fraction part of zero is accepted for an int key: 3.0 passes and is stored as 3, while 3.5
  // is refused.
  if (!v.is_number_integer() && d != std::floor(d)) {
    *why = "\"" + key + "\" holds a whole number, not " + v.dump();
    return false;
  }
  // A double holds every 32-bit integer exactly, so the comparison is exact at both limits.
  if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
    *why = "\"" + key + "\" needs a whole number that fits 32 bits";
    return false;
  }
  return true;
}

// Expects a value that checkValue() has accepted; it does no range or type checks of its own, and
// the narrowing to int or float relies on that.
void writeValue(tc::Settings& s, const std::string& key, const json& v) {
  if (v.is_null()) {
    s.deleteKey(key);
  } else if (v.is_string()) {
    s.setString(key, v.get<std::string>());
  } else {
    auto it = s.values().find(key);
    // Must stay the same rule as in checkValue(), or a number checked as one type would be written
    // as the other.
    const bool floatKey = it != s.values().end() ? std::holds_alternative<float>(it->second) : v.is_number_float();
    if (floatKey)
      s.setFloat(key, v.get<float>());
    else
      s.setInt(key, static_cast<int>(std::llround(v.get<double>())));
  }
}

}  // namespace

ordered_json JsonDriver::clock(const json& cmd) {
  tc::WallClock& wall = engine_.clock();
  const bool advance = cmd.contains("advance"), set = cmd.contains("set");
  if (advance && set) return error("clock takes \"advance\" or \"set\", not both");
  // The same moments as --clock: 1970 to the end of 9999, what the save data's times hold.
  const int64_t now = wall.nowUnixMs();
  const std::string range = "from 0 to " + std::to_string(tc::WallClock::kMaxUnixMs) + " (the end of 9999)";
  if (advance) {
    const json& v = cmd["advance"];
    if (!v.is_number() || !std::isfinite(v.get<double>())) return error("\"advance\" must be a number of seconds");
    const double seconds = v.get<double>();
    if (seconds < 0) return error("the clock can not go backwards (\"advance\" is " + v.dump() + ")");
    if (seconds > kMaxAdvanceSeconds || static_cast<double>(now) + seconds * 1000 > tc::WallClock::kMaxUnixMs)
      return error("\"advance\" is too far: the clock reads " + std::to_string(now) + " and goes " + range);
    wall.advanceMs(std::llround(seconds * 1000));
    step();
  } else if (set) {
    const json& v = cmd["set"];
    if (!v.is_number_integer()) return error("\"set\" must be milliseconds since 1970-01-01 UTC, a whole number");
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(tc::WallClock::kMaxUnixMs)
                               : v.get<int64_t>() < 0)
      return error("\"set\" must be " + range + ", not " + v.dump());
    const int64_t target = v.get<int64_t>();
    if (target < now)
      return error("the clock can not go backwards: it reads " + std::to_string(now) + ", \"set\" asks " +
                   std::to_string(target));
    wall.pin(target);
    step();
  }
  return clockAnswer(engine_);
}

// Without "set" it just lists the store. With it, the answer lists everything after the change,
// not only the keys that were named.
ordered_json JsonDriver::settings(const json& cmd) {
  tc::Settings& s = engine_.settings();
  if (cmd.contains("set")) {
    const json& changes = cmd["set"];
    if (!changes.is_object()) return error("\"set\" must be an object of keys and values");
    std::string why;
    // All checked before any is written, so a refused line changes nothing.
    for (auto& [key, value] : changes.items())
      if (!checkValue(s, key, value, &why)) return error("settings: " + why);
    // The keys of a JSON object are unique, so no write here can change the type another entry was
    // checked against.
    for (auto& [key, value] : changes.items()) writeValue(s, key, value);
    // When saving fails, nothing here takes back the values set just above; the error reports the
    // file, not a rollback.
    if (!s.save()) return error("settings: the store could not be written to " + s.file().string());
  }
  ordered_json a = ok();
  a["settings"] = storedValues(s);
  return a;
}
