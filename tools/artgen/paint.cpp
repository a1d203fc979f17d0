/*
 * Turns colour numbers and sizes into cairo colours, outlines and shaded fills. The work comes in
 * two steps: a path function adds a closed shape to the current path, then a fill function paints
 * that path and leaves it empty for the next shape. The fill functions therefore need a path built
 * beforehand, and they leave their last colour and line width set on the context. The sparkle,
 * label and arrow helpers do both steps themselves, so they should start with an empty path.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Takes 0xRRGGBB and ignores higher bits. For example, 0xFF8A1C gives 1.0, 138/255 = 0.54 and
// 28/255 = 0.11.
Rgb hex(unsigned value) {
  return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

// t = 0 gives a and t = 1 gives b; t is not clamped, so callers keep it in that range. lighter
// with t 0.45 lifts a channel of 0.2 to 0.2 + 0.8 * 0.45 = 0.56.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb lighter(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
Rgb darker(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }

void setColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The numbering must match pathColourShape, which picks the silhouette for the same number.
// Anything outside 1 to 6 gets the grey.
Rgb pieceColour(int colour) {
  switch (colour) {
    case 1:
      return hex(0x2F7BEA);  // blue
    case 2:
      return hex(0x34B84A);  // green
    case 3:
      return hex(0xFF8A1C);  // orange
    case 4:
      return hex(0x9A4FDC);  // purple
    case 5:
      return hex(0xE8344A);  // red
    case 6:
      return hex(0xFFD024);  // yellow
    default:
      return hex(0xB8BEC8);
  }
}

Rgb outlineColour() { return hex(0x2A2140); }

void pathCircle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

void pathRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A radius above half the shorter side would make the corner arcs overlap. A 40 by 10 box asked
  // for radius 14 gets 5, which rounds its short ends fully.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  // Only the corners are drawn here: cairo joins each arc to the end of the one before with a
  // straight line, and those lines are the sides.
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Cuts each corner off at one point on either edge and bridges the cut with a curve. Neighbouring
// points must differ, because the direction is divided by the edge length. A corner of 0 puts both
// cuts on the corner itself, which keeps it sharp.
void pathRoundedPolygon(cairo_t* cr, const std::vector<Point>& points, double corner) {
  const size_t n = points.size();
  cairo_new_sub_path(cr);
  for (size_t k = 0; k < n; ++k) {
    // Adding n first keeps the unsigned index from wrapping below zero at k = 0.
    const Point& prev = points[(k + n - 1) % n];
    const Point& cur = points[k];
    const Point& next = points[(k + 1) % n];
    auto toward = [&](const Point& other) {
      double dx = other.first - cur.first;
      double dy = other.second - cur.second;
      double len = std::hypot(dx, dy);
      // Each cut takes at most half an edge, so the cuts from its two ends can meet but not cross.
      // An edge of 10 with corner 8 is cut at 5.
      double d = std::min(corner, len / 2);
      return Point{cur.first + dx / len * d, cur.second + dy / len * d};
    };
    Point a = toward(prev);
    Point b = toward(next);
    if (k == 0) {
      cairo_move_to(cr, a.first, a.second);
    } else {
      cairo_line_to(cr, a.first, a.second);
    }
    cairo_curve_to(cr, cur.first, cur.second, cur.first, cur.second, b.first, b.second);
  }
  cairo_close_path(cr);
}

std::vector<Point> regularPolygon(double cx, double cy, double r, int sides, double rotation) {
  std::vector<Point> pts;
  for (int k = 0; k < sides; ++k) {
    double a = rotation + 2 * kPi * k / sides;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return pts;
}

std::vector<Point> starPoints(double cx, double cy, double outer, double inner, int tips) {
  std::vector<Point> pts;
  for (int k = 0; k < tips * 2; ++k) {
    // Starts straight up, as y grows downwards, and steps half a tip at a time. Five tips give ten
    // points 36 degrees apart, with outer and inner radius in turn.
    double a = -kPi / 2 + kPi * k / tips;
    double r = (k % 2 == 0) ? outer : inner;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return pts;
}

void pathHeart(cairo_t* cr, double cx, double cy, double s) {
  // Two lobes and a point, sized so the heart spans about 2s by 2s.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + s * 0.95);
  // Runs from the bottom point over the left lobe to the notch, then back down the right. The
  // right curves mirror the left ones with their control points in reverse order, so a change on
  // one side needs its twin on the other.
  cairo_curve_to(cr, cx - s * 0.35, cy + s * 0.62, cx - s * 1.02, cy + s * 0.22, cx - s * 1.0, cy - s * 0.32);
  cairo_curve_to(cr, cx - s * 0.98, cy - s * 0.82, cx - s * 0.42, cy - s * 1.02, cx, cy - s * 0.56);
  cairo_curve_to(cr, cx + s * 0.42, cy - s * 1.02, cx + s * 0.98, cy - s * 0.82, cx + s * 1.0, cy - s * 0.32);
  cairo_curve_to(cr, cx + s * 1.02, cy + s * 0.22, cx + s * 0.35, cy + s * 0.62, cx, cy + s * 0.95);
  cairo_close_path(cr);
}

void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int tips, double corner) {
  pathRoundedPolygon(cr, starPoints(cx, cy, outer, inner, tips), corner);
}

void pathColourShape(cairo_t* cr, int colour, double cx, double cy, double r) {
  switch (colour) {
    case 1:
      pathCircle(cr, cx, cy, r * 0.92);
      break;
    case 2:
      pathRoundedRect(cr, cx - r * 0.84, cy - r * 0.84, r * 1.68, r * 1.68, r * 0.26);
      break;
    case 3:
      // The triangle's tip is 1.12r above its centre but its base only 0.56r below. Moving it down
      // by 0.2r evens this out to 0.92r above and 0.76r below, before rounding.
      pathRoundedPolygon(cr, regularPolygon(cx, cy + r * 0.2, r * 1.12, 3, -kPi / 2), r * 0.26);
      break;
    case 4:
      pathRoundedPolygon(cr, {{cx, cy - r}, {cx + r * 0.86, cy}, {cx, cy + r}, {cx - r * 0.86, cy}}, r * 0.2);
      break;
    case 5:
      pathHeart(cr, cx, cy + r * 0.02, r * 0.98);
      break;
    case 6:
      pathStar(cr, cx, cy + r * 0.06, r * 1.04, r * 0.56, 5, r * 0.14);
      break;
    default:
      pathRoundedRect(cr, cx - r * 0.84, cy - r * 0.84, r * 1.68, r * 1.68, r * 0.4);
      break;
  }
}

// cx, cy and r only place the light; the shape itself is whatever path the caller built.
void fillGlossy(cairo_t* cr, Rgb base, double cx, double cy, double r, double outlineWidth) {
  // The highlight needs its own path, so keep the shape for the outline.
  cairo_path_t* shape = cairo_copy_path(cr);
  cairo_pattern_t* grad = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.45, r * 0.05, cx, cy, r * 1.25);
  Rgb hi = lighter(base, 0.45);
  Rgb lo = darker(base, 0.35);
  cairo_pattern_add_color_stop_rgb(grad, 0.0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(grad, 0.45, base.r, base.g, base.b);
  cairo_pattern_add_color_stop_rgb(grad, 1.0, lo.r, lo.g, lo.b);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);

  // The highlight is clipped to the shape so it never spills over the rim.
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_new_path(cr);
  // The scale turns the unit circle into an ellipse. It is undone before the gloss is set, so the
  // gradient keeps plain coordinates: with r = 100 both run from 80 to 20 above cy.
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.22, cy - r * 0.5);
  cairo_scale(cr, r * 0.55, r * 0.3);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, cy - r * 0.8, 0, cy - r * 0.2);
  cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.75);
  cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
  cairo_restore(cr);

  // cairo's save and restore do not cover the path, so the shape comes back from the copy.
  // Stroking after the clip is lifted keeps the outer half of the outline.
  cairo_new_path(cr);
  cairo_append_path(cr, shape);
  cairo_path_destroy(shape);
  setColour(cr, outlineColour());
  cairo_set_line_width(cr, outlineWidth);
  cairo_stroke(cr);
}

void fillGradientOutlined(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double outlineWidth) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the source, so ours can be dropped here.
  cairo_pattern_destroy(g);
  setColour(cr, outlineColour());
  cairo_set_line_width(cr, outlineWidth);
  cairo_stroke(cr);
}

void fillOutlined(cairo_t* cr, Rgb fill, Rgb outline, double outlineWidth) {
  setColour(cr, fill);
  cairo_fill_preserve(cr);
  setColour(cr, outline);
  cairo_set_line_width(cr, outlineWidth);
  cairo_stroke(cr);
}

void drawDoubleArrow(cairo_t* cr, double halfLength, double shaftHalfWidth, double headHalfWidth) {
  // headHalfWidth * 1.15 must stay below halfLength, or the shaft turns inside out. With 46, 7 and
  // 18 the head is 20.7 long and the shaft ends at 25.3.
  double headLength = headHalfWidth * 1.15;
  double shaftEnd = halfLength - headLength;
  std::vector<Point> pts = {
      {-halfLength, 0},
      {-shaftEnd, -headHalfWidth},
      {-shaftEnd, -shaftHalfWidth},
      {shaftEnd, -shaftHalfWidth},
      {shaftEnd, -headHalfWidth},
      {halfLength, 0},
      {shaftEnd, headHalfWidth},
      {shaftEnd, shaftHalfWidth},
      {-shaftEnd, shaftHalfWidth},
      {-shaftEnd, headHalfWidth},
  };
  pathRoundedPolygon(cr, pts, shaftHalfWidth * 0.35);
  setColour(cr, outlineColour());
  cairo_set_line_width(cr, shaftHalfWidth * 1.1);
  cairo_stroke_preserve(cr);
  setColour(cr, {1, 1, 1});
  cairo_fill(cr);
}

void drawLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill, Rgb rim,
               double rimWidth) {
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  // Centres the inked box, not the baseline. With width 40, x_bearing 2 and cx 100, the text
  // starts at 78 and its ink spans 80 to 120.
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, text.c_str());
  if (rimWidth > 0) {
    setColour(cr, rim);
    cairo_set_line_width(cr, rimWidth);
    cairo_stroke_preserve(cr);
  }
  setColour(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgb colour, double alpha) {
  cairo_save(cr);
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(glow, 0, colour.r, colour.g, colour.b, alpha * 0.6);
  cairo_pattern_add_color_stop_rgba(glow, 1, colour.r, colour.g, colour.b, 0);
  cairo_set_source(cr, glow);
  pathCircle(cr, cx, cy, r);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  // Corner 0 keeps the four tips sharp, and they end where the glow fades to nothing.
  pathStar(cr, cx, cy, r, r * 0.18, 4, 0);
  Rgb core = lighter(colour, 0.7);
  setColour(cr, core, alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace artgen
