#pragma once

#include <functional>
#include <string>

#include "art_writer.h"

namespace artgen {

// Effect sprites and the stripe animations. Every effect path P gets a still
// sprite P (a particle or glow a spawner can scatter) and a ready-made
// flipbook P/0 … P/(kFrames-1); see README.md.
class EffectArt {
 public:
  static constexpr int kFrames = 8;
  static constexpr int kStripeWidth = 96;
  static constexpr int kBigStripeWidth = 288;
  static constexpr int kStripeLength = 768;

  static void writeEffects(ArtWriter& out);
  static void writeStripes(ArtWriter& out, int colour);

  // Draws one particle centred on the origin with radius r.
  using Particle = std::function<void(cairo_t* cr, double r, double alpha)>;

  struct Burst {
    int size;          // frame size in pixels (square)
    int count;         // particles
    double particleR;  // particle radius at the start
    double reach;      // how far particles fly, as a fraction of the half size
    double gravity;    // downward pull, as a fraction of the half size
    bool ring;         // an expanding ring
    bool flash;        // a bright flash in the first frames
    unsigned seed;
    double ringR, ringG, ringB;
  };

  // Frame `frame` of a burst (0 = the moment of the hit).
  static void drawBurst(cairo_t* cr, const Burst& burst, const Particle& particle, int frame);
  // Frame of a stripe: a beam that shoots out from the middle both ways and
  // fades; frame < 0 draws the full beam (the still).
  static void drawStripe(cairo_t* cr, int width, int colour, int frame);
};

}  // namespace artgen
