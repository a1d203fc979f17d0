#pragma once

#include "art_writer.h"

namespace artgen {

// The panels beside the level map on a landscape screen: two tall toy shelves, one each side,
// their open edge towards the map.
class SideArt {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 1280;
  static void writeAll(ArtWriter& out);
};

}  // namespace artgen
