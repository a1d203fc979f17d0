/*
 * Draws a fixed 7 by 7 sample board from PNG files that must already be written, and saves it as
 * one picture. The layers go down in order, later ones covering earlier ones: background, tiles,
 * borders, pieces, then a crate. Images loads each file on first use and lends the surface to
 * blit, which centres it on a point. One playable test on the layout decides tile colours, borders
 * and where pieces stand.
 */
#include "board_preview.h"

#include <array>
#include <map>
#include <string>

#include "paint.h"

namespace artgen {

namespace {
constexpr int kCell = 96;
constexpr int kMargin = 96;
constexpr double kBorderOffset = 55;

// '.' hole, 'p' pass-through, 'L' playable.
const std::array<const char*, 7> kLayout = {
    "LLL.LLL", "LLLLLLL", "LL.p.LL", "LLLLLLL", ".LLLLL.", "L.LLL.L", "LLLLLLL",
};

// Owns the loaded surfaces until it is destroyed, so pointers from get are borrowed and must not
// be destroyed by the caller. It keeps a reference to the ArtWriter, which has to outlive it.
class Images {
 public:
  explicit Images(const ArtWriter& art) : art_(art) {}
  ~Images() {
    for (auto& [k, s] : cache_) cairo_surface_destroy(s);
  }
  cairo_surface_t* get(const std::string& path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    cairo_surface_t* s = cairo_image_surface_create_from_png(art_.fileFor(path).c_str());
    // A failed load is cached as well: cairo returns a surface in an error state, and blit tests
    // for that.
    cache_[path] = s;
    return s;
  }

 private:
  const ArtWriter& art_;
  std::map<std::string, cairo_surface_t*> cache_;
};

void blit(cairo_t* cr, cairo_surface_t* img, double cx, double cy, double scale) {
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return;
  double w = cairo_image_surface_get_width(img);
  double h = cairo_image_surface_get_height(img);
  cairo_save(cr);
  // Translating before scaling keeps the offset in canvas pixels: a 128-pixel image at scale 0.75
  // starts 48 pixels left of and above the centre.
  cairo_translate(cr, cx - w * scale / 2, cy - h * scale / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}
}  // namespace

bool BoardPreview::write(const ArtWriter& art, const std::filesystem::path& file) {
  const int rows = static_cast<int>(kLayout.size());
  const int cols = 7;
  // The range tests must come before the layout lookup, because the border pass asks about rows
  // and columns -1 and 7. A 'p' cell counts as not playable here, just like a hole.
  auto playable = [&](int i, int j) { return i >= 0 && j >= 0 && i < rows && j < cols && kLayout[i][j] == 'L'; };
  Canvas canvas(cols * kCell + 2 * kMargin, rows * kCell + 2 * kMargin);
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, canvas.height());
  cairo_pattern_add_color_stop_rgb(bg, 0, 0.45, 0.72, 1.0);
  cairo_pattern_add_color_stop_rgb(bg, 1, 0.72, 0.52, 0.95);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so it can be released here.
  cairo_pattern_destroy(bg);

  Images images(art);
  auto centre = [&](int i, int j) {
    return std::pair<double, double>{kMargin + j * kCell + kCell / 2.0, kMargin + i * kCell + kCell / 2.0};
  };
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      auto [x, y] = centre(i, j);
      std::string tile = !playable(i, j) ? "NoneTile" : ((i + j) % 2 ? "DarkTile" : "LightTile");
      blit(cr, images.get("Prefabs/Play/TileLayer/" + tile), x, y, 1.0);
    }
  }
  // The naming rule of the border pieces, side by side.
  struct Side {
    const char* folder;
    const char* self;
    int di, dj;          // toward the side
    int ai, aj, bi, bj;  // first and second corner neighbours' along-side steps
    const char* firstWord;
    const char* secondWord;
    double ox, oy;
  };
  const Side sides[] = {
      {"TopBorder", "top", -1, 0, 0, -1, 0, 1, "left", "right", 0, -kBorderOffset},
      {"BottomBorder", "bottom", 1, 0, 0, -1, 0, 1, "left", "right", 0, kBorderOffset},
      {"LeftBorder", "left", 0, -1, -1, 0, 1, 0, "top", "bottom", -kBorderOffset, 0},
      {"RightBorder", "right", 0, 1, -1, 0, 1, 0, "top", "bottom", kBorderOffset, 0},
  };
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      if (!playable(i, j)) continue;
      auto [x, y] = centre(i, j);
      for (const Side& s : sides) {
        // A side gets a border only where the neighbour across it is not playable.
        if (playable(i + s.di, j + s.dj)) continue;
        std::string name = std::string(s.self) + "_";
        // Each end of the piece is chosen by the diagonal cell first, then the cell alongside. For
        // the top of row 0, column 2, the left cell is playable and the right one is a hole,
        // giving "top_top_right_corner". Row 1, column 3 has both upper diagonals playable, giving
        // "top_left_bevel_right_bevel".
        if (playable(i + s.di + s.ai, j + s.dj + s.aj)) {
          name += std::string(s.firstWord) + "_bevel_";
        } else if (playable(i + s.ai, j + s.aj)) {
          name += std::string(s.self) + "_";
        } else {
          name += std::string(s.firstWord) + "_corner_";
        }
        if (playable(i + s.di + s.bi, j + s.dj + s.bj)) {
          name += std::string(s.secondWord) + "_bevel";
        } else if (playable(i + s.bi, j + s.bj)) {
          name += s.self;
        } else {
          name += std::string(s.secondWord) + "_corner";
        }
        blit(cr, images.get(std::string("Prefabs/Play/TileLayer/") + s.folder + "/" + name), x + s.ox, y + s.oy, 1.0);
      }
    }
  }
  // A few of everything on top, pieces fitted from 128 to the 96-pixel cell.
  const char* items[] = {"Prefabs/items/bluebox",
                         "Prefabs/items/greenbox",
                         "Prefabs/items/orangebox",
                         "Prefabs/items/purplebox",
                         "Prefabs/items/redbox",
                         "Prefabs/items/yellowbox",
                         "Prefabs/items/red_column",
                         "Prefabs/items/blue_row",
                         "Prefabs/items/green_bomb",
                         "Prefabs/items/yellow_cross",
                         "Prefabs/items/colorcone",
                         "Prefabs/Collectable Items/breakable",
                         "Prefabs/Collectable Items/toymine_3",
                         "Prefabs/Collectable Items/lego_box_4",
                         "Prefabs/Collectable Items/rocket_2",
                         "Prefabs/Collectable Items/toy_7"};
  int k = 0;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      if (!playable(i, j)) continue;
      auto [x, y] = centre(i, j);
      if (i == 3 && j == 2) blit(cr, images.get("Prefabs/Collectable Items/waffle_2"), x, y, 1.0);
      // The counter moves only on playable cells and wraps at the end of the list. The waffle
      // above is drawn first to lie under its piece, the lock below afterwards to cover it.
      blit(cr, images.get(items[k++ % (sizeof(items) / sizeof(items[0]))]), x, y, 0.75);
      if (i == 3 && j == 4) blit(cr, images.get("Prefabs/Collectable Items/Locked"), x, y, 0.75);
    }
  }
  auto [bx, by] = centre(rows - 1, 3);
  blit(cr, images.get("Prefabs/Collectable Items/tumble_crate"), bx, by + 76, 1.0);
  return canvas.writePng(file);
}

}  // namespace artgen
