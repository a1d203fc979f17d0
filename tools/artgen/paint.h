#pragma once

#include <cairo.h>

#include <string>
#include <utility>
#include <vector>

// Small drawing vocabulary shared by every art family: colours, shape paths
// and the glossy toy-plastic shading.
namespace artgen {

struct Rgb {
  double r;
  double g;
  double b;
};

Rgb hex(unsigned value);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);
Rgb darker(Rgb c, double t);

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// Piece colours by colour number 1..6; index 0 is a neutral grey.
Rgb pieceColour(int colour);
// Outline colour used around every piece and blocker.
Rgb outlineColour();

using Point = std::pair<double, double>;

// Paths (no fill or stroke). Sizes are radii about (cx, cy).
void pathCircle(cairo_t* cr, double cx, double cy, double r);
void pathRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void pathRoundedPolygon(cairo_t* cr, const std::vector<Point>& points, double corner);
std::vector<Point> regularPolygon(double cx, double cy, double r, int sides, double rotation);
std::vector<Point> starPoints(double cx, double cy, double outer, double inner, int tips);
void pathHeart(cairo_t* cr, double cx, double cy, double size);
void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int tips, double corner);

// The silhouette that marks colour c (1..6) so pieces read without colour
// vision: circle, square, triangle, diamond, heart, star.
void pathColourShape(cairo_t* cr, int colour, double cx, double cy, double r);

// Fills the current path with a glossy radial gradient lit from the top left,
// strokes a dark outline and adds a soft highlight; clears the path.
void fillGlossy(cairo_t* cr, Rgb base, double cx, double cy, double r, double outlineWidth);
// Fills the current path flat, then outlines it; clears the path.
void fillOutlined(cairo_t* cr, Rgb fill, Rgb outline, double outlineWidth);
// Fills the current path with a top-to-bottom gradient between y0 and y1, then outlines it
// in the outline colour; clears the path.
void fillGradientOutlined(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double outlineWidth);

// A double-headed arrow along the x axis of the current transform, centred on
// the origin, white with a dark rim.
void drawDoubleArrow(cairo_t* cr, double halfLength, double shaftHalfWidth, double headHalfWidth);

// Centred label in DejaVu Sans Bold with a dark rim.
void drawLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill, Rgb rim,
               double rimWidth);

// A four-point sparkle.
void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgb colour, double alpha);

}  // namespace artgen
