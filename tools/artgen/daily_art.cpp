/*
 * Draws the daily reward and lucky spin pictures with cairo, each on its own transparent canvas
 * that goes to the ArtWriter under a resource path. DailyArt::writeAll is the way in and runs the
 * file-local painters one after another; the writer is all they share. Apart from coinHeap and
 * drawWheel, which take a centre and a size, coordinates are fixed pixels matched to the canvas,
 * so resizing a canvas means moving its shapes too. Layers go down from back to front, a shadow
 * first where there is one.
 */
#include "daily_art.h"

#include <cmath>
#include <string>

#include "paint.h"
#include "ui_art.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Fills the caller's current path and, through cairo_fill, clears it. Callers therefore build a
// shape twice: slightly lowered for the shadow, then in place for the body, which hides all but
// the shadow's lower edge.
void softShadow(cairo_t* cr) {
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.3);
  cairo_fill(cr);
}

// A white card with a soft top light: the game tints it cream.
void dayBox(ArtWriter& out) {
  Canvas canvas(128, 128);
  cairo_t* cr = canvas.cr();
  pathRoundedRect(cr, 4, 9, 120, 115, 26);
  softShadow(cr);
  pathRoundedRect(cr, 4, 4, 120, 115, 26);
  fillGradientOutlined(cr, {1, 1, 1}, {0.86, 0.86, 0.88}, 4, 119, 4);
  pathRoundedRect(cr, 14, 12, 100, 18, 9);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_fill(cr);
  out.write("Daily/day_box", canvas);
}

// Today's box: the same card lit in the gold of the game's highlights, with a bright inner rim,
// so the day to claim stands out without leaving the popup's warm palette.
void dayBoxToday(ArtWriter& out) {
  Canvas canvas(128, 128);
  cairo_t* cr = canvas.cr();
  pathRoundedRect(cr, 4, 9, 120, 115, 26);
  softShadow(cr);
  pathRoundedRect(cr, 4, 4, 120, 115, 26);
  fillGradientOutlined(cr, hex(0xFFE07A), hex(0xF5A23A), 4, 119, 4);
  pathRoundedRect(cr, 11, 11, 106, 101, 20);
  cairo_set_source_rgba(cr, 1, 0.97, 0.8, 0.9);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  pathRoundedRect(cr, 16, 14, 96, 18, 9);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_fill(cr);
  out.write("Daily/day_box_today", canvas);
}

// A rubber stamp: a double ring with a tick, pressed on a claimed day.
void stamp(ArtWriter& out) {
  Canvas canvas(150, 150);
  cairo_t* cr = canvas.cr();
  const Rgb red = hex(0xE0303C);
  setColour(cr, red, 0.92);
  cairo_set_line_width(cr, 9);
  pathCircle(cr, 75, 75, 62);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 4);
  pathCircle(cr, 75, 75, 49);
  cairo_stroke(cr);
  // The tick, with a dark rim so it reads on the green box too.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Pass 0 lays a dark tick 22 wide and pass 1 a red one 14 wide on top, leaving a rim of (22 -
  // 14) / 2 = 4 pixels. cairo_stroke clears the path, so each pass sets it again.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_move_to(cr, 50, 78);
    cairo_line_to(cr, 68, 96);
    cairo_line_to(cr, 104, 56);
    if (pass == 0) {
      setColour(cr, darker(red, 0.45));
      cairo_set_line_width(cr, 22);
    } else {
      setColour(cr, red);
      cairo_set_line_width(cr, 14);
    }
    cairo_stroke(cr);
  }
  // Worn-off specks, as a real stamp leaves.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
  // DEST_OUT removes ink: only the source's alpha counts, not its black, so a speck leaves 45% of
  // the opacity under it. The operator stays set on this context, so shapes drawn after the specks
  // would erase too.
  for (int k = 0; k < 26; ++k) {
    // Everything derives from k, so the stamp comes out the same on every run. Distances stay from
    // 20 to below 65: k = 1 gives 20 + 37 = 57, k = 2 gives 20 + (74 mod 45) = 49.
    double a = k * 2.39996, r = 20 + std::fmod(k * 37.0, 45.0);
    pathCircle(cr, 75 + r * std::cos(a), 75 + r * std::sin(a), 1.6 + std::fmod(k * 1.7, 2.2));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
  }
  out.write("Daily/stamp", canvas);
}

// Coins lying in a little heap; `count` coins from the back to the front.
void coinHeap(cairo_t* cr, int count, double cx, double cy, double r) {
  struct Spot {
    double x, y;
  };
  const Spot spots[] = {{-0.55, -0.35}, {0.55, -0.35}, {0, -0.75}, {-0.9, 0.3}, {0.9, 0.3}, {0, 0.15}};
  // Smaller heaps skip spots from the start of the list and keep the front coins: count 3 starts
  // at index 3, count 4 adds the top coin at (0, -0.75). Above 6 still draws six; 0 draws none.
  const int first = count >= 6 ? 0 : 6 - count;
  for (int k = first; k < 6; ++k) UiArt::drawCoin(cr, cx + spots[k].x * r, cy + spots[k].y * r, r * 0.62);
}

void coinPiles(ArtWriter& out) {
  {
    Canvas canvas(110, 110);
    coinHeap(canvas.cr(), 3, 55, 60, 40);
    out.write("Daily/coins_small", canvas);
  }
  {
    Canvas canvas(110, 110);
    coinHeap(canvas.cr(), 6, 55, 62, 36);
    out.write("Daily/coins_medium", canvas);
  }
}

// The day-5 prize: a toy chest brimming with coins.
void chest(ArtWriter& out) {
  Canvas canvas(140, 140);
  cairo_t* cr = canvas.cr();
  const Rgb wood = hex(0xB8692E), band = hex(0xFFC228);
  pathRoundedRect(cr, 14, 66, 112, 64, 10);
  softShadow(cr);
  // Painted before the chest so that the lid, which starts at y 52, hides the lower part of the
  // coins.
  for (int k = 0; k < 5; ++k) UiArt::drawCoin(cr, 34 + k * 18, 54 - (k % 2) * 8, 17);
  pathRoundedRect(cr, 14, 60, 112, 66, 10);
  fillGlossy(cr, wood, 70, 92, 56, 4);
  pathRoundedRect(cr, 10, 52, 120, 22, 8);
  fillGlossy(cr, lighter(wood, 0.15), 70, 62, 60, 4);
  for (double x : {30.0, 102.0}) {
    pathRoundedRect(cr, x - 7, 52, 14, 74, 4);
    fillOutlined(cr, band, outlineColour(), 3);
  }
  pathRoundedRect(cr, 58, 68, 24, 26, 5);
  fillGlossy(cr, band, 70, 81, 13, 3);
  pathCircle(cr, 70, 81, 4);
  setColour(cr, outlineColour());
  cairo_fill(cr);
  drawSparkle(cr, 112, 30, 16, {1, 1, 0.8}, 0.9);
  drawSparkle(cr, 26, 36, 11, {1, 1, 0.8}, 0.8);
  out.write("Daily/chest", canvas);
}

// A round glossy button face for the map.
void buttonFace(cairo_t* cr, Rgb base) {
  // The centre (56, 56) is fixed, so callers need a 112 x 112 canvas.
  pathCircle(cr, 56, 60, 50);
  softShadow(cr);
  pathCircle(cr, 56, 56, 50);
  fillGlossy(cr, base, 56, 56, 50, 4.5);
}

void giftButton(ArtWriter& out) {
  Canvas canvas(112, 112);
  cairo_t* cr = canvas.cr();
  buttonFace(cr, hex(0xFF8A1C));
  const Rgb box = hex(0xE8344A), ribbon = hex(0xFFD024);
  pathRoundedRect(cr, 30, 50, 52, 40, 6);
  fillGlossy(cr, box, 56, 70, 26, 3.5);
  pathRoundedRect(cr, 26, 40, 60, 16, 5);
  fillGlossy(cr, lighter(box, 0.15), 56, 48, 30, 3.5);
  pathRoundedRect(cr, 50, 40, 12, 50, 3);
  fillOutlined(cr, ribbon, outlineColour(), 2.5);
  for (double side : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_translate(cr, 56 + side * 11, 33);
    cairo_scale(cr, 1.4, 0.9);
    pathCircle(cr, 0, 0, 8);
    // cairo transforms points as they are added, so the loop stays an ellipse after the restore.
    // Outlining it only now keeps the line even; under the 1.4 x 0.9 scale it would be thicker at
    // the sides.
    cairo_restore(cr);
    fillOutlined(cr, ribbon, outlineColour(), 2.5);
  }
  out.write("Daily/button", canvas);
}

// k counts from 0 and must not be negative. The six colours repeat, so opposite sectors k and k +
// 6 match, while neighbours differ even where 11 (purple) meets 0 (red).
Rgb sectorColour(int k) {
  static const int order[] = {5, 6, 2, 1, 3, 4};  // red, yellow, green, blue, orange, purple
  return lighter(pieceColour(order[k % 6]), 0.12);
}

// The wheel at rest: sector k (1..12) centred (k - 1) x 30 degrees clockwise from the top.
void drawWheel(cairo_t* cr, double c, double r, bool bulbs) {
  pathCircle(cr, c, c + r * 0.03, r);
  softShadow(cr);
  pathCircle(cr, c, c, r);
  fillGlossy(cr, hex(0xFFB81C), c, c, r, std::max(2.0, r * 0.02));
  const double inner = r * 0.86;
  for (int k = 0; k < 12; ++k) {
    // k is one less than the sector number. With y pointing down, growing angles run clockwise
    // from -90 degrees at the top: k = 3 gives 0 degrees, the right side, and a wedge from -15 to
    // 15.
    const double mid = -kPi / 2 + k * kPi / 6;
    cairo_move_to(cr, c, c);
    cairo_arc(cr, c, c, inner, mid - kPi / 12, mid + kPi / 12);
    cairo_close_path(cr);
    const Rgb col = sectorColour(k);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, inner * 0.1, c, c, inner);
    cairo_pattern_add_color_stop_rgb(g, 0, lighter(col, 0.45).r, lighter(col, 0.45).g, lighter(col, 0.45).b);
    cairo_pattern_add_color_stop_rgb(g, 1, col.r, col.g, col.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  // White dividers between the sectors.
  cairo_set_line_width(cr, std::max(1.5, r * 0.018));
  setColour(cr, {1, 1, 1}, 0.9);
  for (int k = 0; k < 12; ++k) {
    const double a = -kPi / 2 + k * kPi / 6 + kPi / 12;
    cairo_move_to(cr, c, c);
    cairo_line_to(cr, c + inner * std::cos(a), c + inner * std::sin(a));
    cairo_stroke(cr);
  }
  pathCircle(cr, c, c, inner);
  setColour(cr, outlineColour());
  // The floor of 2 pixels keeps the ring visible on the map button, where r = 38 would give 0.76;
  // r = 262 gives 5.24.
  cairo_set_line_width(cr, std::max(2.0, r * 0.02));
  cairo_stroke(cr);
  if (!bulbs) return;
  for (int k = 0; k < 24; ++k) {
    const double a = k * kPi / 12;
    // 0.93 is the middle of the rim, between 0.86 and 1. Bulbs sit 15 degrees apart, so the even,
    // cream ones fall on sector centres and the odd, white ones on the dividers.
    const double bx = c + r * 0.93 * std::cos(a), by = c + r * 0.93 * std::sin(a);
    pathCircle(cr, bx, by, r * 0.035);
    fillOutlined(cr, k % 2 ? hex(0xFFFFFF) : hex(0xFFF2A0), darker(hex(0xFFB81C), 0.4), 1.5);
  }
}

void wheelArt(ArtWriter& out) {
  {
    Canvas canvas(540, 540);
    drawWheel(canvas.cr(), 270, 262, true);
    out.write("LuckySpin/wheel", canvas);
  }
  {
    Canvas canvas(76, 96);
    cairo_t* cr = canvas.cr();
    // Points down at the wheel.
    cairo_move_to(cr, 8, 30);
    cairo_curve_to(cr, 8, 2, 68, 2, 68, 30);
    cairo_line_to(cr, 38, 92);
    cairo_close_path(cr);
    fillGlossy(cr, hex(0xE8344A), 38, 34, 34, 4);
    pathCircle(cr, 38, 28, 9);
    fillOutlined(cr, hex(0xFFF6E4), outlineColour(), 3);
    out.write("LuckySpin/pointer", canvas);
  }
  {
    Canvas canvas(110, 110);
    cairo_t* cr = canvas.cr();
    pathCircle(cr, 55, 58, 48);
    softShadow(cr);
    pathCircle(cr, 55, 55, 48);
    fillGlossy(cr, hex(0xE8344A), 55, 55, 48, 4);
    UiArt::drawGoldStar(cr, 55, 57, 30);
    out.write("LuckySpin/hub", canvas);
  }
  {
    Canvas canvas(112, 112);
    cairo_t* cr = canvas.cr();
    buttonFace(cr, hex(0x9A4FDC));
    drawWheel(cr, 56, 38, false);
    pathCircle(cr, 56, 56, 9);
    fillGlossy(cr, hex(0xE8344A), 56, 56, 9, 2);
    // The pointer goes on after the wheel because its tip, at y 26, overlaps the wheel's top at 56
    // - 38 = 18.
    cairo_move_to(cr, 48, 12);
    cairo_line_to(cr, 64, 12);
    cairo_line_to(cr, 56, 26);
    cairo_close_path(cr);
    fillOutlined(cr, hex(0xFFF6E4), outlineColour(), 2.5);
    out.write("LuckySpin/button", canvas);
  }
}

// A prize on the wheel: the coins with their number, upright in the sector's own frame.
void coinPrize(ArtWriter& out, int coins) {
  Canvas canvas(110, 110);
  cairo_t* cr = canvas.cr();
  const int heap = coins >= 30 ? 6 : coins >= 20 ? 5 : coins >= 10 ? 4 : 3;
  coinHeap(cr, heap, 55, 42, 26);
  drawLabel(cr, std::to_string(coins), 55, 88, 32, {1, 1, 1}, outlineColour(), 6);
  out.write("LuckySpin/coins_" + std::to_string(coins), canvas);
}

}  // namespace

void DailyArt::writeAll(ArtWriter& out) {
  dayBox(out);
  dayBoxToday(out);
  stamp(out);
  coinPiles(out);
  chest(out);
  giftButton(out);
  wheelArt(out);
  // The amount is both the printed number and the end of the path: 5 becomes LuckySpin/coins_5.
  for (int coins : {5, 10, 20, 30}) coinPrize(out, coins);
  {
    Canvas canvas(62, 36);
    drawLabel(canvas.cr(), "x2", 31, 18, 28, {1, 1, 1}, outlineColour(), 5);
    out.write("LuckySpin/label_x2", canvas);
  }
}

}  // namespace artgen
