#pragma once

#include <filesystem>
#include <string>

#include "art_writer.h"

namespace artgen {

// One PNG showing every written image as a labelled thumbnail on a checker
// background, for reviewing the whole set at once.
class ContactSheet {
 public:
  // Animation frames are left out unless `prefix` is given; with a prefix only
  // the paths that start with it are shown, frames included.
  static bool write(const ArtWriter& art, const std::filesystem::path& file, const std::string& prefix);
};

}  // namespace artgen
