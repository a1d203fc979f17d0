#include "piece_art.h"

#include <array>
#include <cmath>
#include <string>

#include "paint.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
const std::array<const char*, 6> kColourWords = {"blue", "green", "orange", "purple", "red", "yellow"};

// Optical centre of each silhouette: the triangle's mass sits low.
double markOffsetY(int colour) { return colour == 3 ? 10.0 : 0.0; }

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

void PieceArt::drawPiece(cairo_t* cr, int colour, Mark mark) {
  const double c = kSize / 2.0;
  const double r = 52;
  dropShadow(cr, colour, c, c, r);
  pathColourShape(cr, colour, c, c, r);
  fillGlossy(cr, pieceColour(colour), c, c, r, 5);
  // Marks on the triangle and star are smaller so they stay inside.
  double scale = (colour == 3 || colour == 6) ? 0.8 : 0.95;
  if (mark == Mark::Bomb) {
    // A burning fuse ring just inside the outline keeps the colour's shape.
    pathColourShape(cr, colour, c, c, r * 0.8);
    setColour(cr, outlineColour());
    cairo_set_line_width(cr, 9);
    cairo_stroke_preserve(cr);
    const double dash[] = {8, 6};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 4.5);
    setColour(cr, hex(0xFFE27A));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  drawMark(cr, mark, c, c + markOffsetY(colour), scale);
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
    drawBomb(canvas.cr(), 60, 72, 40);
    out.write("Prefabs/Collectable Items/generic_bomb", canvas);
  }
  {
    Canvas canvas(kSize, kSize);
    drawPiece(canvas.cr(), 0, Mark::Cross);
    out.write("Prefabs/Collectable Items/generic_cross", canvas);
  }
}

}  // namespace artgen
