#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"

namespace artgen {

// Writes images under a resource root by resource path ("Prefabs/items/bluebox"
// becomes ROOT/Prefabs/items/bluebox.png) and keeps the list of what it wrote.
class ArtWriter {
 public:
  explicit ArtWriter(std::filesystem::path root);

  // `frame` marks one frame of an animation; the contact sheet skips those.
  void write(const std::string& resourcePath, const Canvas& canvas, bool frame = false);

  // Writes art-manifest.txt and removes images that an earlier run wrote but
  // this one did not (only files named in the earlier manifest are touched).
  void finish();

  // Takes over what another writer for the same root wrote (used to draw the
  // families on separate threads and keep one manifest in a fixed order).
  void append(const ArtWriter& other);

  bool ok() const { return errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }

  struct Entry {
    std::string path;
    bool frame;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  std::filesystem::path fileFor(const std::string& resourcePath) const;

 private:
  std::filesystem::path root_;
  std::vector<Entry> entries_;
  std::vector<std::string> errors_;
};

}  // namespace artgen
