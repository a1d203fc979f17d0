#pragma once

#include "art_writer.h"

namespace artgen {

// The twenty collectible toys and the crate that marks where they leave the
// board.
class ToyArt {
 public:
  static constexpr int kSize = 128;
  static constexpr int kCrateWidth = 96;
  static constexpr int kCrateHeight = 64;
  static constexpr int kToyCount = 20;

  static void writeAll(ArtWriter& out);
  static void drawToy(cairo_t* cr, int number);
  static void drawCrate(cairo_t* cr);
};

}  // namespace artgen
