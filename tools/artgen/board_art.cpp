#include "board_art.h"

#include <array>
#include <cmath>

#include "paint.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRail = 18;    // rail thickness in pixels
constexpr double kOffset = 55;  // placement distance from the tile centre
constexpr double kHalfCell = 48;
constexpr double kBevelGap = 96 - kOffset;  // where a neighbour's rail crosses ours

// Where a rail end stops along the rail, measured from the piece centre.
double endReach(BoardArt::End end) {
  switch (end) {
    case BoardArt::End::Corner:
      return kOffset;  // meets the perpendicular rail's cap
    case BoardArt::End::Bevel:
      return kBevelGap;  // meets the diagonal neighbour's rail
    case BoardArt::End::Straight:
      return kHalfCell + 1;  // butts against the next cell's rail
  }
  return kHalfCell;
}
}  // namespace

std::string BoardArt::folder(Side side) {
  switch (side) {
    case Side::Top:
      return "Prefabs/Play/TileLayer/TopBorder/";
    case Side::Bottom:
      return "Prefabs/Play/TileLayer/BottomBorder/";
    case Side::Left:
      return "Prefabs/Play/TileLayer/LeftBorder/";
    case Side::Right:
      return "Prefabs/Play/TileLayer/RightBorder/";
  }
  return {};
}

std::vector<BoardArt::BorderPiece> BoardArt::borderPieces() {
  // Name parts per side: the side word, then its first corner's word (top or
  // left) and its second corner's word (bottom or right).
  struct Words {
    Side side;
    const char* self;
    const char* first;
    const char* second;
  };
  const std::array<Words, 4> sides = {{{Side::Top, "top", "left", "right"},
                                       {Side::Bottom, "bottom", "left", "right"},
                                       {Side::Left, "left", "top", "bottom"},
                                       {Side::Right, "right", "top", "bottom"}}};
  const std::array<End, 3> ends = {End::Bevel, End::Straight, End::Corner};
  std::vector<BorderPiece> pieces;
  for (const Words& w : sides) {
    for (End a : ends) {
      for (End b : ends) {
        std::string name = std::string(w.self) + "_";
        switch (a) {
          case End::Bevel:
            name += std::string(w.first) + "_bevel_";
            break;
          case End::Straight:
            name += std::string(w.self) + "_";
            break;
          case End::Corner:
            name += std::string(w.first) + "_corner_";
            break;
        }
        switch (b) {
          case End::Bevel:
            name += std::string(w.second) + "_bevel";
            break;
          case End::Straight:
            name += w.self;
            break;
          case End::Corner:
            name += std::string(w.second) + "_corner";
            break;
        }
        pieces.push_back({w.side, a, b, name});
      }
    }
  }
  return pieces;
}

void BoardArt::drawBorder(cairo_t* cr, const BorderPiece& piece) {
  const bool horizontal = piece.side == Side::Top || piece.side == Side::Bottom;
  const double w = horizontal ? kBorderLong : kBorderShort;
  const double h = horizontal ? kBorderShort : kBorderLong;
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  // Local frame: the rail runs along x, its first corner at -x, the outside
  // of the board toward -y.
  cairo_matrix_t m;
  switch (piece.side) {
    case Side::Top:
      cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0);
      break;
    case Side::Bottom:
      cairo_matrix_init(&m, 1, 0, 0, -1, 0, 0);
      break;
    case Side::Left:
      cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0);
      break;
    case Side::Right:
      cairo_matrix_init(&m, 0, 1, -1, 0, 0, 0);
      break;
  }
  cairo_transform(cr, &m);

  const double x0 = -endReach(piece.first);
  const double x1 = endReach(piece.second);
  const double r = kRail / 2;
  const bool round0 = piece.first != End::Straight;
  const bool round1 = piece.second != End::Straight;

  auto railPath = [&](double grow) {
    double rr = r + grow;
    cairo_new_path(cr);
    if (round0) {
      cairo_arc(cr, x0, 0, rr, kPi / 2, 3 * kPi / 2);
    } else {
      cairo_move_to(cr, x0, rr);
      cairo_line_to(cr, x0, -rr);
    }
    if (round1) {
      cairo_arc(cr, x1, 0, rr, -kPi / 2, kPi / 2);
    } else {
      cairo_line_to(cr, x1, -rr);
      cairo_line_to(cr, x1, rr);
    }
    cairo_close_path(cr);
  };

  // Dark rim first (a grown copy), so flat ends stay seamless where two rails
  // butt together.
  cairo_save(cr);
  const double far = kBorderLong;
  cairo_rectangle(cr, round0 ? -far : x0, -far, (round1 ? far : x1) - (round0 ? -far : x0), 2 * far);
  cairo_clip(cr);
  railPath(2.5);
  setColour(cr, outlineColour());
  cairo_fill(cr);
  cairo_restore(cr);

  railPath(0);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -r, 0, r);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.72, 0.66, 1.0);
  cairo_pattern_add_color_stop_rgb(g, 0.35, 0.47, 0.38, 0.86);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.27, 0.2, 0.58);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);

  // A bright stitch along the outer side.
  cairo_set_line_width(cr, 2.2);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.65);
  cairo_move_to(cr, x0, -r * 0.45);
  cairo_line_to(cr, x1, -r * 0.45);
  cairo_set_line_cap(cr, round0 && round1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void BoardArt::drawTile(cairo_t* cr, bool dark) {
  const Rgb base = dark ? hex(0xC9D8EE) : hex(0xE6EEFA);
  setColour(cr, base);
  cairo_paint(cr);
  // Soft inner cushion; the outer edge stays the base colour so tiles join
  // without seams.
  pathRoundedRect(cr, 4, 4, kCell - 8, kCell - 8, 14);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, kCell - 4);
  Rgb top = lighter(base, 0.45);
  Rgb bottom = darker(base, 0.04);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void BoardArt::writeAll(ArtWriter& out) {
  {
    Canvas canvas(kCell, kCell);
    drawTile(canvas.cr(), false);
    out.write("Prefabs/Play/TileLayer/LightTile", canvas);
  }
  {
    Canvas canvas(kCell, kCell);
    drawTile(canvas.cr(), true);
    out.write("Prefabs/Play/TileLayer/DarkTile", canvas);
  }
  {
    // Holes and pass-through cells show the level background.
    Canvas canvas(kCell, kCell);
    out.write("Prefabs/Play/TileLayer/NoneTile", canvas);
  }
  for (const BorderPiece& piece : borderPieces()) {
    bool horizontal = piece.side == Side::Top || piece.side == Side::Bottom;
    Canvas canvas(horizontal ? kBorderLong : kBorderShort, horizontal ? kBorderShort : kBorderLong);
    drawBorder(canvas.cr(), piece);
    out.write(folder(piece.side) + piece.name, canvas);
  }
  {
    // The mask clips a falling piece to its cell: opaque where it may show.
    Canvas canvas(kCell, kCell);
    setColour(canvas.cr(), {1, 1, 1});
    cairo_paint(canvas.cr());
    out.write("Prefabs/Play/Mask", canvas);
  }
  {
    // The node is only a holder for the cell's contents.
    Canvas canvas(kCell, kCell);
    out.write("Prefabs/Play/Node", canvas);
  }
}

}  // namespace artgen
