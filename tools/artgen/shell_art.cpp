#include "shell_art.h"

#include <cmath>
#include <string>
#include <vector>

#include "paint.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A chunky arrow pointing down, yellow with a dark rim and a light edge on its left.
void arrow(ArtWriter& out) {
  Canvas canvas(184, 224);
  cairo_t* cr = canvas.cr();
  const std::vector<Point> shape = {{62, 10}, {122, 10}, {122, 110}, {170, 110}, {92, 212}, {14, 110}, {62, 110}};
  cairo_save(cr);
  cairo_translate(cr, 0, 6);
  pathRoundedPolygon(cr, shape, 12);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
  pathRoundedPolygon(cr, shape, 12);
  fillGradientOutlined(cr, hex(0xFFE45C), hex(0xF5A417), 10, 212, 8);
  // The glint down the shaft.
  cairo_move_to(cr, 76, 24);
  cairo_line_to(cr, 76, 104);
  cairo_set_line_width(cr, 10);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_stroke(cr);
  out.write("UI/Help/arrow", canvas);
}

// The glowing ring around the window the mask leaves open; nine-sliced to any size.
void windowRing(ArtWriter& out) {
  Canvas canvas(96, 96);
  cairo_t* cr = canvas.cr();
  for (int k = 0; k < 3; ++k) {
    pathRoundedRect(cr, 6 + k * 3, 6 + k * 3, 84 - k * 6, 84 - k * 6, 20 - k * 2);
    cairo_set_source_rgba(cr, 1, 0.9, 0.35, 0.25 + 0.3 * k);
    cairo_set_line_width(cr, 8 - k * 2);
    cairo_stroke(cr);
  }
  out.write("UI/Help/window", canvas);
}

// The soft disc the page's picture sits on.
void disc(ArtWriter& out) {
  Canvas canvas(192, 192);
  cairo_t* cr = canvas.cr();
  pathCircle(cr, 96, 100, 86);
  cairo_set_source_rgba(cr, 0.35, 0.2, 0.05, 0.25);
  cairo_fill(cr);
  pathCircle(cr, 96, 94, 86);
  fillGradientOutlined(cr, hex(0xFFFFFF), hex(0xFFE2B8), 8, 180, 5);
  for (int k = 0; k < 6; ++k) {
    const double a = k * kPi / 3 + 0.3;
    drawSparkle(cr, 96 + std::cos(a) * 70, 94 + std::sin(a) * 70, 9, hex(0xFFC93C), 0.9);
  }
  out.write("UI/Help/disc", canvas);
}

// A toy block with a letter, the title's building brick.
void block(cairo_t* cr, double x, double y, double size, double tilt, Rgb colour, const std::string& letter) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, tilt);
  pathRoundedRect(cr, -size / 2, -size / 2 + 8, size, size, size * 0.18);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.25, 0.35);
  cairo_fill(cr);
  pathRoundedRect(cr, -size / 2, -size / 2, size, size, size * 0.18);
  fillGradientOutlined(cr, lighter(colour, 0.25), darker(colour, 0.15), -size / 2, size / 2, 6);
  pathRoundedRect(cr, -size / 2 + 10, -size / 2 + 10, size - 20, size * 0.25, size * 0.1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_fill(cr);
  drawLabel(cr, letter, 0, 4, size * 0.62, {1, 1, 1}, darker(colour, 0.55), 6);
  cairo_restore(cr);
}

// "Tumble" in toy blocks over "crate" on a wooden crate plank.
void title(ArtWriter& out) {
  Canvas canvas(1240, 760);
  cairo_t* cr = canvas.cr();
  const std::string word = "TUMBLE";
  for (size_t k = 0; k < word.size(); ++k) {
    const double x = 150 + static_cast<double>(k) * 188;
    const double y = 200 + (k % 2 == 0 ? -14 : 14);
    block(cr, x, y, 176, (k % 2 == 0 ? -0.08 : 0.07), pieceColour(static_cast<int>(k % 6) + 1), word.substr(k, 1));
  }
  // The crate plank with the second word.
  pathRoundedRect(cr, 170, 400, 900, 250, 40);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, 0.35);
  cairo_fill(cr);
  pathRoundedRect(cr, 170, 386, 900, 250, 40);
  fillGradientOutlined(cr, hex(0xE7A65A), hex(0xB0652A), 386, 636, 9);
  for (int k = 1; k < 3; ++k) {
    cairo_move_to(cr, 200, 386 + k * 83);
    cairo_line_to(cr, 1040, 386 + k * 83);
    cairo_set_source_rgba(cr, 0.45, 0.22, 0.08, 0.45);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  }
  for (double x : {215.0, 1025.0})
    for (double y : {420.0, 600.0}) {
      pathCircle(cr, x, y, 12);
      fillOutlined(cr, hex(0xC9CED6), outlineColour(), 3);
    }
  drawLabel(cr, "CRATE", 620, 515, 190, hex(0xFFF3D6), hex(0x5A2A0C), 14);
  for (int k = 0; k < 5; ++k) drawSparkle(cr, 80 + k * 270, 60 + (k % 2) * 560, 22, hex(0xFFE066), 0.95);
  out.write("UI/Menu/title", canvas);
}

// A playroom wall: a violet gradient, soft stars and toy pieces scattered around the edges,
// leaving the middle calm for the title and buttons.
void backdrop(ArtWriter& out) {
  Canvas canvas(1000, 1780);
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 1780);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.42, 0.30, 0.86);
  cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.62, 0.40, 0.90);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.62, 0.55);
  cairo_rectangle(cr, 0, 0, 1000, 1780);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  // Light rays from behind the title.
  cairo_save(cr);
  cairo_translate(cr, 500, 560);
  for (int k = 0; k < 16; ++k) {
    cairo_rotate(cr, kPi / 8);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 1400, -110);
    cairo_line_to(cr, 1400, 110);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, k % 2 == 0 ? 0.07 : 0.03);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // The floor: a rug with stripes.
  pathRoundedRect(cr, -60, 1460, 1120, 420, 120);
  cairo_set_source_rgba(cr, 0.98, 0.84, 0.55, 0.9);
  cairo_fill(cr);
  for (int k = 0; k < 3; ++k) {
    cairo_rectangle(cr, 0, 1530 + k * 70, 1000, 22);
    cairo_set_source_rgba(cr, 0.93, 0.45, 0.42, 0.55);
    cairo_fill(cr);
  }
  // Pieces scattered around the edges, away from the middle column.
  struct Toy {
    double x, y, r;
    int colour;
  };
  const Toy toys[] = {{220, 150, 60, 1},  {790, 230, 66, 5},  {200, 600, 46, 3},  {810, 720, 50, 2},
                      {215, 1080, 56, 4}, {790, 1150, 54, 6}, {270, 1420, 66, 2}, {740, 1440, 70, 1},
                      {500, 1590, 58, 5}, {400, 90, 40, 6},   {620, 80, 44, 4}};
  for (const Toy& t : toys) {
    pathColourShape(cr, t.colour, t.x, t.y, t.r);
    fillGlossy(cr, pieceColour(t.colour), t.x, t.y, t.r, 5);
  }
  for (int k = 0; k < 18; ++k) {
    const double x = 40 + (k * 173) % 920, y = 260 + (k * 311) % 1100;
    drawSparkle(cr, x, y, 8 + (k % 3) * 4, {1, 1, 1}, 0.6);
  }
  out.write("UI/Menu/backdrop", canvas);
}
}  // namespace

void ShellArt::writeAll(ArtWriter& out) {
  arrow(out);
  windowRing(out);
  disc(out);
  title(out);
  backdrop(out);
}

}  // namespace artgen
