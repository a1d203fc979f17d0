#pragma once

#include <filesystem>

#include "art_writer.h"

namespace artgen {

// Lays out a sample board from the written images the way the game places
// them (tiles on a 0.96-unit pitch, border pieces 0.55 units out from their
// tile, pieces fitted to the cell), to check that borders join up.
class BoardPreview {
 public:
  static bool write(const ArtWriter& art, const std::filesystem::path& file);
};

}  // namespace artgen
