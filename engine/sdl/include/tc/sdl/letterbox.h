#pragma once
// Where the game view sits inside the window (9:16, or the whole of a landscape one), and how window points map into
// it. Pure arithmetic, so the mapping can be checked without a window.
#include "tc/types.h"

namespace tc {

struct Letterbox {
  // The game view inside the drawable area, in drawable pixels.
  int x = 0, y = 0, w = 0, h = 0;
  // Window size in points; on high-density screens the drawable has more pixels than points.
  int windowW = 0, windowH = 0;
  float pixelsPerPointX = 1, pixelsPerPointY = 1;

  // The largest refW:refH rectangle centred in a drawable of drawW x drawH pixels; a drawable at
  // least refH:refW wide (16:9 and wider) is the view whole, for a layout that uses the width.
  static Letterbox fit(int drawW, int drawH, int winW, int winH, int refW = 720, int refH = 1280);

  bool empty() const { return w <= 0 || h <= 0; }
  // A window point (mouse coordinates) to game-view pixels, origin top-left of the view.
  Vec2 toView(Vec2 windowPoint) const;
  // A normalised finger position (0..1 of the window) to game-view pixels.
  Vec2 fingerToView(float nx, float ny) const;
  bool containsView(Vec2 viewPoint) const;
};

}  // namespace tc
