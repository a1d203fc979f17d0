#pragma once
// The primary pointer (mouse or first finger), the back key and the keys that move about the
// screens, as the backend saw them this frame. Positions are screen pixels of the game view, origin top-left.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "tc/types.h"

namespace tc {

// Keys that move about the screens without a pointer: arrows (or a pad's D-pad and stick), Tab
// and Shift+Tab, and Return or Space (a pad's A) to press.
enum class NavKey : uint8_t { Up, Down, Left, Right, Next, Previous, Press };

struct Input {
  bool pointerDown = false;  // went down this frame
  bool pointerUp = false;    // went up this frame
  bool pointerHeld = false;  // is down now
  Vec2 pointerPosition{};
  bool backPressed = false;  // Escape on desktops, the back key on phones
  uint8_t navPressed = 0;    // NavKey bits, this frame
  int numberPressed = 0;     // 1 to 9 when a number key went down this frame, else 0

  void pressNav(NavKey k) { navPressed = static_cast<uint8_t>(navPressed | (1u << static_cast<unsigned>(k))); }
  bool nav(NavKey k) const { return (navPressed >> static_cast<unsigned>(k)) & 1u; }

  // Text for the focused text field. `typed` is committed UTF-8 this frame; `composition` is
  // what an input method is still composing (shown, not yet part of the text).
  std::string typed;
  std::string composition;
  int erases = 0;       // backspaces this frame
  bool submit = false;  // Return this frame
  // Set by a focused text field each frame; the backend turns the platform's text entry on.
  bool textWanted = false;
  Rect textArea{};  // where the field is, in screen pixels, so a candidate window sits beside it

  // Called by the backend (or a test, or the driver). A frame shows at most one change of the
  // pointer: a quick tap whose press and release arrive before the same frame is seen as down
  // in that frame and up in the next, so whatever watches the press sees the piece held.
  void press(Vec2 p) { change(true, p); }
  void release(Vec2 p) { change(false, p); }
  void move(Vec2 p) { pointerPosition = p; }
  void endFrame() {
    pointerDown = pointerUp = backPressed = submit = false;
    navPressed = 0;
    numberPressed = 0;
    typed.clear();
    erases = 0;
    if (pending_.empty()) return;
    const Change next = pending_.front();
    pending_.pop_front();
    apply(next);
  }

  // Synthetic input (a bot, a replay): takes effect at the start of the next frame, before
  // anything reads the pointer, whatever order the components run in.
  void queuePress(Vec2 p) {
    queuedPress_ = p;
    hasQueuedPress_ = true;
  }
  void queueRelease(Vec2 p) {
    queuedRelease_ = p;
    hasQueuedRelease_ = true;
  }
  // A synthetic press waits for the next frame.
  bool pressQueued() const { return hasQueuedPress_; }
  // Synthetic typing: committed at the start of the next frame, as the keyboard's would be.
  void queueText(std::string_view utf8) { queuedText_ += utf8; }
  // Synthetic keys, as the keyboard's would be seen next frame.
  void queueNav(NavKey k) { queuedNav_ = static_cast<uint8_t>(queuedNav_ | (1u << static_cast<unsigned>(k))); }
  void queueNumber(int n) { queuedNumber_ = n; }
  void applyQueued() {
    typed += queuedText_;
    queuedText_.clear();
    navPressed = static_cast<uint8_t>(navPressed | queuedNav_);
    queuedNav_ = 0;
    if (queuedNumber_) numberPressed = queuedNumber_;
    queuedNumber_ = 0;
    if (hasQueuedPress_)
      press(queuedPress_);
    else if (hasQueuedRelease_)
      release(queuedRelease_);
    if (hasQueuedPress_)
      hasQueuedPress_ = false;
    else
      hasQueuedRelease_ = false;
  }

 private:
  struct Change {
    bool down;
    Vec2 at;
  };
  // A burst of clicks beyond this within one frame is not replayed for long; the last change
  // still lands, so the pointer ends held or not as it really is.
  static constexpr size_t kMaxPending = 8;

  void change(bool down, Vec2 p) {
    if (!pointerDown && !pointerUp && pending_.empty()) return apply({down, p});
    if (pending_.size() < kMaxPending)
      pending_.push_back({down, p});
    else
      pending_.back() = {down, p};
  }
  void apply(Change c) {
    (c.down ? pointerDown : pointerUp) = true;
    pointerHeld = c.down;
    pointerPosition = c.at;
  }

  std::deque<Change> pending_;
  Vec2 queuedPress_{}, queuedRelease_{};
  std::string queuedText_;
  bool hasQueuedPress_ = false, hasQueuedRelease_ = false;
  uint8_t queuedNav_ = 0;
  int queuedNumber_ = 0;
};

}  // namespace tc
