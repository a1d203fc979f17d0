/*
 * Paints one picture in a 512-unit space and saves it as PNG files of several sizes and, where
 * cairo supports it, as an SVG. draw sets the scale once, so the helpers work in fixed grid
 * coordinates. They layer from back to front: tile, crate inside, pieces, crate front, sparkles.
 * Calls must keep that order, because later layers hide parts of earlier ones. writeAll runs draw
 * for each output and carries on after a failure, so one bad file does not stop the rest.
 */
#include "icon_art.h"

#include <cairo-features.h>

#include "canvas.h"
#include "paint.h"
#include "piece_art.h"
#if CAIRO_HAS_SVG_SURFACE
#include <cairo-svg.h>
#endif

#include <cmath>
#include <system_error>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The icon is laid out on a 512 grid and scaled to the size asked for.
constexpr double kGrid = 512;
const Rgb kWood = hex(0xE39A4F);

void skyTile(cairo_t* cr) {
  pathRoundedRect(cr, 24, 24, 464, 464, 104);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 24, 0, 488);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.55, 0.86, 1.0);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.20, 0.47, 0.88);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);

  // Soft rays from behind the crate; they stay inside the tile.
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_new_path(cr);
  const double cx = 256;
  const double cy = 330;
  for (int k = 0; k < 12; ++k) {
    // Twelve wedges, one every 30 degrees and each 15 degrees wide, leave equal gaps between them.
    // Their length of 520 passes the farthest tile corner, about 384 away, so only the clip ends
    // them.
    double a = k * kPi / 6 + kPi / 24;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + 520 * std::cos(a), cy + 520 * std::sin(a));
    cairo_line_to(cr, cx + 520 * std::cos(a + kPi / 12), cy + 520 * std::sin(a + kPi / 12));
    cairo_close_path(cr);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 0.13);
  cairo_fill(cr);
  cairo_restore(cr);

  setColour(cr, hex(0x1D4E94));
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
}

void piece(cairo_t* cr, int colour, double cx, double cy, double scale, double angle) {
  const double half = PieceArt::kSize / 2.0;
  cairo_save(cr);
  // Transforms act on the drawing in reverse order: the piece's centre moves to the origin first,
  // then it is scaled, turned and set at (cx, cy). This makes it turn about its own middle.
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -half, -half);
  PieceArt::drawPiece(cr, colour, PieceArt::Mark::None);
  cairo_restore(cr);
}

void crateBack(cairo_t* cr) {
  // The open top: the far wall shows dark inside.
  pathRoundedRect(cr, 100, 280, 312, 52, 18);
  fillOutlined(cr, darker(kWood, 0.5), outlineColour(), 10);
}

void crateFront(cairo_t* cr) {
  const Rgb edge = darker(kWood, 0.3);
  pathRoundedRect(cr, 84, 306, 344, 160, 26);
  fillGlossy(cr, kWood, 256, 386, 172, 10);
  // Planks and corner posts.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColour(cr, edge);
  cairo_set_line_width(cr, 7);
  for (double y : {358.0, 410.0}) {
    cairo_move_to(cr, 136, y);
    cairo_line_to(cr, 376, y);
  }
  cairo_stroke(cr);
  // The posts span x 96 to 136 and 376 to 416, so they cover the round plank ends that poke past
  // 136 and 376.
  for (double x : {96.0, 376.0}) {
    pathRoundedRect(cr, x, 318, 40, 136, 14);
    fillOutlined(cr, lighter(kWood, 0.18), edge, 6);
  }
  for (double x : {116.0, 396.0}) {
    for (double y : {340.0, 432.0}) {
      pathCircle(cr, x, y, 7);
      fillOutlined(cr, hex(0xFFE08A), edge, 3);
    }
  }
}

}  // namespace

void IconArt::draw(cairo_t* cr, double size) {
  cairo_save(cr);
  cairo_scale(cr, size / kGrid, size / kGrid);
  skyTile(cr);
  crateBack(cr);
  // Back to front, so the lowest piece sinks into the crate.
  piece(cr, 2, 256, 300, 1.05, -0.1);
  piece(cr, 6, 262, 122, 1.35, -0.18);
  piece(cr, 1, 160, 232, 1.45, 0.0);
  piece(cr, 5, 352, 222, 1.45, 0.22);
  crateFront(cr);
  drawSparkle(cr, 372, 96, 30, {1, 1, 1}, 0.95);
  drawSparkle(cr, 126, 128, 20, {1, 1, 1}, 0.8);
  cairo_restore(cr);
}

bool IconArt::writeAll(const std::filesystem::path& dir, const std::string& name, std::vector<std::string>& errors) {
  bool ok = true;
  for (int size : kSizes) {
    std::string folder = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path file = dir / "hicolor" / folder / "apps" / (name + ".png");
    std::error_code ec;
    // A folder that already exists is no error, so ec is tested and not the return value.
    std::filesystem::create_directories(file.parent_path(), ec);
    Canvas canvas(size, size);
    draw(canvas.cr(), size);
    if (ec || !canvas.writePng(file)) {
      errors.push_back("cannot write " + file.string());
      ok = false;
    }
  }
#if CAIRO_HAS_SVG_SURFACE
  std::filesystem::path svg = dir / "hicolor" / "scalable" / "apps" / (name + ".svg");
  std::error_code ec;
  std::filesystem::create_directories(svg.parent_path(), ec);
  cairo_surface_t* surface = cairo_svg_surface_create(svg.string().c_str(), kGrid, kGrid);
  cairo_t* cr = cairo_create(surface);
  draw(cr, kGrid);
  cairo_destroy(cr);
  // Finishing writes out the document, so the status is read only after it. A failed open shows up
  // in the same status, since cairo hands back an error surface and not null.
  cairo_surface_finish(surface);
  if (ec || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    errors.push_back("cannot write " + svg.string());
    ok = false;
  }
  cairo_surface_destroy(surface);
#endif
  return ok;
}

}  // namespace artgen
