/*
 * Paints a set of toys and a wooden crate with cairo and writes each as a picture of its own.
 * Small helpers build a path and fill it at once, and one function per toy layers such shapes from
 * back to front, so what is drawn later hides the joints of what came before. A table turns a
 * toy's number into its function, and both the file export here and the shelf panels in
 * side_art.cpp go through it. Toy coordinates are plain numbers laid out around x = 64, so
 * changing kSize would resize the canvas but not the drawings.
 */
#include "toy_art.h"

#include <cmath>
#include <string>

#include "paint.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Doubles as the default colour of dot and line, so a call without a colour draws in ink.
const Rgb kInk = {0.16, 0.13, 0.25};

void glossyCircle(cairo_t* cr, double x, double y, double r, Rgb c, double w = 4) {
  pathCircle(cr, x, y, r);
  fillGlossy(cr, c, x, y, r, w);
}
// The gloss is centred on the rectangle and reaches half its longer side. The car's body (10, 56,
// 108 by 38) gets centre (64, 75) and radius 54.
void glossyRect(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c, double lw = 4) {
  pathRoundedRect(cr, x, y, w, h, r);
  fillGlossy(cr, c, x + w / 2, y + h / 2, std::max(w, h) / 2, lw);
}
// A flat disc without a rim. Where a rim is wanted, callers draw an ink dot first and a smaller
// coloured one over it: radii 10 and 7 in rattle leave a ring 3 wide.
void dot(cairo_t* cr, double x, double y, double r, Rgb c = kInk) {
  pathCircle(cr, x, y, r);
  setColour(cr, c);
  cairo_fill(cr);
}
// Colour and line width stay set on the context afterwards, so code that strokes by itself later
// must set its own. Two calls on the same ends make a rimmed bar: width 8 in ink under width 4 in
// grey leaves 2 of ink along each side.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Rgb c = kInk) {
  setColour(cr, c);
  cairo_set_line_width(cr, w);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void teddy(cairo_t* cr) {
  Rgb fur = hex(0xB0703A);
  glossyCircle(cr, 36, 36, 15, fur);
  glossyCircle(cr, 92, 36, 15, fur);
  dot(cr, 36, 36, 7, hex(0xE8B889));
  dot(cr, 92, 36, 7, hex(0xE8B889));
  glossyCircle(cr, 64, 66, 40, fur, 5);
  pathCircle(cr, 64, 80, 17);
  fillOutlined(cr, hex(0xF0C89A), kInk, 3);
  dot(cr, 50, 58, 5);
  dot(cr, 78, 58, 5);
  dot(cr, 64, 74, 6);
  // With y growing downwards, the arc from 0.3 to kPi - 0.3 passes through the bottom of the
  // circle, which makes it a smile. The fill in the last dot has emptied the path, so no stray
  // line joins the nose to the mouth.
  cairo_arc(cr, 64, 80, 8, 0.3, kPi - 0.3);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void duck(cairo_t* cr) {
  Rgb y = hex(0xFFD233);
  // An ellipse is a unit circle built under a stretched scale. The scale is undone before filling,
  // because cairo keeps the finished path across the restore while a rim stroked under the scale
  // would come out thicker sideways than upwards. The drum's skin and the balloon use the same
  // order.
  cairo_save(cr);
  cairo_translate(cr, 60, 86);
  cairo_scale(cr, 46, 28);
  pathCircle(cr, 0, 0, 1);
  cairo_restore(cr);
  fillGlossy(cr, y, 60, 86, 46, 5);
  glossyCircle(cr, 78, 46, 24, y, 5);
  cairo_move_to(cr, 96, 46);
  cairo_curve_to(cr, 118, 42, 120, 56, 98, 58);
  cairo_close_path(cr);
  fillOutlined(cr, hex(0xFF8A1C), kInk, 3.5);
  dot(cr, 82, 40, 4.5);
  cairo_move_to(cr, 30, 80);
  cairo_curve_to(cr, 44, 96, 66, 92, 70, 78);
  setColour(cr, darker(y, 0.3));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void beachBall(cairo_t* cr) {
  const double c = 64, r = 48;
  const Rgb cols[] = {hex(0xE8344A), {1, 1, 1}, hex(0x2F7BEA), {1, 1, 1}, hex(0xFFD024), {1, 1, 1}};
  // Six wedges of 60 degrees. Taking off kPi / 2 starts the first at twelve o'clock, and it ends
  // at two o'clock. cairo_arc itself draws the straight edge from the centre to the start of the
  // arc.
  for (int k = 0; k < 6; ++k) {
    cairo_move_to(cr, c, c);
    cairo_arc(cr, c, c, r, 2 * kPi * k / 6 - kPi / 2, 2 * kPi * (k + 1) / 6 - kPi / 2);
    cairo_close_path(cr);
    setColour(cr, cols[k]);
    cairo_fill(cr);
  }
  pathCircle(cr, c, c, r);
  cairo_pattern_t* g = cairo_pattern_create_radial(c - 16, c - 20, 4, c, c, r * 1.2);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.6);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.3);
  cairo_set_source(cr, g);
  // Preserving the path lets the stroke below reuse the same circle for the rim.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  dot(cr, c, c, 7, hex(0xF4F4F4));
}

void car(cairo_t* cr) {
  pathRoundedRect(cr, 34, 34, 56, 36, 12);
  fillOutlined(cr, hex(0xBFE6FF), kInk, 4);
  line(cr, 62, 36, 62, 68, 4);
  glossyRect(cr, 10, 56, 108, 38, 14, hex(0xE8344A), 5);
  dot(cr, 108, 70, 5, hex(0xFFE46A));
  for (double x : {36.0, 92.0}) {
    pathCircle(cr, x, 96, 15);
    fillOutlined(cr, hex(0x3A3F4B), kInk, 4);
    dot(cr, x, 96, 6, hex(0xC8CDD6));
  }
}

void drum(cairo_t* cr) {
  glossyRect(cr, 22, 44, 84, 60, 10, hex(0x2F7BEA), 5);
  cairo_move_to(cr, 24, 56);
  // The cord zigzags in twelve steps of about 6.7: odd steps go down to 94, even ones back up to
  // 56, so it ends at the top again at x = 104. The skin comes later and covers the body's upper
  // edge.
  for (int k = 1; k <= 12; ++k) cairo_line_to(cr, 24 + k * 80.0 / 12, k % 2 ? 94 : 56);
  setColour(cr, hex(0xFFD024));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 64, 44);
  cairo_scale(cr, 42, 12);
  pathCircle(cr, 0, 0, 1);
  cairo_restore(cr);
  fillOutlined(cr, hex(0xF6EFE0), kInk, 4);
  line(cr, 30, 10, 60, 40, 6, hex(0x8B5A2B));
  line(cr, 100, 12, 72, 40, 6, hex(0x8B5A2B));
  dot(cr, 30, 10, 7, hex(0xE8344A));
  dot(cr, 100, 12, 7, hex(0xE8344A));
}

void top(cairo_t* cr) {
  line(cr, 64, 8, 64, 30, 8);
  line(cr, 64, 8, 64, 30, 4, hex(0xC8CDD6));
  pathRoundedPolygon(cr, {{64, 122}, {116, 58}, {96, 30}, {32, 30}, {12, 58}}, 10);
  fillGlossy(cr, hex(0x9A4FDC), 64, 62, 52, 5);
  for (double y : {48.0, 66.0}) {
    // Each band is cut to the body's slope by hand. At y = 48 the right edge lies near x = 109 and
    // the band stops at 108; at y = 66 it stops at 100. Moving a band means choosing a new half
    // width.
    double half = y < 60 ? 44 : 36;
    line(cr, 64 - half, y, 64 + half, y, 6, hex(0xFFD024));
  }
}

void kite(cairo_t* cr) {
  // The tail starts at y = 80, above the kite's lower tip at 84, so the kite painted afterwards
  // hides where it begins.
  cairo_move_to(cr, 64, 80);
  cairo_curve_to(cr, 60, 96, 76, 104, 70, 124);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  for (double y : {98.0, 114.0}) {
    pathRoundedPolygon(cr, {{62, y - 6}, {76, y}, {62, y + 6}}, 2);
    fillOutlined(cr, hex(0xE8344A), kInk, 2);
  }
  pathRoundedPolygon(cr, {{64, 6}, {104, 40}, {64, 84}, {24, 40}}, 6);
  fillGlossy(cr, hex(0x34B84A), 64, 44, 42, 5);
  line(cr, 64, 10, 64, 80, 3, hex(0xFFF4D0));
  line(cr, 28, 40, 100, 40, 3, hex(0xFFF4D0));
}

void robot(cairo_t* cr) {
  line(cr, 64, 10, 64, 28, 4);
  dot(cr, 64, 10, 7, hex(0xE8344A));
  glossyRect(cr, 22, 26, 84, 74, 14, hex(0xB8C2D0), 5);
  for (double x : {46.0, 82.0}) {
    pathCircle(cr, x, 54, 11);
    fillOutlined(cr, hex(0x2F7BEA), kInk, 3.5);
    dot(cr, x - 3, 51, 3, {1, 1, 1});
  }
  pathRoundedRect(cr, 42, 74, 44, 14, 4);
  fillOutlined(cr, hex(0x3A3F4B), kInk, 3);
  for (double x : {53.0, 64.0, 75.0}) line(cr, x, 75, x, 87, 2, hex(0xFFD024));
  glossyRect(cr, 12, 50, 12, 24, 4, hex(0xFF8A1C), 3);
  glossyRect(cr, 104, 50, 12, 24, 4, hex(0xFF8A1C), 3);
}

void yoyo(cairo_t* cr) {
  cairo_move_to(cr, 64, 64);
  cairo_curve_to(cr, 80, 30, 96, 20, 92, 4);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  glossyCircle(cr, 64, 70, 46, hex(0xFF8A1C), 5);
  pathCircle(cr, 64, 70, 30);
  setColour(cr, hex(0xFFD024));
  cairo_fill(cr);
  glossyCircle(cr, 64, 70, 10, hex(0xE8344A), 3);
}

void boat(cairo_t* cr) {
  line(cr, 62, 10, 62, 88, 5);
  pathRoundedPolygon(cr, {{66, 12}, {112, 80}, {66, 80}}, 4);
  fillGlossy(cr, hex(0xFFFFFF), 88, 52, 30, 4);
  pathRoundedPolygon(cr, {{58, 24}, {58, 80}, {22, 80}}, 4);
  fillGlossy(cr, hex(0xFFD024), 44, 60, 24, 4);
  pathRoundedPolygon(cr, {{10, 86}, {118, 86}, {98, 114}, {30, 114}}, 8);
  fillGlossy(cr, hex(0xE8344A), 64, 100, 54, 5);
  line(cr, 26, 98, 102, 98, 3, hex(0xFFF1C8));
}

void train(cairo_t* cr) {
  glossyRect(cr, 24, 12, 22, 34, 4, hex(0x3A3F4B), 4);
  glossyRect(cr, 68, 24, 46, 58, 8, hex(0x2F7BEA), 5);
  pathRoundedRect(cr, 78, 34, 26, 20, 4);
  fillOutlined(cr, hex(0xBFE6FF), kInk, 3);
  glossyRect(cr, 10, 44, 70, 42, 10, hex(0x34B84A), 5);
  line(cr, 16, 64, 74, 64, 4, hex(0xFFD024));
  for (double x : {28.0, 60.0, 94.0}) {
    pathCircle(cr, x, 98, 14);
    fillOutlined(cr, hex(0xE8344A), kInk, 4);
    dot(cr, x, 98, 5, hex(0xFFF1C8));
  }
}

void plane(cairo_t* cr) {
  // The wings' inner edges, at y = 50 and y = 74, lie within the fuselage's span of 48 to 76, so
  // painting the fuselage after them hides the joints.
  pathRoundedPolygon(cr, {{56, 50}, {30, 10}, {44, 8}, {80, 50}}, 5);
  fillOutlined(cr, hex(0x2F7BEA), kInk, 4);
  pathRoundedPolygon(cr, {{56, 74}, {30, 116}, {44, 118}, {80, 74}}, 5);
  fillOutlined(cr, hex(0x2F7BEA), kInk, 4);
  pathRoundedPolygon(cr, {{22, 60}, {8, 40}, {18, 38}, {34, 58}}, 3);
  fillOutlined(cr, hex(0x2F7BEA), kInk, 3.5);
  glossyRect(cr, 10, 48, 110, 28, 14, hex(0xFFFFFF), 5);
  for (double x : {60.0, 74.0, 88.0}) dot(cr, x, 58, 4.5, hex(0x2F7BEA));
  dot(cr, 112, 62, 5, hex(0xE8344A));
}

void dice(cairo_t* cr) {
  glossyRect(cr, 18, 18, 92, 92, 18, hex(0xFFFFFF), 5);
  // Only the first entry spells out std::pair; the braced ones after it take their type from it,
  // so it must stay first or the list no longer compiles.
  for (auto [x, y] : {std::pair{40.0, 40.0}, {88.0, 40.0}, {64.0, 64.0}, {40.0, 88.0}, {88.0, 88.0}}) {
    dot(cr, x, y, 8, hex(0xE8344A));
  }
}

void balloon(cairo_t* cr) {
  cairo_move_to(cr, 64, 92);
  cairo_curve_to(cr, 54, 104, 74, 112, 62, 126);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  pathRoundedPolygon(cr, {{58, 98}, {70, 98}, {64, 88}}, 2);
  fillOutlined(cr, hex(0xE8344A), kInk, 2.5);
  cairo_save(cr);
  cairo_translate(cr, 64, 50);
  cairo_scale(cr, 36, 42);
  pathCircle(cr, 0, 0, 1);
  cairo_restore(cr);
  fillGlossy(cr, hex(0xE8344A), 64, 50, 40, 5);
}

void letterBlock(cairo_t* cr) {
  // The top and side faces share the front's right-hand corners, and their far edges are shifted
  // by 22 right and 20 up. Moving the front face means moving both polygons too.
  pathRoundedPolygon(cr, {{22, 34}, {44, 14}, {114, 14}, {92, 34}}, 4);
  fillOutlined(cr, hex(0xFFE46A), kInk, 4);
  pathRoundedPolygon(cr, {{92, 34}, {114, 14}, {114, 92}, {92, 112}}, 4);
  fillOutlined(cr, hex(0xD9A800), kInk, 4);
  glossyRect(cr, 14, 34, 78, 78, 8, hex(0x34B84A), 5);
  drawLabel(cr, "A", 53, 74, 54, {1, 1, 1}, kInk, 5);
}

void rattle(cairo_t* cr) {
  line(cr, 64, 70, 64, 116, 14);
  line(cr, 64, 70, 64, 116, 8, hex(0xFF8AB4));
  dot(cr, 64, 118, 10, kInk);
  dot(cr, 64, 118, 7, hex(0xFF8AB4));
  glossyCircle(cr, 64, 44, 34, hex(0x9A4FDC), 5);
  for (int k = 0; k < 5; ++k) {
    double a = 2 * kPi * k / 5;
    dot(cr, 64 + 18 * std::cos(a), 44 + 18 * std::sin(a), 5, hex(0xFFE46A));
  }
}

void stacker(cairo_t* cr) {
  glossyRect(cr, 20, 108, 88, 14, 6, hex(0x8B5A2B), 4);
  line(cr, 64, 16, 64, 108, 8, hex(0x8B5A2B));
  const Rgb cols[] = {hex(0xE8344A), hex(0xFF8A1C), hex(0xFFD024), hex(0x34B84A), hex(0x2F7BEA)};
  for (int k = 0; k < 5; ++k) {
    // Each ring is 14 narrower than the one below and sits exactly its own height of 17 higher, so
    // the rings touch without gaps: the lowest is 84 wide at y = 92, the highest 28 wide at y =
    // 24. A corner radius of 8.5, half the height, rounds the ends fully.
    double w = 84 - k * 14;
    double y = 92 - k * 17;
    glossyRect(cr, 64 - w / 2, y, w, 17, 8.5, cols[k], 3.5);
  }
  dot(cr, 64, 14, 8, kInk);
  dot(cr, 64, 14, 5.5, hex(0x9A4FDC));
}

void wand(cairo_t* cr) {
  line(cr, 30, 120, 70, 58, 10);
  line(cr, 30, 120, 70, 58, 5, hex(0xFF8AB4));
  pathStar(cr, 74, 46, 40, 18, 5, 4);
  fillGlossy(cr, hex(0xFFC228), 74, 46, 40, 5);
  drawSparkle(cr, 22, 28, 12, hex(0x8AD4FF), 1);
  drawSparkle(cr, 112, 96, 10, hex(0xFF8AB4), 1);
}

void xylophone(cairo_t* cr) {
  const Rgb cols[] = {hex(0xE8344A), hex(0xFF8A1C), hex(0xFFD024), hex(0x34B84A), hex(0x2F7BEA), hex(0x9A4FDC)};
  line(cr, 12, 52, 116, 46, 6, hex(0x8B5A2B));
  line(cr, 12, 94, 116, 80, 6, hex(0x8B5A2B));
  for (int k = 0; k < 6; ++k) {
    // Bars shrink from 70 to 30 in steps of 8 and share the centre line y = 74. A step of 17 with
    // a width of 14 leaves 3 between neighbours.
    double h = 70 - k * 8;
    double x = 14 + k * 17;
    glossyRect(cr, x, 74 - h / 2, 14, h, 4, cols[k], 3);
  }
  line(cr, 88, 120, 112, 98, 5, hex(0x8B5A2B));
  dot(cr, 112, 98, 7, hex(0xF6EFE0));
}

void pinwheel(cairo_t* cr) {
  line(cr, 64, 64, 64, 124, 7, hex(0x8B5A2B));
  const Rgb cols[] = {hex(0xE8344A), hex(0xFFD024), hex(0x2F7BEA), hex(0x34B84A)};
  for (int k = 0; k < 4; ++k) {
    cairo_save(cr);
    cairo_translate(cr, 64, 56);
    // The angle is absolute, since each blade starts from a freshly saved context: 0, 90, 180 and
    // 270 degrees.
    cairo_rotate(cr, k * kPi / 2);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, -46);
    cairo_curve_to(cr, 30, -40, 34, -16, 0, 0);
    cairo_close_path(cr);
    fillOutlined(cr, cols[k], kInk, 4);
    cairo_restore(cr);
  }
  dot(cr, 64, 56, 7, kInk);
  dot(cr, 64, 56, 4, {1, 1, 1});
}

}  // namespace

// Numbers start at 1 and wrap past the end, so kToyCount + 1 is the teddy again. Zero would give
// index -1, so callers must pass 1 or more. Line settings are not restored here; a caller that
// goes on drawing has to save and restore around the call, as toyOn does.
void ToyArt::drawToy(cairo_t* cr, int number) {
  using Draw = void (*)(cairo_t*);
  // The order decides which picture lands in which toy_ file, so new toys belong at the end. The
  // table must hold kToyCount entries, as a missing one would be a null pointer.
  static const Draw toys[kToyCount] = {teddy,       duck,   beachBall, car,   drum,      top,     kite,
                                       robot,       yoyo,   boat,      train, plane,     dice,    balloon,
                                       letterBlock, rattle, stacker,   wand,  xylophone, pinwheel};
  // The toy alone: a number on it would mean nothing to a player, who tells toys by their look.
  toys[(number - 1) % kToyCount](cr);
}

void ToyArt::drawCrate(cairo_t* cr) {
  const double w = kCrateWidth;
  const double h = kCrateHeight;
  const Rgb wood = hex(0xD08E4C);
  // Open top: the back wall shows darker.
  pathRoundedRect(cr, 4, 4, w - 8, 14, 5);
  fillOutlined(cr, darker(wood, 0.45), outlineColour(), 3);
  // The front starts at y = 12 over a back wall spanning 4 to 18, so only the wall's upper 8 units
  // stay visible as the opening.
  pathRoundedRect(cr, 4, 12, w - 8, h - 16, 8);
  fillGlossy(cr, wood, w / 2, h / 2 + 6, w / 2, 4);
  line(cr, 10, 30, w - 10, 30, 2, darker(wood, 0.35));
  line(cr, 10, 46, w - 10, 46, 2, darker(wood, 0.35));
  // Down arrow: toys drop in here.
  cairo_save(cr);
  cairo_translate(cr, w / 2, 36);
  cairo_rotate(cr, kPi / 2);
  // The outline points right, towards x = 18. The quarter turn makes it point down, with the tip
  // near y = 54 before its corner is rounded.
  pathRoundedPolygon(cr, {{-16, -6}, {2, -6}, {2, -15}, {18, 0}, {2, 15}, {2, 6}, {-16, 6}}, 2);
  fillOutlined(cr, hex(0xFFE46A), outlineColour(), 3);
  cairo_restore(cr);
}

void ToyArt::writeAll(ArtWriter& out) {
  for (int n = 1; n <= kToyCount; ++n) {
    // A new canvas for each toy keeps line widths and colours from one drawing out of the next.
    Canvas canvas(kSize, kSize);
    drawToy(canvas.cr(), n);
    out.write("Prefabs/Collectable Items/toy_" + std::to_string(n), canvas);
  }
  Canvas crate(kCrateWidth, kCrateHeight);
  drawCrate(crate.cr());
  out.write("Prefabs/Collectable Items/tumble_crate", crate);
}

}  // namespace artgen
