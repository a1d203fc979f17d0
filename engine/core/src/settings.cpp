/*
 * Keeps typed key-value settings in memory and stores them in a JSON file. The constructor loads
 * the file, the setters change only the memory and mark it dirty, and save() writes everything out
 * when there is a change to write. A key holds one value of one type at a time. With an empty path
 * nothing is read or written.
 */
#include "tc/settings.h"

#include <nlohmann/json.hpp>

#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"

namespace tc {

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { load(); }

// File layout: {"ints":{k:v}, "floats":{k:v}, "strings":{k:v}} so a value keeps its type.
void Settings::load() {
  std::error_code ec;
  if (file_.empty() || !std::filesystem::exists(file_, ec)) return;
  auto text = readFile(file_);
  try {
    // Thrown into the handler below, so an unreadable file is treated like a damaged one.
    if (!text) throw std::runtime_error("unreadable");
    std::string why;
    auto j = parseJson(*text, &why);
    if (j.is_discarded()) throw std::runtime_error(why);
    for (auto& [k, v] : j.at("ints").items()) values_[k] = v.get<int>();
    for (auto& [k, v] : j.at("floats").items()) values_[k] = v.get<float>();
    for (auto& [k, v] : j.at("strings").items()) values_[k] = v.get<std::string>();
  } catch (const std::exception& e) {
    // Drops the entries read before the error, so defaults are not mixed with half a file.
    values_.clear();
    auto aside = keepAside(file_);
    logError("Settings file " + file_.string() + " is damaged (" + e.what() + "); kept as " +
             (aside ? aside->string() : std::string("(could not move)")) + ", starting with defaults");
  }
}

int Settings::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // No conversion takes place: a key stored with setFloat() yields def here.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return def;
}
float Settings::getFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return def;
}
std::string Settings::getString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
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
  if (values_.erase(key)) dirty_ = true;
}
void Settings::deleteAll() {
  values_.clear();
  dirty_ = true;
}

bool Settings::save() {
  if (file_.empty() || !dirty_) return true;
  // The three sections are written even when empty, because load() reads them with at(), which
  // throws on a missing one.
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
  if (!writeFileAtomic(file_, j.dump(1))) return false;
  // Reached only after a successful write, so a failed save is tried again by the next call.
  dirty_ = false;
  return true;
}

}  // namespace tc
