#include "background_art.h"

#include <cmath>
#include <string>

#include "paint.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double W = BackgroundArt::kWidth;
constexpr double H = BackgroundArt::kHeight;

// A small fixed generator: the same pictures on every build.
struct Dice {
  unsigned state;
  double next() {
    // Unsigned arithmetic wraps on overflow, which is well defined and is what mixes the bits
    // here.
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits of a 32-bit state leaves 24, so the result runs from 0 up to
    // 16777215 / 16777216 and never reaches 1.
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  }
  // Gives a value from a up to, but not including, b when a is below b. Each call moves the state
  // on, so adding or removing one draw shifts all the later ones from the same Dice.
  double range(double a, double b) { return a + (b - a) * next(); }
};

// Fills the full-width strip between y0 and y1 only. The gradient has the same ends as the strip,
// so both colours are reached exactly at its edges.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_rectangle(cr, 0, y0, W, y1 - y0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Draws a cloud around (cx, cy), with s as the unit for all its measures.
void cloud(cairo_t* cr, double cx, double cy, double s, double alpha) {
  setColour(cr, {1, 1, 1}, alpha);
  // Each row holds the x offset, y offset and radius of one puff in units of s. With s = 55 the
  // first puff lies 55 to the left and 8.25 down, with radius 30.25.
  const double parts[][3] = {{-1.0, 0.15, 0.55}, {-0.35, -0.25, 0.75}, {0.4, -0.1, 0.65}, {1.0, 0.2, 0.45}};
  for (auto& p : parts) {
    // Without a new sub-path, cairo_arc would draw a line from the end of the last puff to the
    // start of this one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + p[0] * s, cy + p[1] * s, p[2] * s, 0, 2 * kPi);
  }
  cairo_fill(cr);
  pathRoundedRect(cr, cx - 1.2 * s, cy + 0.05 * s, 2.4 * s, 0.6 * s, 0.3 * s);
  cairo_fill(cr);
}

// A rolling band of ground from y with bumps, filled to the bottom.
void hills(cairo_t* cr, double y, double bump, double phase, Rgb colour, double alpha = 1) {
  // The outline starts in the bottom left corner, runs along the crest in steps of 8 pixels and
  // returns through the bottom right corner. The first wave factor stays between 0.2 and 1, so the
  // crest never leaves y - bump to y + bump: y 1010 with bump 40 stays within 970 and 1050. The
  // phase moves the two waves by different amounts, which gives each band its own outline.
  cairo_move_to(cr, 0, H);
  for (double x = 0; x <= W; x += 8)
    cairo_line_to(
        cr, x,
        y - bump * (0.6 + 0.4 * std::sin(x / W * 2 * kPi * 1.3 + phase)) * std::sin(x / W * kPi * 2.2 + phase * 0.7));
  cairo_line_to(cr, W, H);
  cairo_close_path(cr);
  setColour(cr, colour, alpha);
  cairo_fill(cr);
}

// A toy building block with a letter.
void block(cairo_t* cr, double x, double y, double s, Rgb colour, const std::string& letter) {
  // The darker copy, 6 percent lower, shows beneath the face as the block's thickness. It reaches
  // below y + s, which matters when standing a block on something.
  pathRoundedRect(cr, x, y + s * 0.06, s, s, s * 0.14);
  setColour(cr, darker(colour, 0.35));
  cairo_fill(cr);
  pathRoundedRect(cr, x, y, s, s, s * 0.14);
  fillGlossy(cr, colour, x + s / 2, y + s / 2, s / 2, 3);
  drawLabel(cr, letter, x + s / 2, y + s * 0.56, s * 0.58, {1, 1, 1}, darker(colour, 0.4), 3);
}

// The inner points lie at 0.45 of the outer radius r.
void star5(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
  pathStar(cr, cx, cy, r, r * 0.45, 5, r * 0.12);
  setColour(cr, c, alpha);
  cairo_fill(cr);
}

// Where the level's bars stand on a portrait screen (720 x 1280 units): the top bar over y 13-243,
// the target panel over y 255-415 from x 110, the booster bar over y 1110-1260; the board fills
// the middle. A toy half under a bar reads as clutter, so the pictures keep their toys where
// they show whole (left of the target panel) and patterns, planks and floors everywhere else.
constexpr double kBesidePanelX = 55;  // the middle of the free strip left of the target panel

// The calm middle: a soft wash over where the board stands, so pieces read first.
void quietMiddle(cairo_t* cr, Rgb tint, double alpha) {
  // The tint is at full alpha out to 0.15 of the width and gone at 0.85. At the sides, half a
  // width from the centre, it still has half its strength: (0.5 - 0.15) / 0.7 = 0.5. It covers
  // whatever is already there, so objects in the middle fade too.
  cairo_pattern_t* g = cairo_pattern_create_radial(W / 2, H * 0.52, W * 0.15, W / 2, H * 0.52, W * 0.85);
  cairo_pattern_add_color_stop_rgba(g, 0, tint.r, tint.g, tint.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, tint.r, tint.g, tint.b, 0);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// A soft dark edge, as a photo of a room would have.
void vignette(cairo_t* cr, double alpha) {
  // Clear out to 0.35 of the height from the centre, then darkening towards 0.75; at 0.55 it has
  // half of alpha.
  cairo_pattern_t* g = cairo_pattern_create_radial(W / 2, H / 2, H * 0.35, W / 2, H / 2, H * 0.75);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.1, 0.05, 0.2, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.05, 0.2, alpha);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Paints a floor from y to the bottom edge, covering any wall pattern that runs below y.
void woodFloor(cairo_t* cr, double y, Rgb wood) {
  verticalGradient(cr, y, H, wood, darker(wood, 0.25));
  cairo_set_line_width(cr, 3);
  setColour(cr, darker(wood, 0.35), 0.5);
  for (double yy = y + 40; yy < H; yy += 52) {
    cairo_move_to(cr, 0, yy);
    cairo_line_to(cr, W, yy);
  }
  // All the lines are gathered into one path and stroked once with the half-transparent colour.
  cairo_stroke(cr);
  // The seed is fixed inside the function, so two floors get their seams at the same x positions
  // row for row, whatever y they start at.
  Dice d{17};
  // Each row starts at a random x below 200, and the next seam follows 160 to 260 pixels on, so
  // seams differ from row to row.
  for (double yy = y; yy < H; yy += 52)
    for (double x = d.range(0, 200); x < W; x += d.range(160, 260)) {
      cairo_move_to(cr, x, yy);
      cairo_line_to(cr, x, yy + 52);
    }
  cairo_stroke(cr);
}

void shelf(cairo_t* cr, double y, Rgb wood) {
  // The board sticks out 10 pixels past both edges of the picture, which hides its rounded ends
  // and side outlines.
  pathRoundedRect(cr, -10, y, W + 20, 22, 6);
  fillOutlined(cr, wood, darker(wood, 0.5), 3);
  // A darker strip laid over the lower edge gives the board its underside.
  pathRoundedRect(cr, -10, y + 18, W + 20, 10, 4);
  setColour(cr, darker(wood, 0.4), 0.6);
  cairo_fill(cr);
}

// 1: the nursery: polka-dot wallpaper, a shelf of blocks, a wooden floor.
void nursery(cairo_t* cr) {
  verticalGradient(cr, 0, H, hex(0xFFE9D6), hex(0xF9D3C4));
  for (int row = 0; row < 26; ++row)
    for (int col = 0; col < 10; ++col) {
      const double x = col * 80 + (row % 2) * 40, y = row * 44;
      pathCircle(cr, x, y, 9);
      setColour(cr, hex(0xF4B9A8), 0.55);
      cairo_fill(cr);
    }
  // A shelf beside the target panel with two blocks on it, whole in the strip left of the panel.
  shelf(cr, 400, hex(0xC98B55));
  block(cr, kBesidePanelX - 36, 328, 72, hex(0xE8344A), "T");
  block(cr, kBesidePanelX - 28, 270, 56, hex(0x2F7BEA), "O");
  woodFloor(cr, 1040, hex(0xD9A066));
  quietMiddle(cr, hex(0xFFF4EA), 0.55);
  vignette(cr, 0.25);
}

// 2: the garden: a blue sky, clouds, green hills with flowers and a kite.
void garden(cairo_t* cr) {
  verticalGradient(cr, 0, H, hex(0x8FD3FF), hex(0xDDF4FF));
  cloud(cr, 140, 150, 55, 0.9);
  cloud(cr, 560, 150, 45, 0.8);
  cloud(cr, 380, 80, 35, 0.7);
  // A kite in the strip beside the target panel, its string running down behind the board.
  cairo_save(cr);
  cairo_translate(cr, kBesidePanelX, 320);
  cairo_rotate(cr, 0.3);
  cairo_move_to(cr, 0, -40);
  cairo_line_to(cr, 28, 0);
  cairo_line_to(cr, 0, 48);
  cairo_line_to(cr, -28, 0);
  cairo_close_path(cr);
  fillOutlined(cr, hex(0xE8344A), outlineColour(), 3);
  cairo_move_to(cr, 0, -40);
  cairo_line_to(cr, 0, 48);
  cairo_move_to(cr, -28, 0);
  cairo_line_to(cr, 28, 0);
  setColour(cr, hex(0xFFC228));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_move_to(cr, kBesidePanelX - 10, 366);
  cairo_curve_to(cr, kBesidePanelX - 30, 420, kBesidePanelX + 10, 480, kBesidePanelX - 5, 560);
  setColour(cr, outlineColour(), 0.5);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  hills(cr, 1010, 40, 0.5, hex(0x9BDB6E));
  hills(cr, 1080, 30, 2.1, hex(0x6CC24A));
  Dice d{5};
  for (int k = 0; k < 26; ++k) {
    const double x = d.range(10, W - 10), y = d.range(1110, H - 20);
    const Rgb petal = k % 3 == 0 ? hex(0xFF6FA8) : k % 3 == 1 ? hex(0xFFFFFF) : hex(0xFFC228);
    for (int p = 0; p < 5; ++p) {
      pathCircle(cr, x + 9 * std::cos(p * 2 * kPi / 5), y + 9 * std::sin(p * 2 * kPi / 5), 7);
      setColour(cr, petal);
      cairo_fill(cr);
    }
    pathCircle(cr, x, y, 5);
    setColour(cr, hex(0xFF9F1C));
    cairo_fill(cr);
  }
  quietMiddle(cr, hex(0xF2FBFF), 0.5);
  vignette(cr, 0.18);
}

// 3: the beach: sea and sand, a sand castle with a flag, a bucket and a starfish.
void beach(cairo_t* cr) {
  verticalGradient(cr, 0, 420, hex(0x7CC8F8), hex(0xC9ECFF));
  pathCircle(cr, 600, 130, 60);
  setColour(cr, hex(0xFFE27A));
  cairo_fill(cr);
  pathCircle(cr, 600, 130, 86);
  setColour(cr, hex(0xFFE27A), 0.25);
  cairo_fill(cr);
  cloud(cr, 170, 170, 45, 0.85);
  verticalGradient(cr, 420, 1000, hex(0x3BB3E8), hex(0x87DDF0));
  setColour(cr, {1, 1, 1}, 0.45);
  cairo_set_line_width(cr, 4);
  for (double y = 450; y < 980; y += 70) {
    cairo_move_to(cr, 0, y);
    for (double x = 0; x <= W; x += 30) cairo_line_to(cr, x, y + 6 * std::sin(x / 40 + y));
    cairo_stroke(cr);
  }
  hills(cr, 1010, 18, 1.0, hex(0xF6DFA4));
  hills(cr, 1080, 14, 3.0, hex(0xEBCB86));
  // A starfish in the strip beside the target panel.
  star5(cr, kBesidePanelX, 340, 34, hex(0xFF8A5B), 1);
  quietMiddle(cr, hex(0xE6F8FF), 0.55);
  vignette(cr, 0.18);
}

// 4: the bedroom at night: a starry window, glow stars on the wall, a teddy's shelf.
void nightRoom(cairo_t* cr) {
  verticalGradient(cr, 0, H, hex(0x3A3F7A), hex(0x5A4C8E));
  Dice d{9};
  for (int k = 0; k < 30; ++k) {
    const double x = d.range(10, W - 10), y = d.range(20, H - 260);
    star5(cr, x, y, d.range(6, 14), hex(0xD8F5A2), 0.35);
  }
  shelf(cr, 400, hex(0x8A6A9E));
  // A teddy bear sitting on the shelf, whole beside the target panel.
  const Rgb fur = hex(0xC98B55);
  const double tx = kBesidePanelX;
  pathCircle(cr, tx, 370, 30);
  fillOutlined(cr, fur, outlineColour(), 3);
  pathCircle(cr, tx, 318, 24);
  fillOutlined(cr, fur, outlineColour(), 3);
  for (double ex : {tx - 19, tx + 19}) {
    pathCircle(cr, ex, 299, 9);
    fillOutlined(cr, fur, outlineColour(), 3);
  }
  pathCircle(cr, tx, 325, 8);
  setColour(cr, lighter(fur, 0.4));
  cairo_fill(cr);
  woodFloor(cr, 1060, hex(0x6F5A8A));
  quietMiddle(cr, hex(0x6A63A8), 0.5);
  vignette(cr, 0.3);
}

// 5: the play rug: a town mat with roads, houses and a toy car.
void playRug(cairo_t* cr) {
  verticalGradient(cr, 0, H, hex(0x9BD77A), hex(0x7CC266));
  setColour(cr, hex(0xB9B3A8));
  cairo_set_line_width(cr, 70);
  cairo_move_to(cr, 110, -20);
  cairo_line_to(cr, 110, H + 20);
  cairo_move_to(cr, -20, 200);
  cairo_line_to(cr, W + 20, 200);
  cairo_move_to(cr, -20, 1130);
  cairo_line_to(cr, W + 20, 1130);
  cairo_move_to(cr, 620, -20);
  cairo_line_to(cr, 620, H + 20);
  cairo_stroke(cr);
  const double dash[] = {26, 22};
  cairo_set_dash(cr, dash, 2, 0);
  setColour(cr, {1, 1, 1}, 0.9);
  cairo_set_line_width(cr, 5);
  cairo_move_to(cr, 110, 0);
  cairo_line_to(cr, 110, H);
  cairo_move_to(cr, 0, 200);
  cairo_line_to(cr, W, 200);
  cairo_move_to(cr, 0, 1130);
  cairo_line_to(cr, W, 1130);
  cairo_move_to(cr, 620, 0);
  cairo_line_to(cr, 620, H);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  auto house = [&](double x, double y, Rgb wall, Rgb roof) {
    pathRoundedRect(cr, x, y, 110, 90, 8);
    fillOutlined(cr, wall, outlineColour(), 3);
    cairo_move_to(cr, x - 12, y + 4);
    cairo_line_to(cr, x + 55, y - 50);
    cairo_line_to(cr, x + 122, y + 4);
    cairo_close_path(cr);
    fillOutlined(cr, roof, outlineColour(), 3);
    pathRoundedRect(cr, x + 40, y + 44, 30, 46, 5);
    fillOutlined(cr, hex(0x8A5A3A), outlineColour(), 2);
  };
  // A little house in the strip beside the target panel, on its road.
  cairo_save(cr);
  cairo_translate(cr, kBesidePanelX - 33, 310);
  cairo_scale(cr, 0.6, 0.6);
  house(0, 60, hex(0xFFF1D6), hex(0xE8344A));
  cairo_restore(cr);
  Dice d{3};
  for (int k = 0; k < 16; ++k) {
    const double x = d.range(180, 560), y = k < 8 ? d.range(260, 420) : d.range(960, 1060);
    pathCircle(cr, x, y, d.range(14, 24));
    setColour(cr, hex(0x4FA84A), 0.9);
    cairo_fill(cr);
  }
  quietMiddle(cr, hex(0xDCF2CF), 0.6);
  vignette(cr, 0.2);
}

// 6: the snowy yard: a winter sky, pines, a snowman and falling snow.
void snowyYard(cairo_t* cr) {
  verticalGradient(cr, 0, H, hex(0xB8D6F2), hex(0xEAF3FC));
  auto pine = [&](double x, double y, double s) {
    for (int k = 0; k < 3; ++k) {
      const double ty = y - k * s * 0.55;
      cairo_move_to(cr, x - s * (0.8 - k * 0.15), ty);
      cairo_line_to(cr, x, ty - s * 0.9);
      cairo_line_to(cr, x + s * (0.8 - k * 0.15), ty);
      cairo_close_path(cr);
      fillOutlined(cr, hex(0x2E8B6A), outlineColour(), 3);
      cairo_move_to(cr, x - s * 0.3, ty - s * 0.55);
      cairo_line_to(cr, x, ty - s * 0.9);
      cairo_line_to(cr, x + s * 0.3, ty - s * 0.55);
      cairo_close_path(cr);
      setColour(cr, {1, 1, 1}, 0.9);
      cairo_fill(cr);
    }
  };
  hills(cr, 1000, 30, 1.3, hex(0xFFFFFF));
  // A little pine in the strip beside the target panel.
  pine(kBesidePanelX, 405, 70);
  Dice d{11};
  for (int k = 0; k < 90; ++k) {
    pathCircle(cr, d.range(0, W), d.range(0, H - 200), d.range(2.5, 7));
    setColour(cr, {1, 1, 1}, d.range(0.5, 0.9));
    cairo_fill(cr);
  }
  cloud(cr, 160, 130, 50, 0.8);
  cloud(cr, 540, 150, 40, 0.7);
  quietMiddle(cr, hex(0xF4F8FF), 0.55);
  vignette(cr, 0.18);
}

// 7: toy space: a purple sky with planets, a toy rocket and stars.
void toySpace(cairo_t* cr) {
  verticalGradient(cr, 0, H, hex(0x2B2260), hex(0x4A2F7A));
  Dice d{21};
  for (int k = 0; k < 80; ++k)
    drawSparkle(cr, d.range(0, W), d.range(0, H), d.range(4, 12), hex(0xFFF6C8), d.range(0.4, 0.9));
  // A ringed planet in the strip beside the target panel.
  pathCircle(cr, kBesidePanelX, 335, 32);
  fillGlossy(cr, hex(0xFF8A5B), kBesidePanelX, 335, 32, 3);
  cairo_save(cr);
  cairo_translate(cr, kBesidePanelX, 335);
  cairo_scale(cr, 1.5, 0.35);
  cairo_arc(cr, 0, 0, 32, 0, 2 * kPi);
  cairo_restore(cr);
  setColour(cr, hex(0xFFD36B), 0.9);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  quietMiddle(cr, hex(0x4B3B8C), 0.6);
  vignette(cr, 0.25);
}

// 8: the fair: a striped tent top, bunting and balloons.
void fair(cairo_t* cr) {
  verticalGradient(cr, 0, H, hex(0xFFD9E8), hex(0xFFF0D9));
  // Tent stripes from the top.
  for (int k = 0; k < 12; ++k) {
    cairo_move_to(cr, W / 2, -60);
    cairo_line_to(cr, -200 + k * 100, 300);
    cairo_line_to(cr, -150 + k * 100, 300);
    cairo_close_path(cr);
    setColour(cr, k % 2 ? hex(0xFFFFFF) : hex(0xF0566F), 0.9);
    cairo_fill(cr);
  }
  for (double x = -20; x < W + 40; x += 100) {
    cairo_arc(cr, x + 50, 300, 50, 0, kPi);
    setColour(cr, static_cast<int>(x / 100) % 2 ? hex(0xF0566F) : hex(0xFFFFFF));
    cairo_fill(cr);
  }
  // Bunting.
  cairo_move_to(cr, 0, 400);
  cairo_curve_to(cr, 240, 460, 480, 460, W, 400);
  setColour(cr, outlineColour(), 0.6);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  const Rgb flags[] = {hex(0x2F7BEA), hex(0xFFC228), hex(0x34B84A), hex(0x9B59D0), hex(0xFF8A1F)};
  for (int k = 0; k < 9; ++k) {
    const double x = 40 + k * 80, t = x / W, y = 400 + 60 * 4 * t * (1 - t) * 0.75;
    cairo_move_to(cr, x - 22, y);
    cairo_line_to(cr, x + 22, y);
    cairo_line_to(cr, x, y + 40);
    cairo_close_path(cr);
    fillOutlined(cr, flags[k % 5], outlineColour(), 2);
  }
  auto balloon = [&](double x, double y, Rgb c) {
    cairo_move_to(cr, x, y + 52);
    cairo_curve_to(cr, x - 14, y + 110, x + 14, y + 150, x, y + 200);
    setColour(cr, outlineColour(), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 0.85, 1.0);
    cairo_arc(cr, 0, 0, 52, 0, 2 * kPi);
    cairo_restore(cr);
    fillGlossy(cr, c, x, y, 50, 3);
  };
  balloon(kBesidePanelX, 320, hex(0xE8344A));
  hills(cr, 1190, 12, 0.4, hex(0xE9B873));
  quietMiddle(cr, hex(0xFFF6F0), 0.6);
  vignette(cr, 0.18);
}

}  // namespace

// Paints one scene on a fresh canvas and writes it under its number. Any index outside 1 to 7 gets
// the fair, yet the file name keeps the index as given, so index 9 would write the fair as
// level_bg_9.
void BackgroundArt::write(ArtWriter& out, int index) {
  Canvas canvas(kWidth, kHeight);
  cairo_t* cr = canvas.cr();
  switch (index) {
    case 1:
      nursery(cr);
      break;
    case 2:
      garden(cr);
      break;
    case 3:
      beach(cr);
      break;
    case 4:
      nightRoom(cr);
      break;
    case 5:
      playRug(cr);
      break;
    case 6:
      snowyYard(cr);
      break;
    case 7:
      toySpace(cr);
      break;
    default:
      fair(cr);
      break;
  }
  out.write("Backgrounds/level_bg_" + std::to_string(index), canvas);
}

// Numbers start at 1, matching the cases in write. If kCount grows past 8, the added numbers
// repeat the fair until they get a case of their own.
void BackgroundArt::writeAll(ArtWriter& out) {
  for (int k = 1; k <= kCount; ++k) write(out, k);
}

}  // namespace artgen
