#pragma once
// The primary pointer (mouse or first finger) and the back key, as the backend saw them
// this frame. Positions are screen pixels of the game view, origin top-left.
#include "tc/types.h"

namespace tc {

struct Input {
  bool pointerDown = false;  // went down this frame
  bool pointerUp = false;    // went up this frame
  bool pointerHeld = false;  // is down now
  Vec2 pointerPosition{};
  bool backPressed = false;  // Escape on desktops, the back key on phones

  // Called by the backend (or a test, or the driver).
  void press(Vec2 p) { pointerDown = true; pointerHeld = true; pointerPosition = p; }
  void release(Vec2 p) { pointerUp = true; pointerHeld = false; pointerPosition = p; }
  void move(Vec2 p) { pointerPosition = p; }
  void endFrame() { pointerDown = pointerUp = backPressed = false; }
};

}  // namespace tc
