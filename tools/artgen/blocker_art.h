#pragma once

#include "art_writer.h"

namespace artgen {

// Blockers and their target icons: breakable box, rocket toys, toy mines,
// lego boxes, waffles and the cage.
class BlockerArt {
 public:
  static constexpr int kSize = 128;     // same square as a piece
  static constexpr int kCellSize = 96;  // waffles cover the whole cell

  static void writeAll(ArtWriter& out);

  static void drawBreakable(cairo_t* cr);
  static void drawRocket(cairo_t* cr, int colour);  // 0 = the generic one
  // `layers` 0: the mine of the target panel, which stands for all of them and so shows no count.
  static void drawMine(cairo_t* cr, int layers);
  static void drawLegoBox(cairo_t* cr, int colour);  // 0 = the generic one
  static void drawWaffle(cairo_t* cr, int layers);
  static void drawCage(cairo_t* cr);
};

}  // namespace artgen
