#pragma once
// The primary pointer (mouse or first finger) and the back key, as the backend saw them
// this frame. Positions are screen pixels of the game view, origin top-left.
#include <string>
#include <string_view>

#include "tc/types.h"

namespace tc {

struct Input {
  bool pointerDown = false;  // went down this frame
  bool pointerUp = false;    // went up this frame
  bool pointerHeld = false;  // is down now
  Vec2 pointerPosition{};
  bool backPressed = false;  // Escape on desktops, the back key on phones

  // Text for the focused text field. `typed` is committed UTF-8 this frame; `composition` is
  // what an input method is still composing (shown, not yet part of the text).
  std::string typed;
  std::string composition;
  int erases = 0;       // backspaces this frame
  bool submit = false;  // Return this frame
  // Set by a focused text field each frame; the backend turns the platform's text entry on.
  bool textWanted = false;
  Rect textArea{};  // where the field is, in screen pixels, so a candidate window sits beside it

  // Called by the backend (or a test, or the driver).
  void press(Vec2 p) { pointerDown = true; pointerHeld = true; pointerPosition = p; }
  void release(Vec2 p) { pointerUp = true; pointerHeld = false; pointerPosition = p; }
  void move(Vec2 p) { pointerPosition = p; }
  void endFrame() {
    pointerDown = pointerUp = backPressed = submit = false;
    typed.clear();
    erases = 0;
  }

  // Synthetic input (a bot, a replay): takes effect at the start of the next frame, before
  // anything reads the pointer, whatever order the components run in.
  void queuePress(Vec2 p) { queuedPress_ = p; hasQueuedPress_ = true; }
  void queueRelease(Vec2 p) { queuedRelease_ = p; hasQueuedRelease_ = true; }
  // Synthetic typing: committed at the start of the next frame, as the keyboard's would be.
  void queueText(std::string_view utf8) { queuedText_ += utf8; }
  void applyQueued() {
    typed += queuedText_;
    queuedText_.clear();
    if (hasQueuedPress_) press(queuedPress_);
    else if (hasQueuedRelease_) release(queuedRelease_);
    if (hasQueuedPress_) hasQueuedPress_ = false;
    else hasQueuedRelease_ = false;
  }

 private:
  Vec2 queuedPress_{}, queuedRelease_{};
  std::string queuedText_;
  bool hasQueuedPress_ = false, hasQueuedRelease_ = false;
};

}  // namespace tc
