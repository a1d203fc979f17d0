#pragma once

#include "art_writer.h"

namespace artgen {

// Pieces of the six colours, their breakers, the rainbow piece and the
// colourless target icons of the breaker kinds.
class PieceArt {
 public:
  static constexpr int kSize = 128;
  static constexpr int kGlowSize = 192;

  enum class Mark { None, Column, Row, Bomb, Cross, ColumnRow };

  static void writeAll(ArtWriter& out);

  // Draws a piece of colour 1..6 (0 = neutral grey) with a breaker mark,
  // filling a kSize square at the current origin.
  static void drawPiece(cairo_t* cr, int colour, Mark mark);
  static void drawRainbow(cairo_t* cr);
  static void drawGlow(cairo_t* cr, int size);
  static void drawBomb(cairo_t* cr, double cx, double cy, double r);
  static void drawMark(cairo_t* cr, Mark mark, double cx, double cy, double scale);
};

}  // namespace artgen
