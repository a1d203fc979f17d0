#pragma once
// The key-value settings store: integers, floats and strings under string keys,
// kept in one file in the player's data directory and saved atomically.
//
// Every value is checked for its type when the file is read, and again when the game reads a
// key: a value of another type than the one asked for (a text where the game keeps a whole
// number) is a damaged value. It is logged, the file is kept aside as "<name>.broken-N", the key
// is dropped and the game takes its default, so the next save writes a clean file.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "tc/change.h"

namespace tc {

class Settings : public SavedStore {
 public:
  Settings() = default;  // in memory only until a file is given
  explicit Settings(std::filesystem::path file);
  ~Settings() override;

  int getInt(const std::string& key, int def = 0) const;
  // A whole number stored under a float key reads as that number.
  float getFloat(const std::string& key, float def = 0) const;
  std::string getString(const std::string& key, const std::string& def = "") const;
  void setInt(const std::string& key, int v);
  void setFloat(const std::string& key, float v);
  void setString(const std::string& key, const std::string& v);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  void deleteKey(const std::string& key);
  void deleteAll();
  // Writes the file if anything changed; false when the write failed (the old file stays).
  // Inside an open tc::Change the write waits for the change's end (and answers true).
  bool save();
  const std::filesystem::path& file() const { return file_; }

  using Value = std::variant<int, float, std::string>;
  // Every key with its value as stored, in key order (for tools and the driver).
  const std::map<std::string, Value>& values() const { return values_; }

  // The file's text for the values held now.
  std::string fileText() const;

  FileContent currentContent() const override;
  void contentWritten(bool ok) override;

 private:
  void load();
  // A value of another type than the game asked for: logged, kept aside, dropped.
  void mistyped(const std::string& key, const char* wanted) const;
  std::filesystem::path file_;
  mutable std::map<std::string, Value> values_;
  mutable bool dirty_ = false;
  mutable bool keptAside_ = false;  // this run already kept a damaged file aside
  // A damaged file that could not be moved aside is never overwritten.
  bool saveBlocked_ = false;
};

}  // namespace tc
