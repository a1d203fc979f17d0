#include "side_art.h"

#include <string>

#include "paint.h"
#include "toy_art.h"

namespace artgen {

namespace {

constexpr double W = SideArt::kWidth;
constexpr double H = SideArt::kHeight;
// The shelves' tops, and where the map's corner buttons stand (kept free of toys).
constexpr double kShelves[] = {300, 560, 820, 1080};

void planks(cairo_t* cr, Rgb wood) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
  const Rgb top = lighter(wood, 0.08), bottom = darker(wood, 0.18);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  setColour(cr, darker(wood, 0.3), 0.45);
  cairo_set_line_width(cr, 3);
  for (double x = 100; x < W; x += 100) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, H);
  }
  cairo_stroke(cr);
}

void shelfBoard(cairo_t* cr, double y, Rgb wood) {
  pathRoundedRect(cr, -10, y + 14, W + 20, 26, 6);
  setColour(cr, {0.1, 0.05, 0.2}, 0.25);
  cairo_fill(cr);
  pathRoundedRect(cr, -10, y, W + 20, 28, 6);
  fillOutlined(cr, lighter(wood, 0.2), darker(wood, 0.5), 3);
}

// The post at the map's side: it frames the map strip.
void post(cairo_t* cr, double x, Rgb wood) {
  pathRoundedRect(cr, x - 26, -10, 52, H + 20, 10);
  fillGlossy(cr, lighter(wood, 0.12), x, H / 2, 40, 4);
}

void toyOn(cairo_t* cr, double cx, double shelfTop, double size, int number) {
  cairo_save(cr);
  cairo_translate(cr, cx - size / 2, shelfTop - size + 8);
  cairo_scale(cr, size / ToyArt::kSize, size / ToyArt::kSize);
  ToyArt::drawToy(cr, number);
  cairo_restore(cr);
}

void side(ArtWriter& out, const std::string& name, bool left, int firstToy) {
  Canvas canvas(SideArt::kWidth, SideArt::kHeight);
  cairo_t* cr = canvas.cr();
  const Rgb wood = hex(0xB97A45);
  planks(cr, wood);
  int toy = firstToy;
  for (double y : kShelves) {
    shelfBoard(cr, y, wood);
    // Three toys a shelf, clear of the post and of the corner buttons at the outer edge.
    for (int k = 0; k < 3; ++k) {
      const double cx = (left ? 260 : 140) + k * 170;
      toyOn(cr, cx, y, 140, toy);
      toy = toy % ToyArt::kToyCount + 1;
    }
  }
  post(cr, left ? W - 26 : 26, wood);
  out.write("Map/" + name, canvas);
}

}  // namespace

void SideArt::writeAll(ArtWriter& out) {
  side(out, "side_left", true, 1);
  side(out, "side_right", false, 13);
}

}  // namespace artgen
