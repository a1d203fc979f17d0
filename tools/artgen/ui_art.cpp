/*
 * Paints the interface sprites with cairo and passes each one to the ArtWriter under a path such
 * as "UI/coin". UiArt::writeAll gives each picture its own block and its own Canvas, so a block
 * can leave a transform or colour set without disturbing the next. The booster badge and icons use
 * fixed coordinates for a 128-pixel square, while star, coin and heart scale from a centre and
 * radius. Shapes are layered back to front, so the order of the fills matters.
 */
#include "ui_art.h"

#include <cmath>
#include <string>
#include <utility>

#include "blocker_art.h"
#include "paint.h"
#include "piece_art.h"
#include "toy_art.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The dark copy has the face's size but sits 8 pixels lower (12 against 4), so it shows only as a
// lip under the button and must be painted first. A corner of 40 is half the height of 80, which
// makes the ends full half circles.
void button(ArtWriter& out, const std::string& name, Rgb base) {
  Canvas canvas(256, 96);
  cairo_t* cr = canvas.cr();
  pathRoundedRect(cr, 6, 12, 244, 80, 40);
  setColour(cr, darker(base, 0.45));
  cairo_fill(cr);
  pathRoundedRect(cr, 6, 4, 244, 80, 40);
  fillGradientOutlined(cr, lighter(base, 0.35), base, 4, 84, 4);
  pathRoundedRect(cr, 30, 12, 196, 24, 12);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_fill(cr);
  out.write("UI/" + name, canvas);
}

// A round badge behind each booster icon, so they read as one family.
void boosterBadge(cairo_t* cr, Rgb base) {
  // The shadow circle is 4 pixels lower than the badge and ends at 68 + 56 = 124, still inside the
  // 128-pixel canvas.
  pathCircle(cr, 64, 68, 56);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.3);
  cairo_fill(cr);
  pathCircle(cr, 64, 64, 56);
  fillGlossy(cr, base, 64, 64, 56, 5);
}

// Built upright around the origin, then turned 45 degrees anticlockwise about the icon's centre.
// The handle starts at y -10 and the head ends at -8, so the head, painted second, hides the
// joint.
void hammer(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 64, 64);
  cairo_rotate(cr, -kPi / 4);
  pathRoundedRect(cr, -6, -10, 12, 52, 5);
  fillOutlined(cr, hex(0xB0703A), outlineColour(), 3.5);
  pathRoundedRect(cr, -26, -34, 52, 26, 7);
  fillGlossy(cr, hex(0xC8CDD6), 0, -21, 26, 4);
  cairo_restore(cr);
}

void oven(cairo_t* cr) {
  pathRoundedRect(cr, 30, 30, 68, 64, 10);
  fillGlossy(cr, hex(0xF4F4F4), 64, 62, 36, 4);
  pathRoundedRect(cr, 38, 48, 52, 38, 6);
  fillOutlined(cr, hex(0x3A3F4B), outlineColour(), 3);
  for (double x : {44.0, 58.0, 72.0}) {
    pathCircle(cr, x, 39, 3.5);
    setColour(cr, hex(0xE8344A));
    cairo_fill(cr);
  }
  // Swap arrows: the oven trades two pieces.
  cairo_set_line_width(cr, 5);
  setColour(cr, hex(0xFFC228));
  // Angles grow clockwise on screen because y points down, so this is the upper arc. Each arc
  // spans 0.8 pi around the window's centre (64, 67), leaving a gap at the left and right.
  cairo_arc(cr, 64, 67, 13, kPi * 1.1, kPi * 1.9);
  cairo_stroke(cr);
  // The stroke above cleared the path, so no line joins this arc to the first one.
  cairo_arc(cr, 64, 67, 13, kPi * 0.1, kPi * 0.9);
  cairo_stroke(cr);
}

void plusFive(cairo_t* cr) { drawLabel(cr, "+5", 64, 66, 50, {1, 1, 1}, outlineColour(), 7); }
}  // namespace

// The shadow offset is fixed and does not scale with r, so callers leave a few pixels below the
// star.
void UiArt::drawGoldStar(cairo_t* cr, double cx, double cy, double r) {
  pathStar(cr, cx + 1, cy + 4, r, r * 0.5, 5, r * 0.1);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.28);
  cairo_fill(cr);
  pathStar(cr, cx, cy, r, r * 0.5, 5, r * 0.1);
  // The outline is 4.64 for r = 58, but is held at 2 once r drops below 25 so small stars keep a
  // visible edge.
  fillGlossy(cr, hex(0xFFC228), cx, cy, r, std::max(2.0, r * 0.08));
  pathStar(cr, cx, cy, r * 0.55, r * 0.28, 5, r * 0.05);
  cairo_set_source_rgba(cr, 1, 1, 0.8, 0.45);
  cairo_fill(cr);
}

void UiArt::drawCoin(cairo_t* cr, double cx, double cy, double r) {
  pathCircle(cr, cx, cy, r);
  fillGlossy(cr, hex(0xFFB81C), cx, cy, r, std::max(2.0, r * 0.09));
  pathCircle(cr, cx, cy, r * 0.72);
  setColour(cr, hex(0xD98E00));
  cairo_set_line_width(cr, r * 0.08);
  cairo_stroke(cr);
  pathStar(cr, cx, cy, r * 0.45, r * 0.22, 5, r * 0.04);
  setColour(cr, hex(0xFFE88A));
  cairo_fill(cr);
}

void UiArt::drawHeart(cairo_t* cr, double cx, double cy, double r) {
  pathHeart(cr, cx, cy, r);
  fillGlossy(cr, hex(0xF0304E), cx, cy, r, std::max(2.0, r * 0.09));
}

void UiArt::writeAll(ArtWriter& out) {
  {
    Canvas canvas(128, 128);
    drawGoldStar(canvas.cr(), 64, 66, 58);
    out.write("Prefabs/Play/UI/StarGold", canvas);
  }
  {
    Canvas canvas(kLoadingWidth, kLoadingHeight);
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kLoadingHeight);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.45, 0.72, 1.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.72, 0.52, 0.95);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to its source, so this only gives up ours.
    cairo_pattern_destroy(sky);
    // Pieces tumbling around the title.
    for (int k = 0; k < 14; ++k) {
      // Fixed strides wrapped by fmod scatter the pieces identically on every run. For k = 3, 699
      // wraps to 99 and 1191 to 151, giving (159, 271).
      double x = 60 + std::fmod(k * 233.0, 600.0);
      double y = 120 + std::fmod(k * 397.0, 1040.0);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, k * 0.7);
      cairo_scale(cr, 0.8, 0.8);
      // Cairo applies the latest transform first: this brings the piece's point (64, 64) to the
      // origin, so it shrinks and turns about that point before moving to (x, y).
      cairo_translate(cr, -64, -64);
      PieceArt::drawPiece(cr, k % 6 + 1, PieceArt::Mark::None);
      cairo_restore(cr);
    }
    cairo_save(cr);
    // At scale 4 the 96-wide crate covers 384 pixels, so starting 192 left of 360 centres it. It
    // spans y 520 to 776, between the two labels.
    cairo_translate(cr, 360 - 192, 520);
    cairo_scale(cr, 4, 4);
    ToyArt::drawCrate(cr);
    cairo_restore(cr);
    drawLabel(cr, "Tumblecrate", 360, 430, 92, {1, 1, 1}, outlineColour(), 12);
    drawLabel(cr, "Loading…", 360, 880, 44, {1, 1, 1}, outlineColour(), 7);
    out.write("Prefabs/Map/Loading Image", canvas);
  }
  {
    // A 9-slice friendly panel: 48-pixel corners.
    Canvas canvas(256, 256);
    cairo_t* cr = canvas.cr();
    pathRoundedRect(cr, 6, 12, 244, 238, 40);
    cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.35);
    cairo_fill(cr);
    pathRoundedRect(cr, 6, 6, 244, 238, 40);
    fillOutlined(cr, hex(0xFFF6E4), outlineColour(), 5);
    pathRoundedRect(cr, 18, 18, 220, 214, 30);
    setColour(cr, hex(0xF2DFC0));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    out.write("UI/panel", canvas);
  }
  button(out, "button_green", hex(0x34B84A));
  button(out, "button_blue", hex(0x2F7BEA));
  button(out, "button_red", hex(0xE8344A));
  {
    Canvas canvas(96, 96);
    drawCoin(canvas.cr(), 48, 48, 42);
    out.write("UI/coin", canvas);
  }
  {
    Canvas canvas(96, 96);
    drawHeart(canvas.cr(), 48, 50, 42);
    out.write("UI/heart", canvas);
  }
  {
    Canvas canvas(96, 96);
    drawGoldStar(canvas.cr(), 48, 50, 44);
    out.write("UI/star_full", canvas);
  }
  {
    Canvas canvas(96, 96);
    cairo_t* cr = canvas.cr();
    // Same centre and radii as star_full, so swapping the two sprites does not shift the star.
    pathStar(cr, 48, 50, 44, 22, 5, 4);
    fillOutlined(cr, hex(0x6E6A86), outlineColour(), 4);
    pathStar(cr, 48, 52, 32, 16, 5, 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_fill(cr);
    out.write("UI/star_empty", canvas);
  }
  {
    // Stretched over the screen behind popups.
    Canvas canvas(1, 1);
    // One pixel is enough, since a flat colour stretches without change.
    cairo_set_source_rgba(canvas.cr(), 0, 0, 0, 0.6);
    cairo_paint(canvas.cr());
    out.write("UI/dim", canvas);
  }
  {
    Canvas canvas(256, 32);
    pathRoundedRect(canvas.cr(), 2, 2, 252, 28, 14);
    fillOutlined(canvas.cr(), hex(0x3A2F5A), outlineColour(), 3);
    out.write("UI/progress_back", canvas);
  }
  {
    Canvas canvas(256, 32);
    cairo_t* cr = canvas.cr();
    // Inset 2 pixels from progress_back on every side, with a radius smaller by 2, so the fill
    // follows the track's curve.
    pathRoundedRect(cr, 4, 4, 248, 24, 12);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 28);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.6, 0.95, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.68, 0.25);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    pathRoundedRect(cr, 12, 7, 232, 7, 3.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    out.write("UI/progress_fill", canvas);
  }
  {
    Canvas canvas(80, 80);
    cairo_t* cr = canvas.cr();
    pathCircle(cr, 40, 40, 34);
    fillGlossy(cr, hex(0xE8344A), 40, 40, 34, 4);
    cairo_translate(cr, 40, 40);
    // Both rims first, then both fills, so the bars cross without a seam.
    for (int pass = 0; pass < 2; ++pass) {
      for (double a : {kPi / 4, -kPi / 4}) {
        cairo_save(cr);
        // Points are transformed as they are added and the path survives cairo_restore, so the
        // rotation is needed only while the bar is built.
        cairo_rotate(cr, a);
        pathRoundedRect(cr, -20, -5.5, 40, 11, 5);
        cairo_restore(cr);
        if (pass == 0) {
          setColour(cr, outlineColour());
          cairo_set_line_width(cr, 6);
          cairo_stroke(cr);
        } else {
          setColour(cr, {1, 1, 1});
          cairo_fill(cr);
        }
      }
    }
    out.write("UI/close", canvas);
  }
  {
    // A video to watch: a small screen with a play mark, beside a button's label.
    Canvas canvas(96, 96);
    cairo_t* cr = canvas.cr();
    pathRoundedRect(cr, 8, 18, 80, 62, 14);
    fillGradientOutlined(cr, hex(0x6A5ACD), hex(0x43358F), 18, 80, 5);
    // The tip reaches 16 right of the screen's centre line at 48 and the back only 10 left, which
    // balances the triangle's heavier side.
    cairo_move_to(cr, 38, 33);
    cairo_line_to(cr, 64, 49);
    cairo_line_to(cr, 38, 65);
    cairo_close_path(cr);
    fillOutlined(cr, {1, 1, 1}, outlineColour(), 3);
    out.write("UI/video", canvas);
  }
  // Booster icons, named after their booster kinds.
  struct Booster {
    const char* name;
    Rgb badge;
    // A plain function pointer, so lambdas in the table must not capture anything.
    void (*draw)(cairo_t*);
  };
  const Booster boosters[] = {
      {"single_breaker", hex(0x5FC3FF), hammer},
      {"column_breaker", hex(0x34B84A),
       [](cairo_t* cr) { PieceArt::drawMark(cr, PieceArt::Mark::Column, 64, 64, 0.95); }},
      {"row_breaker", hex(0xFF8A1C), [](cairo_t* cr) { PieceArt::drawMark(cr, PieceArt::Mark::Row, 64, 64, 0.95); }},
      {"rainbow_breaker", hex(0x9A4FDC),
       [](cairo_t* cr) {
         cairo_save(cr);
         // 128 * 0.72 is about 92, leaving 18 on each side, so the rainbow stays centred on the
         // badge.
         cairo_translate(cr, 18, 18);
         cairo_scale(cr, 0.72, 0.72);
         PieceArt::drawRainbow(cr);
         cairo_restore(cr);
       }},
      {"oven_breaker", hex(0xE8344A), oven},
      {"begin_five_moves", hex(0x2F7BEA), plusFive},
      {"begin_rainbow_breaker", hex(0xFFC228),
       [](cairo_t* cr) {
         cairo_save(cr);
         cairo_translate(cr, 18, 18);
         cairo_scale(cr, 0.72, 0.72);
         PieceArt::drawRainbow(cr);
         cairo_restore(cr);
       }},
      {"begin_bomb_breaker", hex(0xFF6F91), [](cairo_t* cr) { PieceArt::drawBomb(cr, 60, 72, 28); }},
  };
  for (const Booster& b : boosters) {
    Canvas canvas(128, 128);
    boosterBadge(canvas.cr(), b.badge);
    b.draw(canvas.cr());
    out.write(std::string("UI/Boosters/") + b.name, canvas);
  }
  {
    // The frame of an armed booster: a gold rim on the button's edge and a glow outside it,
    // clear inside so the icon and its count show through.
    constexpr int kFrame = 176;
    Canvas canvas(kFrame, kFrame);
    cairo_t* cr = canvas.cr();
    const double inset = 22, side = kFrame - 2 * inset, corner = 34;
    for (int k = 9; k >= 1; --k) {
      // Each ring grows its sides and corner by the same offset, so all stay parallel to the
      // frame. The largest lies 19.8 outside and its stroke adds 2.2, which exactly uses up the
      // inset of 22.
      pathRoundedRect(cr, inset - k * 2.2, inset - k * 2.2, side + k * 4.4, side + k * 4.4, corner + k * 2.2);
      setColour(cr, hex(0xFFE066), 0.075);
      cairo_set_line_width(cr, 4.4);
      cairo_stroke(cr);
    }
    pathRoundedRect(cr, inset, inset, side, side, corner);
    setColour(cr, outlineColour());
    cairo_set_line_width(cr, 13);
    // Preserving the path lets three narrowing strokes share one centre line: 13 under 8 leaves
    // 2.5 of outline on each side of the gold. The last stroke clears the path before the
    // sparkles.
    cairo_stroke_preserve(cr);
    setColour(cr, hex(0xFFC62A));
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    setColour(cr, hex(0xFFF3B0));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The list's element type is deduced from the first corner alone, so that one must spell out
    // std::pair.
    for (const auto& [x, y] :
         {std::pair{inset, inset}, {kFrame - inset, inset}, {inset, kFrame - inset}, {kFrame - inset, kFrame - inset}})
      drawSparkle(cr, x, y, 16, hex(0xFFFFFF), 1);
    out.write("UI/Boosters/armed_frame", canvas);
  }
}

}  // namespace artgen
