/*
 * Reads ad pacing values from a JSON object into the fields of AdManners. One table ties each
 * accepted name to its member and upper limit, and Apply both checks and writes through it. Values
 * are gathered first and stored only once all have passed.
 */
#include "ad_manners.h"

#include <cmath>
#include <variant>
#include <vector>

#include "tc/json.h"

namespace {

using Field = std::variant<int AdManners::*, float AdManners::*>;
// The variant's alternative also tells Apply whether the value must be whole.
struct Key {
  const char* name;
  Field field;
  double max;  // values run from 0 to this
};

const std::vector<Key>& keys() {
  static const std::vector<Key> list = {
      {"interstitialFromLevel", &AdManners::interstitialFromLevel, 10000},
      {"interstitialQuietSessions", &AdManners::interstitialQuietSessions, 1000},
      {"interstitialEveryPlayMinutes", &AdManners::interstitialEveryPlayMinutes, 1440},
      {"sessionGapMinutes", &AdManners::sessionGapMinutes, 10080},
      {"offerHardEvery", &AdManners::offerHardEvery, 10000},
      {"offerPerLevelPerDay", &AdManners::offerPerLevelPerDay, 100},
  };
  return list;
}

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

// Fields not set here, such as sessionGapMinutes, keep their defaults.
AdManners AdManners::None() {
  AdManners m;
  m.interstitialFromLevel = 0;
  m.interstitialQuietSessions = 0;
  m.interstitialEveryPlayMinutes = 0;
  m.offerHardEvery = 1;  // every level counts as hard
  m.offerPerLevelPerDay = 100;
  return m;
}

// Names left out keep their current values, so an empty object succeeds and changes nothing. On
// failure the reason goes to error, which may be null.
bool AdManners::Apply(const std::string& text, std::string* error) {
  std::string why;
  const nlohmann::json doc = tc::parseJson(text, &why);
  if (doc.is_discarded()) return fail(error, why);
  if (!doc.is_object()) return fail(error, "not a JSON object");
  // Checked whole before anything changes, so a bad file leaves every value as it was.
  std::vector<std::pair<const Key*, double>> values;
  for (const auto& [name, value] : doc.items()) {
    const Key* key = nullptr;
    for (const Key& k : keys())
      if (name == k.name) key = &k;
    if (!key) return fail(error, "no manner named \"" + name + "\"");
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      return fail(error, "\"" + name + "\" takes a number");
    const double v = value.get<double>();
    const bool whole = std::holds_alternative<int AdManners::*>(key->field);
    // Limits are inclusive, and checking them here keeps the later casts in range. For an int
    // field 2.5 is refused, since floor gives 2, while 2.0 passes.
    if ((whole && std::floor(v) != v) || v < 0 || v > key->max)
      return fail(error, "\"" + name + "\" takes a " + (whole ? "whole " : "") + "number from 0 to " +
                             std::to_string(static_cast<long long>(key->max)));
    values.emplace_back(key, v);
  }
  // The Key pointers stay valid because the table is static and const.
  for (const auto& [key, v] : values) {
    if (auto* i = std::get_if<int AdManners::*>(&key->field))
      this->*(*i) = static_cast<int>(v);
    else
      this->*(std::get<float AdManners::*>(key->field)) = static_cast<float>(v);
  }
  return true;
}
