/*
 * Paints the blocker pictures with cairo and hands them to an ArtWriter as sprites. writeAll gives
 * every picture its own new canvas, so line widths, caps and transforms left by one drawing cannot
 * reach the next. The draw methods work in fixed units around (64, 64), except the waffle, which
 * scales from the cell size. Each builds its picture from back to front, so the order of the steps
 * decides what hides what. Colour 0 or layer count 0 selects the generic look.
 */
#include "blocker_art.h"

#include <cmath>
#include <string>

#include "paint.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Call this before painting the body: the shadow is the same rectangle moved 1.5 right and 5 down,
// so only the rim that sticks out at the lower right stays visible.
void shadowRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  pathRoundedRect(cr, x + 1.5, y + 5, w, h, r);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
}

// Strokes the line twice, first dark and 4 units wider, which leaves a 2 unit outline on both
// sides. Meant for upright or level bars, since the shading runs straight across x or y and is
// placed from x0 or y0 alone. The round cap stays set on cr after the call.
void metalBar(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColour(cr, outlineColour());
  cairo_set_line_width(cr, width + 4);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  // The gradient must run across the bar, not along it. For an upright bar at x 38 with width 7 it
  // goes from x 34.5 to 41.5, light to dark.
  cairo_pattern_t* g = x0 == x1 ? cairo_pattern_create_linear(x0 - width / 2, 0, x0 + width / 2, 0)
                                : cairo_pattern_create_linear(0, y0 - width / 2, 0, y0 + width / 2);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.92, 0.94, 0.98);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.62, 0.66, 0.74);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.38, 0.41, 0.5);
  cairo_set_source(cr, g);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_pattern_destroy(g);
}
}  // namespace

void BlockerArt::drawBreakable(cairo_t* cr) {
  const Rgb wood = hex(0xD08E4C);
  shadowRect(cr, 14, 14, 100, 100, 12);
  pathRoundedRect(cr, 14, 14, 100, 100, 12);
  fillGlossy(cr, wood, 64, 64, 60, 5);
  // Planks.
  setColour(cr, darker(wood, 0.35), 0.7);
  cairo_set_line_width(cr, 2.5);
  for (double y : {39.0, 64.0, 89.0}) {
    cairo_move_to(cr, 26, y);
    cairo_line_to(cr, 102, y);
    cairo_stroke(cr);
  }
  // Frame and cross brace in a lighter wood.
  const Rgb frame = hex(0xE8B070);
  pathRoundedRect(cr, 20, 20, 88, 88, 8);
  cairo_set_line_width(cr, 11);
  setColour(cr, outlineColour());
  // Keeping the path lets the narrower wood stroke follow the same line; 7 over 11 leaves 2 units
  // of dark edge on each side.
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 7);
  setColour(cr, frame);
  cairo_stroke(cr);
  // The dark pass has to come first; 9 over 14 leaves an edge of 2.5 units.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_set_line_width(cr, pass == 0 ? 14 : 9);
    setColour(cr, pass == 0 ? outlineColour() : frame);
    cairo_move_to(cr, 28, 28);
    cairo_line_to(cr, 100, 100);
    cairo_stroke(cr);
  }
  // Nails.
  for (auto [x, y] : {std::pair{20.0, 20.0}, {108.0, 20.0}, {20.0, 108.0}, {108.0, 108.0}}) {
    pathCircle(cr, x, y, 4);
    fillOutlined(cr, hex(0xC8CDD6), outlineColour(), 1.5);
  }
  // A crack says it breaks with one hit.
  cairo_set_line_width(cr, 3);
  setColour(cr, hex(0x4A2A12));
  cairo_move_to(cr, 82, 22);
  cairo_line_to(cr, 76, 36);
  cairo_line_to(cr, 86, 44);
  cairo_line_to(cr, 78, 58);
  cairo_stroke(cr);
}

// Colour 0 gives a grey body with red fins and a rainbow window; writeAll passes 1 to 6 for the
// others. The whole rocket is drawn upright and tilted by the transform, so the coordinates below
// ignore the tilt.
void BlockerArt::drawRocket(cairo_t* cr, int colour) {
  const Rgb body = colour == 0 ? hex(0xD6DAE2) : pieceColour(colour);
  cairo_save(cr);
  // Moving the centre to the origin and back makes the 20 degree turn pivot on (64, 64) instead of
  // the canvas corner.
  cairo_translate(cr, 64, 64);
  cairo_rotate(cr, kPi / 9);
  cairo_translate(cr, -64, -64);
  // Flame.
  cairo_move_to(cr, 52, 96);
  cairo_curve_to(cr, 50, 110, 60, 116, 64, 126);
  cairo_curve_to(cr, 68, 116, 78, 110, 76, 96);
  cairo_close_path(cr);
  fillOutlined(cr, hex(0xFF9A2A), outlineColour(), 3);
  cairo_move_to(cr, 57, 96);
  cairo_curve_to(cr, 57, 106, 62, 110, 64, 116);
  cairo_curve_to(cr, 66, 110, 71, 106, 71, 96);
  cairo_close_path(cr);
  setColour(cr, hex(0xFFE46A));
  cairo_fill(cr);
  // Fins behind the body.
  const Rgb fin = colour == 0 ? hex(0xE8344A) : darker(body, 0.25);
  // Side mirrors the fin about x 64: the upper inner corner falls at 46 or 82. The body is painted
  // later and covers the inner edges.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, 64 + side * 18, 62);
    cairo_line_to(cr, 64 + side * 40, 92);
    cairo_line_to(cr, 64 + side * 38, 104);
    cairo_line_to(cr, 64 + side * 16, 94);
    cairo_close_path(cr);
    fillOutlined(cr, fin, outlineColour(), 4);
  }
  // Body with a round nose.
  cairo_move_to(cr, 64, 6);
  cairo_curve_to(cr, 90, 22, 90, 60, 84, 98);
  cairo_line_to(cr, 44, 98);
  cairo_curve_to(cr, 38, 60, 38, 22, 64, 6);
  cairo_close_path(cr);
  fillGlossy(cr, body, 64, 54, 44, 5);
  // Nose band.
  cairo_save(cr);
  // This outline repeats the body's points and must change with them, or the band will no longer
  // fit the nose. The clip trims the plain rectangle to that curve, and the restore lifts it
  // again.
  cairo_move_to(cr, 64, 6);
  cairo_curve_to(cr, 90, 22, 90, 60, 84, 98);
  cairo_line_to(cr, 44, 98);
  cairo_curve_to(cr, 38, 60, 38, 22, 64, 6);
  cairo_clip(cr);
  cairo_rectangle(cr, 30, 0, 70, 24);
  setColour(cr, colour == 0 ? hex(0xE8344A) : hex(0xFFFFFF), 0.85);
  cairo_fill(cr);
  cairo_restore(cr);
  // Window showing the colour's shape, or a rainbow for the generic rocket.
  pathCircle(cr, 64, 56, 17);
  fillOutlined(cr, hex(0xF4F8FF), outlineColour(), 4);
  if (colour == 0) {
    // Six wedges of 60 degrees, one for each piece colour from 1 to 6; k 0 covers 0 to 60 degrees
    // in colour 1.
    for (int k = 0; k < 6; ++k) {
      cairo_move_to(cr, 64, 56);
      cairo_arc(cr, 64, 56, 12, 2 * kPi * k / 6, 2 * kPi * (k + 1) / 6);
      cairo_close_path(cr);
      setColour(cr, pieceColour(k + 1));
      cairo_fill(cr);
    }
  } else {
    pathColourShape(cr, colour, 64, 56, 11);
    fillOutlined(cr, body, outlineColour(), 2);
  }
  cairo_restore(cr);
}

// A count of 0 means no number is shown, and the mine is then drawn as if it had 2 layers. That is
// why counted is taken before layers is overwritten.
void BlockerArt::drawMine(cairo_t* cr, int layers) {
  const double c = 64;
  // More layers read darker and wear more shells.
  const bool counted = layers > 0;
  if (!counted) layers = 2;
  // The blend runs from 0 at one layer to 1 at six; three layers give 2 / 5 = 0.4.
  Rgb shell = mix(hex(0xB48CE0), hex(0x4C2F78), (layers - 1) / 5.0);
  pathCircle(cr, c + 1.5, c + 5, 44);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
  // Rubber studs all around.
  for (int k = 0; k < 8; ++k) {
    // The extra eighth of pi turns the ring by 22.5 degrees, so no stud sits straight up, down or
    // sideways. The stalks start at radius 36, inside the body of radius 42 that is painted over
    // them.
    double a = 2 * kPi * k / 8 + kPi / 8;
    double x = c + 50 * std::cos(a);
    double y = c + 50 * std::sin(a);
    cairo_set_line_width(cr, 10);
    setColour(cr, outlineColour());
    cairo_move_to(cr, c + 36 * std::cos(a), c + 36 * std::sin(a));
    cairo_line_to(cr, x, y);
    cairo_stroke(cr);
    pathCircle(cr, x, y, 8);
    fillGlossy(cr, hex(0xFF5A6A), x, y, 8, 3);
  }
  pathCircle(cr, c, c, 42);
  fillGlossy(cr, shell, c, c, 42, 5);
  // One ring per layer.
  for (int k = 1; k < layers; ++k) {
    double r = 42 - k * 5.0;
    pathCircle(cr, c, c, r);
    setColour(cr, lighter(shell, 0.5), 0.85);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  }
  // The number on a mine is the hits it still takes.
  if (counted) drawLabel(cr, std::to_string(layers), c, c + 1, 40, {1, 1, 1}, outlineColour(), 6);
}

void BlockerArt::drawLegoBox(cairo_t* cr, int colour) {
  const Rgb body = colour == 0 ? hex(0xB8BEC8) : pieceColour(colour);
  shadowRect(cr, 12, 34, 104, 80, 10);
  // Studs on top.
  for (int k = 0; k < 3; ++k) {
    double x = 22 + k * 32;
    Rgb studColour = colour == 0 ? pieceColour(k * 2 + 1) : lighter(body, 0.1);
    pathRoundedRect(cr, x, 18, 20, 22, 5);
    fillGlossy(cr, studColour, x + 10, 28, 12, 4);
  }
  pathRoundedRect(cr, 12, 34, 104, 80, 10);
  fillGlossy(cr, body, 64, 74, 56, 5);
  // The colour's shape pressed into the front.
  if (colour != 0) {
    // The dark copy lies 2 units lower than the light one, leaving a thin shadow under the shape.
    pathColourShape(cr, colour, 64, 76, 22);
    setColour(cr, darker(body, 0.3));
    cairo_fill(cr);
    pathColourShape(cr, colour, 64, 74, 22);
    fillOutlined(cr, lighter(body, 0.4), darker(body, 0.45), 2.5);
  } else {
    drawLabel(cr, "?", 64, 76, 44, {1, 1, 1}, outlineColour(), 5);
  }
}

// Expects 1 to 3 layers, which give blends of 0, 0.5 and 1 from pale to dark dough.
void BlockerArt::drawWaffle(cairo_t* cr, int layers) {
  const double s = kCellSize;
  Rgb dough = mix(hex(0xF2C46E), hex(0xB26A28), (layers - 1) / 2.0);
  pathRoundedRect(cr, 3, 3, s - 6, s - 6, 14);
  fillGlossy(cr, dough, s / 2, s / 2, s / 2, 3);
  // Pressed squares.
  const int n = 4;
  double pad = 12;
  double step = (s - 2 * pad) / n;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      pathRoundedRect(cr, pad + a * step + 3, pad + b * step + 3, step - 6, step - 6, 3);
      setColour(cr, darker(dough, 0.22));
      cairo_fill(cr);
      // Starts 2 units lower but ends at the same bottom edge, so the darker square shows as a
      // strip along the top and the dent looks sunken.
      pathRoundedRect(cr, pad + a * step + 3, pad + b * step + 5, step - 6, step - 8, 3);
      setColour(cr, darker(dough, 0.1));
      cairo_fill(cr);
    }
  }
  // One rim per layer, visible around the piece that sits on top.
  for (int k = 0; k < layers; ++k) {
    // Rims step inwards at 5, 9.5 and 14 units, with corner radii of 12, 10 and 8.
    double inset = 5 + k * 4.5;
    pathRoundedRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, 12 - k * 2);
    setColour(cr, hex(0xFFF1C8), 0.9);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  }
}

// Nothing is filled between the bars, so the gaps stay open. The frame is stroked after the bars
// to cover their round ends.
void BlockerArt::drawCage(cairo_t* cr) {
  const double lo = 12;
  const double hi = 116;
  for (double x : {38.0, 64.0, 90.0}) metalBar(cr, x, lo, x, hi, 7);
  metalBar(cr, lo, 64, hi, 64, 7);
  // Frame.
  pathRoundedRect(cr, lo, lo, hi - lo, hi - lo, 12);
  setColour(cr, outlineColour());
  cairo_set_line_width(cr, 13);
  cairo_stroke_preserve(cr);
  setColour(cr, hex(0x9AA3B4));
  cairo_set_line_width(cr, 8);
  cairo_stroke_preserve(cr);
  setColour(cr, hex(0xDDE3EE));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // Padlock.
  cairo_set_line_width(cr, 9);
  setColour(cr, outlineColour());
  // With y pointing down, pi to 2 pi is the upper half circle. The lock body starts at y 90 and
  // covers the open ends.
  cairo_arc(cr, 64, 92, 11, kPi, 2 * kPi);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 5);
  setColour(cr, hex(0xC8CDD6));
  cairo_arc(cr, 64, 92, 11, kPi, 2 * kPi);
  cairo_stroke(cr);
  pathRoundedRect(cr, 48, 90, 32, 26, 6);
  fillGlossy(cr, hex(0xFFC228), 64, 103, 16, 3.5);
  pathCircle(cr, 64, 101, 3.5);
  setColour(cr, outlineColour());
  cairo_fill(cr);
  cairo_rectangle(cr, 62.5, 102, 3, 8);
  cairo_fill(cr);
}

void BlockerArt::writeAll(ArtWriter& out) {
  const std::string dir = "Prefabs/Collectable Items/";
  // A failed write is recorded in out and does not stop the pictures that follow.
  auto emit = [&](const std::string& name, int size, auto draw) {
    Canvas canvas(size, size);
    draw(canvas.cr());
    out.write(dir + name, canvas);
  };
  emit("breakable", kSize, [](cairo_t* cr) { drawBreakable(cr); });
  for (int c = 1; c <= 6; ++c) {
    emit("rocket_" + std::to_string(c), kSize, [c](cairo_t* cr) { drawRocket(cr, c); });
    emit("lego_box_" + std::to_string(c), kSize, [c](cairo_t* cr) { drawLegoBox(cr, c); });
    // Here c is the number of layers, not a colour as in the two lines above.
    emit("toymine_" + std::to_string(c), kSize, [c](cairo_t* cr) { drawMine(cr, c); });
  }
  emit("rocket_generic", kSize, [](cairo_t* cr) { drawRocket(cr, 0); });
  emit("toymine_generic", kSize, [](cairo_t* cr) { drawMine(cr, 0); });
  emit("lego_box_generic", kSize, [](cairo_t* cr) { drawLegoBox(cr, 0); });
  for (int n = 1; n <= 3; ++n) {
    emit("waffle_" + std::to_string(n), kCellSize, [n](cairo_t* cr) { drawWaffle(cr, n); });
  }
  emit("Locked", kSize, [](cairo_t* cr) { drawCage(cr); });
}

}  // namespace artgen
