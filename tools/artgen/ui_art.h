#pragma once

#include "art_writer.h"

namespace artgen {

// Interface art: the gold star and loading picture the board uses, and a
// general set (panel, buttons, icons, bars, booster icons) for every screen.
class UiArt {
 public:
  static constexpr int kLoadingWidth = 720;
  static constexpr int kLoadingHeight = 1280;

  static void writeAll(ArtWriter& out);

  static void drawGoldStar(cairo_t* cr, double cx, double cy, double r);
  static void drawCoin(cairo_t* cr, double cx, double cy, double r);
  static void drawHeart(cairo_t* cr, double cx, double cy, double r);
};

}  // namespace artgen
