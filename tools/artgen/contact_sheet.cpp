/*
 * Builds one PNG of labelled thumbnails from the images an ArtWriter has listed and already saved
 * to disk. The write method first filters the paths, since their number sets the sheet's height,
 * then fills the grid row by row with a checker, the scaled image and its label.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "paint.h"

namespace artgen {

namespace {
constexpr int kCell = 132;
constexpr int kThumb = 112;
constexpr int kLabel = 26;
constexpr int kColumns = 14;

// "Daily/stamp" becomes "stamp", while "Effects/GlowStars/3" becomes "GlowStars/3", because a bare
// 3 would not tell which animation it belongs to.
std::string shortName(const std::string& path) {
  auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Frames are named by number; keep their animation's name beside it.
  if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; }) &&
      slash != std::string::npos) {
    auto prev = path.rfind('/', slash - 1);
    name = path.substr(prev == std::string::npos ? 0 : prev + 1);
  }
  return name;
}
}  // namespace

bool ContactSheet::write(const ArtWriter& art, const std::filesystem::path& file, const std::string& prefix) {
  std::vector<std::string> paths;
  for (const auto& e : art.entries()) {
    if (prefix.empty() ? !e.frame : e.path.rfind(prefix, 0) == 0) paths.push_back(e.path);
  }
  // Rounds up, so 15 images take (15 + 13) / 14 = 2 rows. An empty selection still gets one row,
  // which keeps the canvas height above zero.
  int rows = std::max<int>(1, (static_cast<int>(paths.size()) + kColumns - 1) / kColumns);
  Canvas sheet(kColumns * kCell, rows * (kCell + kLabel));
  cairo_t* cr = sheet.cr();
  setColour(cr, hex(0x3A3F4B));
  cairo_paint(cr);

  for (size_t k = 0; k < paths.size(); ++k) {
    int x = static_cast<int>(k % kColumns) * kCell;
    int y = static_cast<int>(k / kColumns) * (kCell + kLabel);
    int ox = x + (kCell - kThumb) / 2;
    int oy = y + (kCell - kThumb) / 2;
    // Checker so transparent parts show.
    for (int cy = 0; cy < kThumb; cy += 8) {
      for (int cx = 0; cx < kThumb; cx += 8) {
        bool dark = ((cx + cy) / 8) % 2 == 0;
        setColour(cr, dark ? hex(0xC9CCD3) : hex(0xE9EBEF));
        cairo_rectangle(cr, ox + cx, oy + cy, 8, 8);
        cairo_fill(cr);
      }
    }
    cairo_surface_t* img = cairo_image_surface_create_from_png(art.fileFor(paths[k]).c_str());
    // An image that fails to load leaves a bare checker with its label, and the sheet carries on.
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      double w = cairo_image_surface_get_width(img);
      double h = cairo_image_surface_get_height(img);
      // The smaller ratio fits the whole image without distortion. Small images are enlarged too.
      double s = std::min(kThumb / w, kThumb / h);
      cairo_save(cr);
      cairo_translate(cr, ox + (kThumb - w * s) / 2, oy + (kThumb - h * s) / 2);
      cairo_scale(cr, s, s);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(img);
    cairo_save(cr);
    // The clip keeps long labels out of the next column; the restore at the end of the pass lifts
    // it again.
    cairo_rectangle(cr, x, y + kCell - 4, kCell, kLabel + 4);
    cairo_clip(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    setColour(cr, {1, 1, 1});
    std::string label = shortName(paths[k]);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, label.c_str(), &ext);
    if (ext.width > kCell - 4) {
      // Two lines for long border names.
      size_t mid = label.size() / 2;
      // Breaks at the first underscore from the middle on: "top_left_corner_right_corner" splits
      // into "top_left_corner" and "_right_corner". Without one it cuts at the middle.
      auto cut = label.find('_', mid);
      if (cut == std::string::npos) cut = mid;
      cairo_move_to(cr, x + 3, y + kCell + 6);
      cairo_show_text(cr, label.substr(0, cut).c_str());
      cairo_move_to(cr, x + 3, y + kCell + 18);
      cairo_show_text(cr, label.substr(cut).c_str());
    } else {
      cairo_move_to(cr, x + (kCell - ext.width) / 2, y + kCell + 10);
      cairo_show_text(cr, label.c_str());
    }
    cairo_restore(cr);
  }
  return sheet.writePng(file);
}

}  // namespace artgen
