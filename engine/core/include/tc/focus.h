#pragma once
// Play without a pointer: the arrow keys and Tab move a focus among the buttons a tap could press
// now (those under an open popup are out of reach, as they are for the mouse), Return or Space
// presses the focused one, and a ring shows where the focus is once a key has been used. A screen
// may take the keys for itself while no button holds the focus (the board's cursor).
#include <functional>
#include <optional>
#include <vector>

#include "tc/input.h"
#include "tc/object.h"
#include "tc/types.h"

namespace tc {

class Button;
class Engine;
struct DrawList;

class KeyFocus {
 public:
  explicit KeyFocus(Engine& e) : engine_(e) {}
  // Handles this frame's keys; the engine calls it right after the pointer's events.
  void process();
  // Adds the rings to the frame's picture, over everything.
  void draw(DrawList& out) const;

  // A screen's own use of the keys while no button is focused: `claims` says it wants them now,
  // `key` gets each one. Cleared with clearScreenKeys (by the screen, as it goes).
  void setScreenKeys(std::function<bool()> claims, std::function<void(NavKey)> key);
  void clearScreenKeys();
  // The screen's own ring (the board's cursor), in screen pixels; none to hide it.
  void setScreenRing(std::optional<Rect> ring) { screenRing_ = ring; }

  Button* focused() const { return focused_.get(); }
  // The keys were the last thing the player used (a press of the pointer ends that).
  bool keyboardActive() const { return active_; }
  // The buttons the focus may go to now, in reading order (top to bottom, left to right).
  std::vector<Button*> candidates() const;
  // The button's rectangle on screen, in pixels (x, y top-left).
  Rect screenRect(const Button& b) const;

 private:
  void move(NavKey key, const std::vector<Button*>& all);
  bool reachable(Button& b) const;
  bool screenClaims() const { return screenClaims_ && screenClaims_(); }

  Engine& engine_;
  Ref<Button> focused_;
  bool active_ = false;
  bool autoFocused_ = false;  // the focus was given, not moved there by a key
  std::function<bool()> screenClaims_;
  std::function<void(NavKey)> screenKey_;
  std::optional<Rect> screenRing_;
};

}  // namespace tc
