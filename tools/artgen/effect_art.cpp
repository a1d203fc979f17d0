/*
 * Draws the effect animations as numbered frames, each with a still picture beside it. A Particle
 * is a function that paints one shape around the origin at a given radius and opacity; drawBurst
 * moves the origin for each particle and calls it, using the Burst settings and the frame number.
 * Stripes have their own routine, which also serves the still through a negative frame. Nothing is
 * carried over between frames: positions are worked out anew from seed and frame, so frames can be
 * drawn in whatever order.
 */
#include "effect_art.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "paint.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
const std::array<const char*, 6> kCapitalWords = {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"};

// Small deterministic generator so every build draws the same pictures.
double noise(unsigned seed, unsigned k) {
  // Unsigned arithmetic wraps on overflow, which the mixing relies on. The low 24 bits are divided
  // by their largest value, so results run from 0 to 1 with both ends possible.
  unsigned x = seed * 747796405u + k * 2891336453u + 12345u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  x *= 3266489917u;
  x ^= x >> 16;
  return (x & 0xFFFFFF) / double(0xFFFFFF);
}

// The colour is captured by value because the returned function is called after this one has
// ended. The shape is painted into a group and faded as a whole; fading fill and outline one by
// one would let the fill show through the outline.
EffectArt::Particle shapeParticle(int colour) {
  return [colour](cairo_t* cr, double r, double alpha) {
    cairo_push_group(cr);
    pathColourShape(cr, colour, 0, 0, r);
    fillGlossy(cr, pieceColour(colour), 0, 0, r, std::max(1.0, r * 0.12));
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  };
}

EffectArt::Particle glowParticle(Rgb c) {
  return [c](cairo_t* cr, double r, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, r);
    Rgb core = lighter(c, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 0, core.r, core.g, core.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.35, c.r, c.g, c.b, alpha * 0.8);
    // Opacity reaches zero exactly at the radius, so the glow ends without a visible edge.
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    pathCircle(cr, 0, 0, r);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  };
}

EffectArt::Particle sparkleParticle(Rgb c) {
  return [c](cairo_t* cr, double r, double alpha) { drawSparkle(cr, 0, 0, r, c, alpha); };
}

EffectArt::Particle starParticle(Rgb c) {
  return [c](cairo_t* cr, double r, double alpha) {
    cairo_push_group(cr);
    pathStar(cr, 0, 0, r, r * 0.45, 5, r * 0.08);
    fillGlossy(cr, c, 0, 0, r, std::max(1.0, r * 0.1));
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  };
}

EffectArt::Particle splinterParticle() {
  return [](cairo_t* cr, double r, double alpha) {
    cairo_push_group(cr);
    pathRoundedPolygon(cr, {{-r, -r * 0.25}, {r, -r * 0.4}, {r * 0.8, r * 0.3}, {-r * 0.9, r * 0.25}}, r * 0.1);
    fillOutlined(cr, hex(0xD08E4C), outlineColour(), std::max(1.0, r * 0.12));
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  };
}

EffectArt::Particle puffParticle() {
  return [](cairo_t* cr, double r, double alpha) {
    for (int k = 0; k < 4; ++k) {
      // Four soft blobs sit 0.35 r from the middle with a radius of 0.65 r, so together they reach
      // exactly r. Where they overlap the puff becomes denser.
      double a = k * kPi / 2 + 0.4;
      cairo_pattern_t* g = cairo_pattern_create_radial(r * 0.35 * std::cos(a), r * 0.35 * std::sin(a), 0,
                                                       r * 0.35 * std::cos(a), r * 0.35 * std::sin(a), r * 0.65);
      cairo_pattern_add_color_stop_rgba(g, 0, 0.88, 0.82, 0.97, alpha);
      cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.4, 0.75, 0);
      cairo_set_source(cr, g);
      pathCircle(cr, r * 0.35 * std::cos(a), r * 0.35 * std::sin(a), r * 0.65);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
    }
  };
}

EffectArt::Particle ringParticle(Rgb c) {
  return [c](cairo_t* cr, double r, double alpha) {
    // The centre line is at 0.8 r and the wide stroke adds 0.11 r outside it, so the ring stays
    // within r. The thin white stroke goes on top as a bright core.
    pathCircle(cr, 0, 0, r * 0.8);
    cairo_set_line_width(cr, r * 0.22);
    setColour(cr, c, alpha);
    cairo_stroke(cr);
    pathCircle(cr, 0, 0, r * 0.8);
    cairo_set_line_width(cr, r * 0.08);
    setColour(cr, {1, 1, 1}, alpha);
    cairo_stroke(cr);
  };
}

EffectArt::Particle cellGlowParticle() {
  return [](cairo_t* cr, double r, double alpha) {
    // Runs from the widest, faintest frame to the sharp outer one, which must land on top. With r
    // = 46 the sharp stroke ends at 48, the edge of a 96-pixel cell, and the others glow inward.
    // The insets are fixed pixels, so r has to be well above 9.
    for (int k = 3; k >= 0; --k) {
      pathRoundedRect(cr, -r + k * 3, -r + k * 3, 2 * (r - k * 3), 2 * (r - k * 3), 16);
      cairo_set_line_width(cr, 4 + k * 3);
      cairo_set_source_rgba(cr, 1.0, 0.85, 0.25, alpha * (k == 0 ? 1.0 : 0.25));
      cairo_stroke(cr);
    }
  };
}

void writeStill(ArtWriter& out, const std::string& path, int size, const EffectArt::Particle& p) {
  Canvas canvas(size, size);
  cairo_translate(canvas.cr(), size / 2.0, size / 2.0);
  // The 2 pixels held back leave some room for outlines at the canvas edge.
  p(canvas.cr(), size / 2.0 - 2, 1.0);
  out.write(path, canvas);
}

void writeBurst(ArtWriter& out, const std::string& path, const EffectArt::Burst& b, const EffectArt::Particle& p,
                int stillSize) {
  // The still shows a single particle under the plain path; the frames go below it as path/0,
  // path/1 and so on.
  writeStill(out, path, stillSize, p);
  for (int f = 0; f < EffectArt::kFrames; ++f) {
    Canvas canvas(b.size, b.size);
    EffectArt::drawBurst(canvas.cr(), b, p, f);
    out.write(path + "/" + std::to_string(f), canvas, true);
  }
}
}  // namespace

void EffectArt::drawBurst(cairo_t* cr, const Burst& b, const Particle& particle, int frame) {
  const double half = b.size / 2.0;
  // Samples the middle of each frame, so t never quite reaches 0 or 1.
  const double t = (frame + 0.5) / kFrames;  // 0..1 through the effect's life
  // Fast at first, then slowing: at half-time the movement is already 0.75 complete.
  const double ease = 1 - (1 - t) * (1 - t);
  cairo_save(cr);
  cairo_translate(cr, half, half);
  // The flash is limited to the first 40 percent and fades to nothing by then, so it does not
  // vanish with a jump.
  if (b.flash && t < 0.4) {
    double a = 1 - t / 0.4;
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, half * (0.35 + t));
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.9 * a);
    cairo_pattern_add_color_stop_rgba(g, 0.5, b.ringR, b.ringG, b.ringB, 0.5 * a);
    cairo_pattern_add_color_stop_rgba(g, 1, b.ringR, b.ringG, b.ringB, 0);
    cairo_set_source(cr, g);
    pathCircle(cr, 0, 0, half);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  if (b.ring) {
    // Grows from 0.2 to at most 0.92 of the half size while the line thins and fades, which keeps
    // the ring inside the picture.
    double rr = half * (0.2 + 0.72 * ease);
    pathCircle(cr, 0, 0, rr);
    cairo_set_line_width(cr, half * 0.12 * (1 - t) + 1);
    cairo_set_source_rgba(cr, b.ringR, b.ringG, b.ringB, 0.9 * (1 - t));
    cairo_stroke(cr);
  }
  for (int k = 0; k < b.count; ++k) {
    // Each particle owns an equal slice of the circle and is shifted by up to 0.8 of it, so none
    // crosses into the next slice. With 10 particles that is 0 to 28.8 degrees within 36. A count
    // of zero skips the loop, so there is no division by it.
    double angle = 2 * kPi * (k + noise(b.seed, k) * 0.8) / b.count;
    // The offsets 101, 202 and 303 give speed, size and spin their own noise values. With more
    // than 101 particles these ranges would begin to overlap.
    double speed = 0.55 + 0.45 * noise(b.seed, k + 101);
    double dist = half * b.reach * speed * ease;
    double x = dist * std::cos(angle);
    // y points down, so positive gravity makes particles fall and negative gravity makes them
    // rise, more strongly as t grows.
    double y = dist * std::sin(angle) + half * b.gravity * t * t;
    double r = b.particleR * (1 - 0.55 * t) * (0.7 + 0.5 * noise(b.seed, k + 202));
    // Fully opaque until t = 0.6, then fading evenly: t = 0.8 gives 0.5.
    double alpha = t < 0.6 ? 1.0 : std::max(0.0, 1 - (t - 0.6) / 0.4);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, (noise(b.seed, k + 303) - 0.5) * 6 * t);
    particle(cr, r, alpha);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

void EffectArt::drawStripe(cairo_t* cr, int width, int colour, int frame) {
  const double w = width;
  const double h = kStripeLength;
  // Grows to full length by half-time, then thins and fades.
  double t = frame < 0 ? 0.5 : (frame + 0.5) / kFrames;
  double grow = std::min(1.0, t / 0.5);
  // From half-time on, opacity falls towards 0.1 and thickness towards 0.4; at t = 0.75 they are
  // 0.55 and 0.7.
  double fade = t <= 0.5 ? 1.0 : 1 - (t - 0.5) / 0.5 * 0.9;
  double thick = t <= 0.5 ? 1.0 : 1 - (t - 0.5) / 0.5 * 0.6;
  double reach = h / 2 * grow;
  Rgb c = pieceColour(colour);
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  // Outer glow, colour band, white core.
  const double bands[][3] = {{0.5, 0.6, 0}, {0.3, 1.0, 1}, {0.1, 1.0, 2}};
  // A band holds its half-width as a share of w, its opacity and a colour choice. The widest is
  // drawn first, so the white core ends up on top.
  for (const auto& band : bands) {
    double hw = w * band[0] * thick;
    cairo_pattern_t* g = cairo_pattern_create_linear(-hw, 0, hw, 0);
    Rgb bc = band[2] == 2 ? Rgb{1, 1, 1} : (band[2] == 1 ? lighter(c, 0.25) : c);
    cairo_pattern_add_color_stop_rgba(g, 0, bc.r, bc.g, bc.b, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.5, bc.r, bc.g, bc.b, band[1] * fade);
    cairo_pattern_add_color_stop_rgba(g, 1, bc.r, bc.g, bc.b, 0);
    cairo_set_source(cr, g);
    pathRoundedRect(cr, -hw, -reach, 2 * hw, 2 * reach, hw);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  // Sparkles riding the beam.
  for (int k = 0; k < 14; ++k) {
    // The noise does not depend on the frame, so a sparkle keeps its relative place and moves
    // outward as the beam grows. The colour is part of the seed, which gives each colour its own
    // pattern.
    double y = (noise(7u + colour, k) * 2 - 1) * reach;
    double x = (noise(9u + colour, k) - 0.5) * w * 0.6 * thick;
    drawSparkle(cr, x, y, w * 0.12 * (0.6 + noise(11u, k)) * thick, lighter(c, 0.5), fade);
  }
  cairo_restore(cr);
}

void EffectArt::writeEffects(ArtWriter& out) {
  for (int c = 1; c <= 6; ++c) {
    Rgb rgb = pieceColour(c);
    // The word list must keep the order of the colour numbers, which start at 1. The words become
    // part of the file names.
    std::string word = kCapitalWords[c - 1];
    // The seeds are 11, 31 and 51 plus the colour number, so no two effects in this loop share a
    // pattern.
    Burst shards{192, 10, 16, 0.85, 0.25, false, true, 11u + c, rgb.r, rgb.g, rgb.b};
    writeBurst(out, "Effects/" + word + "box Explosion", shards, shapeParticle(c), 48);

    Burst bomb{288, 14, 16, 0.9, 0.1, true, true, 31u + c, rgb.r, rgb.g, rgb.b};
    writeBurst(out, "Effects/" + word + " Bomb Explosion", bomb, glowParticle(rgb), 128);

    Burst striped{192, 12, 18, 0.9, 0.0, false, true, 51u + c, rgb.r, rgb.g, rgb.b};
    writeBurst(out, "Effects/" + word + " Striped", striped, sparkleParticle(rgb), 64);
  }
  const Rgb gold = hex(0xFFC228);
  writeBurst(out, "Effects/GlowStars", {192, 9, 18, 0.8, -0.3, false, true, 71u, 1, 0.9, 0.5},
             sparkleParticle(hex(0xFFF0A0)), 64);
  // Zeros after the size mean no particles: the frames show only the ring and flash, and
  // ringParticle is used for the still alone.
  writeBurst(out, "Effects/Moves Ring", {192, 0, 0, 0, 0, true, true, 73u, 0.55, 0.85, 1.0},
             ringParticle(hex(0x8AD4FF)), 128);
  writeBurst(out, "Effects/breakable Explosion", {192, 10, 16, 0.85, 0.45, false, false, 75u, 0.8, 0.55, 0.3},
             splinterParticle(), 48);
  writeBurst(out, "Effects/toymine Explosion", {192, 8, 26, 0.7, -0.15, true, true, 77u, 0.7, 0.55, 0.9},
             puffParticle(), 64);
  writeBurst(out, "Effects/StarExplode", {192, 8, 16, 0.9, 0.2, true, true, 79u, 1.0, 0.8, 0.2}, starParticle(gold),
             64);
  {
    // The cell highlight of an armed booster: a pulsing frame, one cell big.
    const int cell = 96;
    writeStill(out, "Effects/Booster Active", cell, cellGlowParticle());
    for (int f = 0; f < kFrames; ++f) {
      Canvas canvas(cell, cell);
      cairo_translate(canvas.cr(), cell / 2.0, cell / 2.0);
      // One full cosine wave spans the frames, so the last leads back into the first without a
      // jump. Opacity swings between 1 and 0.1.
      double pulse = 0.55 + 0.45 * std::cos(2 * kPi * f / kFrames);
      cellGlowParticle()(canvas.cr(), cell / 2.0 - 2, pulse);
      out.write("Effects/Booster Active/" + std::to_string(f), canvas, true);
    }
  }
}

// Writes both beam widths for one colour, whose number ends the file name. The canvas must be
// exactly kStripeLength high, since drawStripe centres the beam on that length.
void EffectArt::writeStripes(ArtWriter& out, int c) {
  {
    for (bool big : {false, true}) {
      int width = big ? kBigStripeWidth : kStripeWidth;
      std::string path = std::string("Stripes/") + (big ? "BigStripeAnim" : "StripeAnim") + std::to_string(c);
      {
        Canvas canvas(width, kStripeLength);
        drawStripe(canvas.cr(), width, c, -1);
        out.write(path, canvas);
      }
      for (int f = 0; f < kFrames; ++f) {
        Canvas canvas(width, kStripeLength);
        drawStripe(canvas.cr(), width, c, f);
        out.write(path + "/" + std::to_string(f), canvas, true);
      }
    }
  }
}

}  // namespace artgen
