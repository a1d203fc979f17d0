#include "piece_art.h"

#include <array>
#include <cmath>
#include <string>

#include "paint.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
const std::array<const char*, 6> kColourWords = {"blue", "green", "orange", "purple", "red", "yellow"};

void dropShadow(cairo_t* cr, int colour, double cx, double cy, double r) {
  cairo_save(cr);
  pathColourShape(cr, colour, cx + 1.5, cy + 5, r);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void PieceArt::drawMark(cairo_t* cr, Mark mark, double cx, double cy, double s) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, s, s);
  switch (mark) {
    case Mark::None:
      break;
    case Mark::Column:
      cairo_rotate(cr, kPi / 2);
      drawDoubleArrow(cr, 46, 7, 18);
      break;
    case Mark::Row:
      drawDoubleArrow(cr, 46, 7, 18);
      break;
    case Mark::ColumnRow:
      drawDoubleArrow(cr, 46, 6, 15);
      cairo_rotate(cr, kPi / 2);
      drawDoubleArrow(cr, 46, 6, 15);
      break;
    case Mark::Cross:
      cairo_rotate(cr, kPi / 4);
      drawDoubleArrow(cr, 50, 6, 15);
      cairo_rotate(cr, kPi / 2);
      drawDoubleArrow(cr, 50, 6, 15);
      break;
    case Mark::Bomb:
      // The fuse ring itself follows the piece outline (drawPiece); the mark
      // alone is the small bomb.
      PieceArt::drawBomb(cr, 0, 6, 22);
      break;
  }
  cairo_restore(cr);
}

void PieceArt::drawBomb(cairo_t* cr, double cx, double cy, double r) {
  cairo_save(cr);
  // Fuse first so the body covers its root.
  cairo_set_line_width(cr, r * 0.22);
  setColour(cr, hex(0x8B5A2B));
  cairo_move_to(cr, cx + r * 0.45, cy - r * 0.8);
  cairo_curve_to(cr, cx + r * 0.7, cy - r * 1.35, cx + r * 1.1, cy - r * 1.2, cx + r * 1.05, cy - r * 1.55);
  cairo_stroke(cr);
  pathRoundedRect(cr, cx + r * 0.15, cy - r * 1.1, r * 0.6, r * 0.45, r * 0.1);
  fillOutlined(cr, hex(0x6B6F7A), outlineColour(), r * 0.1);
  pathCircle(cr, cx, cy, r);
  fillGlossy(cr, hex(0x343848), cx, cy, r, r * 0.14);
  drawSparkle(cr, cx + r * 1.05, cy - r * 1.6, r * 0.7, hex(0xFFB020), 1);
  cairo_restore(cr);
}

namespace {

// The small white silhouette a special piece carries in its middle, so its colour still reads
// without colour vision.
void colourBadge(cairo_t* cr, int colour, double cx, double cy, double r) {
  if (colour < 1) return;
  pathColourShape(cr, colour, cx, cy, r);
  fillOutlined(cr, {1, 1, 1}, outlineColour(), 3);
}

// White chevrons at both ends of a breaker's body, pointing the way its beam goes.
void endChevrons(cairo_t* cr, double reach, double half) {
  for (double sign : {-1.0, 1.0}) {
    cairo_move_to(cr, -half, sign * (reach - half * 0.9));
    cairo_line_to(cr, 0, sign * reach);
    cairo_line_to(cr, half, sign * (reach - half * 0.9));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, outlineColour());
    cairo_set_line_width(cr, 11);
    cairo_stroke_preserve(cr);
    setColour(cr, {1, 1, 1});
    cairo_set_line_width(cr, 5.5);
    cairo_stroke(cr);
  }
}

// A line breaker: a glossy capsule along its beam (vertical for a column), striped like a
// firecracker, chevrons out at both ends.
void lineBreaker(cairo_t* cr, int colour, double c, bool row) {
  cairo_save(cr);
  cairo_translate(cr, c, c);
  if (row) cairo_rotate(cr, kPi / 2);
  const double w = 68, h = 114;
  pathRoundedRect(cr, -w / 2 + 2, -h / 2 + 5, w, h, w / 2);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
  pathRoundedRect(cr, -w / 2, -h / 2, w, h, w / 2);
  fillGlossy(cr, pieceColour(colour), 0, 0, h / 2, 5);
  // Two light bands across the body.
  cairo_save(cr);
  pathRoundedRect(cr, -w / 2 + 3, -h / 2 + 3, w - 6, h - 6, w / 2 - 3);
  cairo_clip(cr);
  for (double y : {-30.0, 30.0}) {
    cairo_rectangle(cr, -w, y - 6, 2 * w, 12);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  endChevrons(cr, h / 2 - 8, 14);
  cairo_restore(cr);
  colourBadge(cr, colour, c, c, 20);
}

// A bomb breaker: a round bomb in the piece's colour with a lit fuse.
void bombBreaker(cairo_t* cr, int colour, double c) {
  const double r = 44, cx = c, cy = c + 8;
  pathCircle(cr, cx + 1.5, cy + 5, r);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
  // Fuse cap and cord first, so the body covers their roots.
  cairo_set_line_width(cr, 7);
  setColour(cr, hex(0x8B5A2B));
  cairo_move_to(cr, cx + 18, cy - 38);
  cairo_curve_to(cr, cx + 26, cy - 58, cx + 42, cy - 52, cx + 44, cy - 64);
  cairo_stroke(cr);
  pathRoundedRect(cr, cx + 6, cy - 50, 26, 18, 4);
  fillOutlined(cr, hex(0x6B6F7A), outlineColour(), 4);
  pathCircle(cr, cx, cy, r);
  fillGlossy(cr, pieceColour(colour), cx, cy, r, 5);
  drawSparkle(cr, cx + 44, cy - 64, 20, hex(0xFFB020), 1);
  colourBadge(cr, colour, cx, cy + 2, 17);
}

// An X breaker: a four-pointed star whose points aim along the diagonals it clears.
void crossBreaker(cairo_t* cr, int colour, double c) {
  cairo_save(cr);
  cairo_translate(cr, c, c);
  cairo_rotate(cr, kPi / 4);
  pathStar(cr, 2, 5, 64, 24, 4, 5);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
  pathStar(cr, 0, 0, 64, 24, 4, 5);
  fillGlossy(cr, pieceColour(colour), 0, 0, 60, 5);
  cairo_restore(cr);
  colourBadge(cr, colour, c, c, 15);
}

// Both line breakers at once: the colourless target icon of "any column or row breaker".
void crossedLines(cairo_t* cr, double c) {
  lineBreaker(cr, 0, c, true);
  lineBreaker(cr, 0, c, false);
}

}  // namespace

void PieceArt::drawPiece(cairo_t* cr, int colour, Mark mark) {
  const double c = kSize / 2.0;
  switch (mark) {
    case Mark::Column:
      return lineBreaker(cr, colour, c, false);
    case Mark::Row:
      return lineBreaker(cr, colour, c, true);
    case Mark::Bomb:
      return bombBreaker(cr, colour, c);
    case Mark::Cross:
      return crossBreaker(cr, colour, c);
    case Mark::ColumnRow:
      return crossedLines(cr, c);
    case Mark::None:
      break;
  }
  const double r = 52;
  dropShadow(cr, colour, c, c, r);
  pathColourShape(cr, colour, c, c, r);
  fillGlossy(cr, pieceColour(colour), c, c, r, 5);
}

// The halo behind a special piece: white, so the game tints it with the piece's colour.
void PieceArt::drawGlow(cairo_t* cr, int size) {
  const double c = size / 2.0;
  cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, size * 0.18, c, c, size * 0.5);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(glow, 0.5, 1, 1, 1, 0.72);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  // Soft rays, so it shimmers as it pulses.
  cairo_save(cr);
  cairo_translate(cr, c, c);
  for (int k = 0; k < 8; ++k) {
    cairo_rotate(cr, kPi / 4);
    cairo_move_to(cr, -size * 0.035, 0);
    cairo_line_to(cr, 0, -size * 0.49);
    cairo_line_to(cr, size * 0.035, 0);
    cairo_close_path(cr);
    cairo_pattern_t* ray = cairo_pattern_create_linear(0, 0, 0, -size * 0.49);
    cairo_pattern_add_color_stop_rgba(ray, 0, 1, 1, 1, 0.5);
    cairo_pattern_add_color_stop_rgba(ray, 1, 1, 1, 1, 0);
    cairo_set_source(cr, ray);
    cairo_fill(cr);
    cairo_pattern_destroy(ray);
  }
  cairo_restore(cr);
}

void PieceArt::drawRainbow(cairo_t* cr) {
  const double c = kSize / 2.0;
  const double r = 50;
  cairo_save(cr);
  pathCircle(cr, c + 1.5, c + 5, r);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
  // Swirled wedges of all six colours.
  pathCircle(cr, c, c, r);
  cairo_clip(cr);
  for (int k = 0; k < 12; ++k) {
    double a0 = 2 * kPi * k / 12;
    double a1 = 2 * kPi * (k + 1) / 12;
    cairo_move_to(cr, c, c);
    for (int s = 0; s <= 10; ++s) {
      double t = s / 10.0;
      double a = a0 + t * 1.2;
      cairo_line_to(cr, c + r * 1.2 * t * std::cos(a), c + r * 1.2 * t * std::sin(a));
    }
    for (int s = 10; s >= 0; --s) {
      double t = s / 10.0;
      double a = a1 + t * 1.2;
      cairo_line_to(cr, c + r * 1.2 * t * std::cos(a), c + r * 1.2 * t * std::sin(a));
    }
    cairo_close_path(cr);
    setColour(cr, lighter(pieceColour(k % 6 + 1), 0.1));
    cairo_fill(cr);
  }
  cairo_reset_clip(cr);
  pathCircle(cr, c, c, r);
  cairo_pattern_t* shade = cairo_pattern_create_radial(c - 18, c - 22, 4, c, c, r * 1.2);
  cairo_pattern_add_color_stop_rgba(shade, 0, 1, 1, 1, 0.55);
  cairo_pattern_add_color_stop_rgba(shade, 0.5, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.35);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  setColour(cr, outlineColour());
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // A white star in the middle says "special" at a glance.
  pathStar(cr, c, c + 2, 24, 11, 5, 2.5);
  fillOutlined(cr, {1, 1, 1}, outlineColour(), 3.5);
  cairo_restore(cr);
}

void PieceArt::writeAll(ArtWriter& out) {
  struct Kind {
    const char* suffix;
    Mark mark;
  };
  const std::array<Kind, 5> kinds = {{{"", Mark::None},
                                      {"_column", Mark::Column},
                                      {"_row", Mark::Row},
                                      {"_bomb", Mark::Bomb},
                                      {"_cross", Mark::Cross}}};
  for (int colour = 1; colour <= 6; ++colour) {
    for (const Kind& kind : kinds) {
      Canvas canvas(kSize, kSize);
      drawPiece(canvas.cr(), colour, kind.mark);
      // The plain pieces are named "<colour>box", the breakers "<colour>_<kind>".
      std::string name = kind.mark == Mark::None ? std::string(kColourWords[colour - 1]) + "box"
                                                 : std::string(kColourWords[colour - 1]) + kind.suffix;
      out.write("Prefabs/items/" + name, canvas);
    }
  }
  {
    Canvas canvas(kSize, kSize);
    drawRainbow(canvas.cr());
    out.write("Prefabs/items/colorcone", canvas);
  }
  {
    Canvas canvas(kSize, kSize);
    drawPiece(canvas.cr(), 0, Mark::ColumnRow);
    out.write("Prefabs/Collectable Items/column_row_breaker", canvas);
  }
  {
    Canvas canvas(kSize, kSize);
    drawPiece(canvas.cr(), 0, Mark::Bomb);
    out.write("Prefabs/Collectable Items/generic_bomb", canvas);
  }
  {
    Canvas canvas(kGlowSize, kGlowSize);
    drawGlow(canvas.cr(), kGlowSize);
    out.write("Prefabs/items/special_glow", canvas);
  }
  {
    Canvas canvas(kSize, kSize);
    drawPiece(canvas.cr(), 0, Mark::Cross);
    out.write("Prefabs/Collectable Items/generic_cross", canvas);
  }
}

}  // namespace artgen
