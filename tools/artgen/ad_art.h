#pragma once

#include "art_writer.h"

namespace artgen {

// The house ads' full-screen cards: the lucky wheel, the daily gifts and a level ahead. The
// game writes the words over the lower band; the pictures fill the top.
class AdArt {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 1280;
  static void writeAll(ArtWriter& out);
};

}  // namespace artgen
