#pragma once

#include "art_writer.h"

namespace artgen {

// The eight level backgrounds shown behind the board, 720 x 1280 each:
// "Backgrounds/level_bg_1" ... "Backgrounds/level_bg_8", one toy-room or outdoor scene per
// range of levels. The middle, where the board sits, is kept calm and low in contrast.
class BackgroundArt {
 public:
  static constexpr int kCount = 8;
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 1280;
  static void writeAll(ArtWriter& out);
  static void write(ArtWriter& out, int index);  // 1 .. kCount
};

}  // namespace artgen
