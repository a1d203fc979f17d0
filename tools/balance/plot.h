/*
 * Maps level numbers and values to pixels on one in-memory cairo surface and draws a chart there
 * in layers. A caller builds a Plot with the first and last level, sets yMax if values go beyond
 * 1, and then calls frame, which paints the whole surface and so has to come before anything else
 * is drawn. Lines, bands, guides and legends then go on top in call order, all through x() and
 * y(), so they agree with the ticks. save writes the result as a PNG.
 */
#pragma once
// The report's plots: a frame with a title, level or day ticks below, value ticks on the left,
// and lines, bands, bars and guides drawn on it with cairo.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace balance {

constexpr int kW = 1200, kH = 540, kLeft = 70, kRight = 30, kTop = 74, kBottom = 60, kLegendY = 56;

// Owns the cairo surface and its context from construction to destruction, which is why copying is
// deleted: two copies would release the same pair twice. surface has to stay declared before cr,
// since cr is created from it.
struct Plot {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  int first = 1, last = 100;
  // The value at the top of the plot area. frame and every later drawing call read it through y(),
  // so changing it after frame would leave the ticks wrong.
  double yMax = 1;
  std::string xLabel = "level";
  int tickEvery = 10;
  Plot(int firstX, int lastX) : first(firstX), last(lastX) {}
  Plot(const Plot&) = delete;
  Plot& operator=(const Plot&) = delete;
  ~Plot() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Each level gets an equal slot and is placed at its middle, so bars at both ends fit inside the
  // frame. With levels 1 to 100 a slot is 11 px wide: level 1 lands at 75.5 and level 100 at
  // 1164.5.
  double x(double level) const { return kLeft + (level - first + 0.5) / (last - first + 1) * (kW - kLeft - kRight); }
  // Pixels grow downwards, so the value is subtracted from the base line: 0 gives 480, yMax gives
  // 74, and half of yMax gives 277.
  double y(double v) const { return kH - kBottom - v / yMax * (kH - kTop - kBottom); }
  void text(double px, double py, const std::string& s, double size, bool centred = false, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // py is the text's base line, not its top. Centring also takes off x_bearing, the gap between
    // the starting point and the first ink, so the visible ink is what gets centred.
    cairo_move_to(cr, centred ? px - e.width / 2 - e.x_bearing : px, py);
    cairo_show_text(cr, s.c_str());
  }
  void frame(const std::string& title, const std::string& yLabel, int yTicks, bool percent) {
    cairo_set_source_rgb(cr, 1, 0.99, 0.96);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.2, 0.15, 0.3);
    text(kLeft, 32, title, 20, false, true);
    cairo_set_line_width(cr, 1);
    for (int k = 0; k <= yTicks; ++k) {
      const double v = yMax * k / yTicks;
      cairo_set_source_rgba(cr, 0.3, 0.25, 0.4, k == 0 ? 0.8 : 0.15);
      cairo_move_to(cr, kLeft, y(v));
      cairo_line_to(cr, kW - kRight, y(v));
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.3, 0.25, 0.4);
      char label[32];
      // Small scales keep one decimal so that neighbouring ticks differ: yMax 3 with 6 ticks steps
      // by 0.5. Percent labels expect values as fractions, so 0.3 prints as 30 %.
      std::snprintf(label, sizeof label, percent ? "%.0f %%" : yMax >= 10 ? "%.0f" : "%.1f", percent ? v * 100 : v);
      text(8, y(v) + 5, label, 13);
    }
    // The first level is labelled even when it is no multiple of tickEvery: 1 to 100 gives 1, 10,
    // 20 and so on up to 100.
    for (int at = first; at <= last; ++at)
      if (at == first || at % tickEvery == 0) {
        cairo_set_source_rgb(cr, 0.3, 0.25, 0.4);
        text(x(at), kH - kBottom + 20, std::to_string(at), 13, true);
      }
    text(kW / 2.0, kH - 14, xLabel, 14, true);
    (void)yLabel;
  }
  void line(const std::vector<std::pair<int, double>>& points, double r, double g, double b, double width) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_set_line_width(cr, width);
    // This local hides the member first inside the function; x() still reads the member.
    bool first = true;
    for (auto [level, v] : points) {
      if (first)
        cairo_move_to(cr, x(level), y(v));
      else
        cairo_line_to(cr, x(level), y(v));
      first = false;
    }
    cairo_stroke(cr);
    for (auto [level, v] : points) {
      // The stroke above has emptied the path, and each fill empties it again, so no dot is joined
      // to the next. The dots also keep a series of a single point visible.
      cairo_arc(cr, x(level), y(v), width + 1, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  // A shaded band between two lines (the spread of many runs).
  void band(const std::vector<std::pair<int, double>>& low, const std::vector<std::pair<int, double>>& high, double r,
            double g, double b) {
    // The two edges are taken as pairs over the same levels, so lists of unequal length draw
    // nothing.
    if (low.empty() || high.size() != low.size()) return;
    cairo_set_source_rgba(cr, r, g, b, 0.18);
    cairo_move_to(cr, x(low.front().first), y(low.front().second));
    for (auto [at, v] : low) cairo_line_to(cr, x(at), y(v));
    // The upper edge is walked backwards so that the outline runs round the band instead of
    // crossing itself.
    for (auto it = high.rbegin(); it != high.rend(); ++it) cairo_line_to(cr, x(it->first), y(it->second));
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // Legend entries sit in a row under the title, from the left.
  void legend(int slot, const std::string& name, double r, double g, double b) {
    // Slots are a fixed 140 px wide whatever the name's length: slot 3 starts at 490.
    const double lx = kLeft + slot * 140;
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, lx, kLegendY - 10, 22, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.2, 0.15, 0.3);
    text(lx + 28, kLegendY + 1, name, 14);
  }
  void guide(double v, const std::string& label) {
    cairo_set_source_rgba(cr, 0.8, 0.2, 0.2, 0.7);
    cairo_set_line_width(cr, 1.5);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, kLeft, y(v));
    cairo_line_to(cr, kW - kRight, y(v));
    cairo_stroke(cr);
    // The dash pattern stays set on the context, so without this reset the lines drawn after a
    // guide would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    text(kW - kRight - 160, y(v) - 5, label, 12);
  }
  bool save(const std::filesystem::path& file) {
    return cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  }
};

// One colour a series: the careful, planner, casual and random players, then the campaign's two.
inline const double kSeriesColour[6][3] = {{0.16, 0.45, 0.85}, {0.2, 0.65, 0.35}, {0.95, 0.55, 0.1},
                                           {0.55, 0.55, 0.6},  {0.95, 0.55, 0.1}, {0.2, 0.65, 0.35}};

}  // namespace balance
