#pragma once
// Turns SDL events into the engine's primary pointer, back key and application events.
//
// One tap arrives twice from SDL: as a finger and as a mouse event marked SDL_TOUCH_MOUSEID
// (and a mouse click may come back as a finger marked SDL_MOUSE_TOUCHID). We take real mouse
// events and real fingers and drop both synthetic copies, so a tap counts once.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <optional>

#include "tc/input.h"
#include "tc/sdl/letterbox.h"

namespace tc {

enum class AppEvent { None, Quit, Pause, Resume, Resized };

class EventTranslator {
 public:
  // Feeds one event into input; returns what the application must do about it.
  AppEvent translate(const SDL_Event& e, Input& input, const Letterbox& view);
  bool pointerCaptured() const { return mouseDown_ || finger_.has_value(); }

 private:
  // Keys and a game controller's buttons and left stick, as the keys that move about the screens.
  static void keyToNav(const SDL_KeyboardEvent& key, Input& input);
  static void padButton(uint8_t button, Input& input);
  void padAxis(uint8_t axis, int16_t value, Input& input);

  bool mouseDown_ = false;
  std::optional<SDL_FingerID> finger_;
  int stickX_ = 0, stickY_ = 0;  // which way the stick is held past the middle, 0 at rest
};

// Turns the platform's text entry (and its input-method window) on while a text field wants
// it, off otherwise; call once a frame after the game's update.
void syncTextInput(Input& input, bool& active, const Letterbox& view);

// Delivers pause and resume once per change, from whichever thread reports it.
class PauseGate {
 public:
  explicit PauseGate(std::function<void(bool)> apply) : apply_(std::move(apply)) {}
  void set(bool paused);
  bool paused() const { return paused_.load(); }

 private:
  std::function<void(bool)> apply_;
  std::atomic<bool> paused_{false};
};

// SDL event filter (userdata: a PauseGate). Phones may stop the process soon after
// SDL_APP_WILLENTERBACKGROUND, so the pause happens here, at once, not in the next frame.
// Returns 0 for the background events it handled (they leave the queue), 1 for the rest.
int backgroundEventFilter(void* pauseGate, SDL_Event* e);

}  // namespace tc
