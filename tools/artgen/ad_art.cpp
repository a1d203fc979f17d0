/*
 * Paints three tall cards with cairo and hands each finished canvas to the ArtWriter.
 * AdArt::writeAll walks a table of resource paths and painter functions. Each painter lays down a
 * backdrop, then rays or scenery, then its main objects, and ends with the text band, so order
 * matters: what is drawn later covers what came before. The helpers share only the cairo context
 * passed to them, whose colour, line width, dash and cap stay set from call to call unless they
 * are saved and restored. Coordinates are pixels, with y growing downwards.
 */
#include "ad_art.h"

#include <cmath>
#include <string>

#include "paint.h"
#include "piece_art.h"
#include "ui_art.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int W = AdArt::kWidth;
constexpr int H = AdArt::kHeight;

// Covers the whole canvas, whatever was on it, so it has to be a card's first step.
void backdrop(cairo_t* cr, Rgb top, Rgb bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  // The context took its own reference in cairo_set_source, so this one can be dropped once the
  // painting is done.
  cairo_pattern_destroy(g);
}

// Soft rays turning about a point, behind the main picture.
void sunburst(cairo_t* cr, double cx, double cy, Rgb colour, double alpha) {
  cairo_save(cr);
  // Eighteen wedges of 10 degrees start 20 degrees apart, so rays and gaps are equally wide. They
  // form one path and are filled together.
  for (int k = 0; k < 18; ++k) {
    double a0 = k * 2 * kPi / 18, a1 = a0 + kPi / 18;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + 1400 * std::cos(a0), cy + 1400 * std::sin(a0));
    cairo_line_to(cr, cx + 1400 * std::cos(a1), cy + 1400 * std::sin(a1));
    cairo_close_path(cr);
  }
  // The colour has faded to nothing at radius 700, well short of the wedges' length of 1400, so
  // their straight outer ends never show.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 700);
  cairo_pattern_add_color_stop_rgba(g, 0, colour.r, colour.g, colour.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, 0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

// The darker band the headline and its line sit on.
void textBand(cairo_t* cr) {
  // The band spans y 870 to 1120 and leaves 24 pixels free at each side. cairo_fill consumes the
  // path, so the same rectangle is built again for the border.
  pathRoundedRect(cr, 24, 870, W - 48, 250, 40);
  cairo_set_source_rgba(cr, 0.08, 0.04, 0.18, 0.55);
  cairo_fill(cr);
  pathRoundedRect(cr, 24, 870, W - 48, 250, 40);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void piece(cairo_t* cr, int colour, double x, double y, double scale, double turn) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, turn);
  cairo_scale(cr, scale, scale);
  // Transforms act on the drawing in reverse order: this shift brings the point (64, 64) to the
  // origin, scale and turn then work about it, and the first translate carries it to (x, y).
  cairo_translate(cr, -64, -64);
  PieceArt::drawPiece(cr, colour, PieceArt::Mark::None);
  cairo_restore(cr);
}

void wheelCard(cairo_t* cr) {
  backdrop(cr, hex(0x6A3FD0), hex(0x2A1660));
  const double cx = W / 2.0, cy = 470, r = 265;
  sunburst(cr, cx, cy, hex(0xFFD860), 0.45);
  // Shadow, rim, then the twelve prize slices.
  pathCircle(cr, cx + 8, cy + 14, r + 30);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  cairo_fill(cr);
  pathCircle(cr, cx, cy, r + 30);
  fillGlossy(cr, hex(0xF2B01E), cx, cy, r + 30, 6);
  const Rgb slices[4] = {hex(0xE8344A), hex(0x2F7BEA), hex(0x34B84A), hex(0xFFC228)};
  for (int k = 0; k < 12; ++k) {
    // Angle 0 points right and angles grow clockwise on screen, so -kPi / 2 puts the first slice's
    // edge at the top. Twelve slices of 30 degrees use the four colours three times over, and no
    // two neighbours match, not even the last and the first.
    double a0 = -kPi / 2 + k * kPi / 6, a1 = a0 + kPi / 6;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r, a0, a1);
    cairo_close_path(cr);
    fillOutlined(cr, slices[k % 4], darker(slices[k % 4], 0.4), 3);
  }
  // Prizes on the slices: coins and stars by turns.
  for (int k = 0; k < 12; ++k) {
    double a = -kPi / 2 + (k + 0.5) * kPi / 6;
    // The half step in the angle centres the prize in its slice, about 180 pixels out from the hub
    // (0.68 of 265).
    double px = cx + r * 0.68 * std::cos(a), py = cy + r * 0.68 * std::sin(a);
    if (k % 2 == 0)
      UiArt::drawCoin(cr, px, py, 26);
    else
      UiArt::drawGoldStar(cr, px, py, 28);
  }
  // Bulbs round the rim.
  for (int k = 0; k < 24; ++k) {
    double a = k * kPi / 12;
    // The rim is 30 pixels wide, so r + 15 runs along its middle. The glow goes down first and the
    // bulb is painted over it.
    drawSparkle(cr, cx + (r + 15) * std::cos(a), cy + (r + 15) * std::sin(a), 16, hex(0xFFF3B0), 0.9);
    pathCircle(cr, cx + (r + 15) * std::cos(a), cy + (r + 15) * std::sin(a), 6);
    setColour(cr, hex(0xFFFBE0));
    cairo_fill(cr);
  }
  pathCircle(cr, cx, cy, 52);
  fillGlossy(cr, hex(0xF2B01E), cx, cy, 52, 5);
  drawLabel(cr, "SPIN", cx, cy, 30, {1, 1, 1}, outlineColour(), 5);
  // The pointer at the top.
  pathRoundedPolygon(cr, {{cx - 38, cy - r - 58}, {cx + 38, cy - r - 58}, {cx, cy - r + 14}}, 8);
  // The tip lies at y 219, 14 pixels inside the slices' top edge at y 205, so the pointer must be
  // painted after the wheel.
  fillGlossy(cr, hex(0xE8344A), cx, cy - r - 30, 40, 5);
  for (int k = 0; k < 5; ++k) drawSparkle(cr, 80 + k * 140, 110 + (k % 2) * 60, 30, hex(0xFFE88A), 0.9);
  textBand(cr);
}

// Draws a gift standing on y = bottom and centred on cx. All parts are fractions of size, so one
// number scales the box, lid, ribbon, bow and day number together.
void giftBox(cairo_t* cr, double cx, double bottom, double size, Rgb box, Rgb ribbon, int day) {
  const double w = size, h = size * 0.8;
  const double x = cx - w / 2, y = bottom - h;
  pathRoundedRect(cr, x + 6, y + 10, w, h, size * 0.08);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_fill(cr);
  pathRoundedRect(cr, x, y, w, h, size * 0.08);
  fillGlossy(cr, box, cx, y + h / 2, size * 0.6, 4);
  // The lid sticks out 6 percent of the width at each side and reaches a little below the box's
  // top edge, so no gap opens between them.
  pathRoundedRect(cr, x - w * 0.06, y - h * 0.22, w * 1.12, h * 0.28, size * 0.06);
  fillGlossy(cr, lighter(box, 0.15), cx, y - h * 0.08, size * 0.6, 4);
  cairo_rectangle(cr, cx - w * 0.09, y - h * 0.22, w * 0.18, h * 1.22);
  fillOutlined(cr, ribbon, darker(ribbon, 0.45), 3);
  // The bow.
  for (int side : {-1, 1}) {
    cairo_save(cr);
    cairo_translate(cr, cx + side * w * 0.17, y - h * 0.3);
    cairo_scale(cr, w * 0.2, h * 0.14);
    pathCircle(cr, 0, 0, 1);
    // The path keeps its stretched shape after the restore, while the outline is then drawn at
    // normal scale. Stroking before it would give an unevenly thick line.
    cairo_restore(cr);
    fillOutlined(cr, ribbon, darker(ribbon, 0.45), 3);
  }
  drawLabel(cr, std::to_string(day), cx, y + h * 0.55, size * 0.34, {1, 1, 1}, outlineColour(), size * 0.05);
}

void dailyCard(cairo_t* cr) {
  backdrop(cr, hex(0x2AB3E8), hex(0x1A4C9A));
  sunburst(cr, W / 2.0, 520, hex(0xFFFFFF), 0.35);
  // A calendar page behind the gifts.
  pathRoundedRect(cr, 130, 150, 460, 340, 36);
  fillOutlined(cr, hex(0xFFF6E4), outlineColour(), 5);
  pathRoundedRect(cr, 130, 150, 460, 90, 36);
  fillOutlined(cr, hex(0xE8344A), outlineColour(), 5);
  for (int k = 0; k < 2; ++k) {
    pathRoundedRect(cr, 210 + k * 270, 128, 30, 60, 12);
    fillOutlined(cr, hex(0xC9CED8), outlineColour(), 4);
  }
  drawLabel(cr, "DAILY", 360, 198, 46, {1, 1, 1}, outlineColour(), 6);
  for (int k = 0; k < 5; ++k) {
    pathCircle(cr, 185 + k * 87, 300, 30);
    // The first three day marks are green with a star, the other two plain.
    fillOutlined(cr, k < 3 ? hex(0x34B84A) : hex(0xE6D8BE), darker(hex(0xE6D8BE), 0.5), 3);
    if (k < 3) UiArt::drawGoldStar(cr, 185 + k * 87, 300, 20);
  }
  UiArt::drawCoin(cr, 250, 410, 36);
  UiArt::drawCoin(cr, 300, 430, 30);
  UiArt::drawHeart(cr, 420, 415, 38);
  // Five gifts, bigger each day.
  const Rgb boxes[5] = {hex(0x34B84A), hex(0x2F7BEA), hex(0xFF8A1C), hex(0x9A4FDC), hex(0xE8344A)};
  const Rgb ribbons[5] = {hex(0xFFC228), hex(0xFFC228), hex(0xFFF3B0), hex(0xFFC228), hex(0xFFC228)};
  // Sizes 80, 98, 116, 134 and 152 add up to 580, and four gaps of 14 make 636. Starting at 42
  // therefore leaves 42 free on the right of the 720 pixels as well.
  double x = 42;
  for (int k = 0; k < 5; ++k) {
    double size = 80 + k * 18;
    giftBox(cr, x + size / 2, 820, size, boxes[k], ribbons[k], k + 1);
    x += size + 14;
  }
  for (int k = 0; k < 6; ++k) drawSparkle(cr, 60 + k * 120, 560 + (k % 2) * 50, 26, hex(0xFFFFFF), 0.9);
  textBand(cr);
}

void levelCard(cairo_t* cr) {
  backdrop(cr, hex(0x8FD8FF), hex(0x2E8A3A));
  // Rolling hills.
  const Rgb hills[3] = {hex(0x7FCB5A), hex(0x5DB548), hex(0x3F9A3A)};
  for (int k = 0; k < 3; ++k) {
    // Each hill is filled down to the bottom edge, so they must be painted from far to near: y
    // 430, 580, then 730.
    double y = 430 + k * 150;
    cairo_move_to(cr, 0, y);
    cairo_curve_to(cr, 200, y - 110, 480, y + 90, W, y - 60);
    cairo_line_to(cr, W, H);
    cairo_line_to(cr, 0, H);
    cairo_close_path(cr);
    setColour(cr, hills[k]);
    cairo_fill(cr);
  }
  // The winding road with its level stops.
  cairo_move_to(cr, 120, 850);
  cairo_curve_to(cr, 600, 760, 120, 560, 560, 430);
  cairo_curve_to(cr, 700, 380, 420, 250, 360, 200);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColour(cr, hex(0xF2DFC0));
  cairo_set_line_width(cr, 54);
  // Keeping the path lets the dashed centre line follow exactly the same curve as the road.
  cairo_stroke_preserve(cr);
  setColour(cr, hex(0xE0C49A));
  cairo_set_line_width(cr, 8);
  const double dash[] = {26, 22};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_stroke(cr);
  // The dash stays set in the context, so it is cleared before the outlines that follow.
  cairo_set_dash(cr, nullptr, 0, 0);
  const double stops[4][2] = {{150, 840}, {360, 735}, {300, 560}, {545, 440}};
  for (int k = 0; k < 4; ++k) {
    pathCircle(cr, stops[k][0], stops[k][1], 40);
    fillGlossy(cr, hex(0x2F7BEA), stops[k][0], stops[k][1], 40, 5);
    for (int s = 0; s < 3; ++s)
      UiArt::drawGoldStar(cr, stops[k][0] - 34 + s * 34, stops[k][1] - 52 + (s == 1 ? -8 : 0), 14);
  }
  // The next level: a big glowing stop with the crate of toys.
  sunburst(cr, 360, 200, hex(0xFFF3B0), 0.6);
  // The stop is centred on (360, 200), the end point of the road's curve.
  pathCircle(cr, 360, 200, 96);
  fillGlossy(cr, hex(0xFFC228), 360, 200, 96, 6);
  UiArt::drawGoldStar(cr, 360, 192, 64);
  pathRoundedRect(cr, 290, 262, 140, 56, 24);
  fillOutlined(cr, hex(0xE8344A), outlineColour(), 4);
  drawLabel(cr, "NEW", 360, 290, 34, {1, 1, 1}, outlineColour(), 5);
  piece(cr, 1, 110, 300, 0.7, -0.3);
  piece(cr, 5, 610, 260, 0.75, 0.4);
  piece(cr, 6, 640, 600, 0.6, -0.2);
  piece(cr, 4, 90, 620, 0.65, 0.5);
  for (int k = 0; k < 4; ++k) drawSparkle(cr, 230 + k * 90, 90 + (k % 2) * 40, 22, hex(0xFFFFFF), 0.9);
  textBand(cr);
}

}  // namespace

void AdArt::writeAll(ArtWriter& out) {
  struct Card {
    const char* path;
    void (*draw)(cairo_t*);
  };
  // A new card needs a painter and a row here; the path becomes the PNG's name under the writer's
  // root.
  const Card cards[] = {{"Ads/house_wheel", wheelCard}, {"Ads/house_daily", dailyCard}, {"Ads/house_level", levelCard}};
  for (const Card& c : cards) {
    // A fresh canvas for each card keeps line caps and other leftover settings from reaching the
    // next. A failed write is recorded in the writer's errors and the loop goes on.
    Canvas canvas(kWidth, kHeight);
    c.draw(canvas.cr());
    out.write(c.path, canvas);
  }
}

}  // namespace artgen
