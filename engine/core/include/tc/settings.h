#pragma once
// The key-value settings store: integers, floats and strings under string keys,
// kept in one file in the player's data directory and saved atomically.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace tc {

class Settings {
 public:
  Settings() = default;  // in memory only until a file is given
  explicit Settings(std::filesystem::path file);

  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0) const;
  std::string getString(const std::string& key, const std::string& def = "") const;
  void setInt(const std::string& key, int v);
  void setFloat(const std::string& key, float v);
  void setString(const std::string& key, const std::string& v);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  void deleteKey(const std::string& key);
  void deleteAll();
  // Writes the file if anything changed; false when the write failed (the old file stays).
  bool save();
  const std::filesystem::path& file() const { return file_; }

  using Value = std::variant<int, float, std::string>;
  // Every key with its value as stored, in key order (for tools and the driver).
  const std::map<std::string, Value>& values() const { return values_; }

 private:
  void load();
  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

}  // namespace tc
