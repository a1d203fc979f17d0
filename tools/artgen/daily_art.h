#pragma once

#include "art_writer.h"

namespace artgen {

// The daily reward popup (day boxes, stamp, coin piles, chest, the map button) and the lucky
// spin (wheel, pointer, hub, prize pictures, the map button).
class DailyArt {
 public:
  static void writeAll(ArtWriter& out);
};

}  // namespace artgen
