#pragma once

#include <cairo.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

// The application icon: toy pieces tumbling out of an open crate on a sky
// tile, drawn from one vector description at every size the desktop asks for.
class IconArt {
 public:
  static constexpr std::array<int, 5> kSizes = {48, 64, 128, 256, 512};

  // Draws the whole icon into a size × size square at the current origin.
  static void draw(cairo_t* cr, double size);

  // Writes DIR/hicolor/NxN/apps/NAME.png for every size and, when cairo can
  // write SVG, DIR/hicolor/scalable/apps/NAME.svg. Returns false and adds to
  // errors when a file cannot be written.
  static bool writeAll(const std::filesystem::path& dir, const std::string& name, std::vector<std::string>& errors);
};

}  // namespace artgen
