/*
 * Keeps settings in memory as a map from key to whole number, float or text and mirrors them to
 * one JSON file with a section per type. The constructor loads the file; what reads badly is
 * listed, the file is put aside and the good values are written to a new one. Setters only change
 * the map and raise dirty_, and save() writes when that is up. A getter that finds the wrong type
 * drops the entry and gives the default. With an empty path all of it stays in memory.
 */
#include "tc/settings.h"

#include <climits>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"

namespace tc {

namespace {
const char* typeName(const Settings::Value& v) {
  if (std::holds_alternative<int>(v)) return "a whole number";
  if (std::holds_alternative<float>(v)) return "a number with a decimal point";
  return "a text";
}
}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { load(); }

Settings::~Settings() { leavingStore(); }

// File layout: {"ints":{k:v}, "floats":{k:v}, "strings":{k:v}} so a value keeps its type.
void Settings::load() {
  if (file_.empty()) return;
  DataFile f = readDataFile(file_);
  if (f.state == DataFile::State::Missing) return;

  // Each value that reads well is kept; the others are listed and the file goes aside.
  std::vector<std::string> problems;
  if (f.state == DataFile::State::Unusable) {
    problems.push_back(f.why);
  } else {
    std::string why;
    const nlohmann::json j = parseJson(f.bytes, &why);
    if (j.is_discarded()) {
      problems.push_back(why);
    } else if (!j.is_object()) {
      problems.push_back("not a JSON object");
    } else {
      auto section = [&](const char* name, auto&& take) {
        auto it = j.find(name);
        if (it == j.end()) return;
        if (!it->is_object()) {
          problems.push_back(std::string("\"") + name + "\" is not an object");
          return;
        }
        for (auto& [k, v] : it->items()) {
          // All sections fill one map, so the section read first wins: a key that reads well under
          // both "ints" and "floats" stays a whole number.
          if (values_.count(k)) {
            problems.push_back("\"" + k + "\" is stored twice");
            continue;
          }
          if (!take(k, v)) problems.push_back("\"" + k + "\" in \"" + name + "\" holds " + textExcerpt(v.dump(), 40));
        }
      };
      section("ints", [&](const std::string& k, const nlohmann::json& v) {
        if (!v.is_number_integer()) return false;
        // Positive numbers are compared unsigned: 18446744073709551615 read as int64_t would turn
        // into -1 and seem to fit.
        const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                                 : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
        if (fits) values_[k] = static_cast<int>(v.get<int64_t>());
        return fits;
      });
      section("floats", [&](const std::string& k, const nlohmann::json& v) {
        // Whole numbers pass too: 3 becomes 3.0. A value such as 1e39 is refused, as it does not
        // fit a float.
        if (!v.is_number()) return false;
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        values_[k] = static_cast<float>(d);
        return true;
      });
      section("strings", [&](const std::string& k, const nlohmann::json& v) {
        if (!v.is_string()) return false;
        values_[k] = v.get<std::string>();
        return true;
      });
    }
  }
  if (problems.empty()) return;
  std::string list;
  for (size_t i = 0; i < problems.size() && i < 5; ++i) list += (i ? "; " : "") + problems[i];
  // Eight problems give five in full and "and 3 more".
  if (problems.size() > 5) list += "; and " + std::to_string(problems.size() - 5) + " more";
  auto aside = keepAside(file_);
  if (!aside) {
    // From here on save() refuses, or it would overwrite the damaged file that could not be put
    // aside.
    saveBlocked_ = true;
    logError("Settings file " + file_.string() + " is damaged (" + list +
             ") and can not be moved aside; it is left as it is and not written this run");
    return;
  }
  keptAside_ = true;
  logError("Settings file " + file_.string() + " is damaged (" + list + "); kept as " + aside->string() +
           ", going on with the values that read well and defaults for the rest");
  // Needed because save() returns early when nothing is dirty.
  dirty_ = true;
  save();
}

// The key must be in values_. Const getters call this, so values_, dirty_ and keptAside_ change
// although the object is const. Erasing makes the message come once; later reads just find no
// entry.
void Settings::mistyped(const std::string& key, const char* wanted) const {
  auto it = values_.find(key);
  std::string where;
  if (!keptAside_ && !file_.empty()) {
    // Set before the copy is tried, so there is one attempt per object, made before a later save()
    // writes the file without the entry.
    keptAside_ = true;
    if (auto copy = copyAside(file_)) where = "; the file is kept as " + copy->string();
  }
  logError("Settings key \"" + key + "\" holds " + typeName(it->second) + " where the game keeps " + wanted +
           "; it is dropped and the default used" + where);
  values_.erase(it);
  dirty_ = true;
}

int Settings::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // No conversion from float: a stored 2.0 counts as mistyped and is dropped.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  mistyped(key, "a whole number");
  return def;
}
float Settings::getFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  // Whole numbers are accepted here and stay stored as such.
  if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  mistyped(key, "a number");
  return def;
}
std::string Settings::getString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  mistyped(key, "a text");
  return def;
}
void Settings::setInt(const std::string& key, int v) {
  values_[key] = v;
  dirty_ = true;
}
void Settings::setFloat(const std::string& key, float v) {
  values_[key] = v;
  dirty_ = true;
}
void Settings::setString(const std::string& key, const std::string& v) {
  values_[key] = v;
  dirty_ = true;
}
void Settings::deleteKey(const std::string& key) {
  // A key that is not there causes no write.
  if (values_.erase(key)) dirty_ = true;
}
void Settings::deleteAll() {
  values_.clear();
  dirty_ = true;
}

std::string Settings::fileText() const {
  // The sections are created up front, so an empty one is still written.
  nlohmann::json j = {
      {"ints", nlohmann::json::object()}, {"floats", nlohmann::json::object()}, {"strings", nlohmann::json::object()}};
  for (auto& [k, v] : values_) {
    if (auto* i = std::get_if<int>(&v))
      j["ints"][k] = *i;
    else if (auto* f = std::get_if<float>(&v))
      j["floats"][k] = *f;
    else
      j["strings"][k] = std::get<std::string>(v);
  }
  return j.dump(1);
}

FileContent Settings::currentContent() const { return {file_, fileText(), 0644}; }

void Settings::contentWritten(bool ok) {
  // A failed write leaves dirty_ up, so the next save() tries again.
  if (ok) dirty_ = false;
}

bool Settings::save() {
  // Nothing to write counts as success, even when saving is blocked.
  if (file_.empty() || !dirty_) return true;
  if (saveBlocked_) {
    logError("Settings not saved: " + file_.string() + " is damaged and could not be moved aside");
    return false;
  }
  return saveStore(*this);
}

}  // namespace tc
