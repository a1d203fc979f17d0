/*
 * Turns SDL events into changes on the engine's Input, and into an AppEvent where the caller
 * itself must act. translate is the way in: it passes keys and controller events on to keyToNav,
 * padButton and padAxis, and converts mouse and finger positions to view coordinates through the
 * Letterbox. Which press is being followed is remembered between calls in mouseDown_ and finger_,
 * so a release or drag counts only for a press that was accepted. syncTextInput then matches SDL's
 * text input to what Input asks for, while PauseGate and backgroundEventFilter carry pausing past
 * the event queue.
 */
#include "tc/sdl/event_translator.h"

#include <cstdlib>

namespace tc {

void EventTranslator::keyToNav(const SDL_KeyboardEvent& key, Input& input) {
  const SDL_Keycode k = key.keysym.sym;
  switch (k) {
    case SDLK_UP:
      input.pressNav(NavKey::Up);
      return;
    case SDLK_DOWN:
      input.pressNav(NavKey::Down);
      return;
    case SDLK_LEFT:
      input.pressNav(NavKey::Left);
      return;
    case SDLK_RIGHT:
      input.pressNav(NavKey::Right);
      return;
    case SDLK_TAB:
      input.pressNav((key.keysym.mod & KMOD_SHIFT) ? NavKey::Previous : NavKey::Next);
      return;
    default:
      break;
  }
  // Tab has returned above as well, so it repeats like the arrows; everything below acts once for
  // each physical press.
  if (key.repeat) return;
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) input.pressNav(NavKey::Press);
  if (k == SDLK_BACKSPACE) input.backPressed = true;
  if (k >= SDLK_1 && k <= SDLK_9) input.numberPressed = static_cast<int>(k - SDLK_0);
  // SDL numbers the keypad 1 to 9 and then 0, so the count starts from KP_1: KP_7 is 6 past it,
  // plus one gives 7.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) input.numberPressed = static_cast<int>(k - SDLK_KP_1) + 1;
}

void EventTranslator::padButton(uint8_t button, Input& input) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      input.pressNav(NavKey::Up);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      input.pressNav(NavKey::Down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      input.pressNav(NavKey::Left);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      input.pressNav(NavKey::Right);
      break;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
      input.pressNav(NavKey::Press);
      break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
      input.backPressed = true;
      break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      input.pressNav(NavKey::Next);
      break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      input.pressNav(NavKey::Previous);
      break;
    default:
      break;
  }
}

// The held direction (-1, 0 or 1) is kept for each axis, not for each controller. Readings of
// 17000, 12000, 17000 make one step, as 12000 does not let go; 17000, 7000, 17000 make two. A jump
// straight from 17000 to -17000 makes no second step until a reading under 8000 has been seen.
void EventTranslator::padAxis(uint8_t axis, int16_t value, Input& input) {
  // The stick moves one step each time it is pushed past the middle of its travel, and must come
  // back toward the centre before it moves again.
  constexpr int kPush = 16000, kRest = 8000;
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
  int& held = x ? stickX_ : stickY_;
  if (held != 0 && std::abs(value) < kRest) held = 0;
  if (held == 0 && std::abs(value) > kPush) {
    held = value > 0 ? 1 : -1;
    // SDL's vertical axis grows downward, so a positive value means Down.
    input.pressNav(x ? (held > 0 ? NavKey::Right : NavKey::Left) : (held > 0 ? NavKey::Down : NavKey::Up));
  }
}

AppEvent EventTranslator::translate(const SDL_Event& e, Input& input, const Letterbox& view) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return AppEvent::Quit;
    case SDL_APP_WILLENTERBACKGROUND:
      return AppEvent::Pause;
    case SDL_APP_DIDENTERFOREGROUND:
      return AppEvent::Resume;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return AppEvent::Pause;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          return AppEvent::Resume;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return AppEvent::Resized;
        case SDL_WINDOWEVENT_CLOSE:
          return AppEvent::Quit;
        default:
          return AppEvent::None;
      }
    case SDL_KEYDOWN: {
      const SDL_Keycode k = e.key.keysym.sym;
      // Set here and not in keyToNav, so that Escape also works while a text field has the keys.
      if (!e.key.repeat && (k == SDLK_ESCAPE || k == SDLK_AC_BACK)) input.backPressed = true;
      // While an input method composes, these keys edit the composition, not the field.
      if (input.textWanted && input.composition.empty()) {
        // Counted, repeats included, since several may arrive before Input is read; submit is a
        // single flag and ignores repeats.
        if (k == SDLK_BACKSPACE) ++input.erases;
        if (!e.key.repeat && (k == SDLK_RETURN || k == SDLK_KP_ENTER)) input.submit = true;
      }
      // A text field keeps its keys; elsewhere they move about the screens. Arrows repeat when
      // held, presses do not.
      if (!input.textWanted) keyToNav(e.key, input);
      return AppEvent::None;
    }

    case SDL_CONTROLLERDEVICEADDED:
      // SDL reports buttons and axes only for controllers that have been opened.
      if (SDL_IsGameController(e.cdevice.which)) SDL_GameControllerOpen(e.cdevice.which);
      return AppEvent::None;
    case SDL_CONTROLLERBUTTONDOWN:
      padButton(e.cbutton.button, input);
      return AppEvent::None;
    case SDL_CONTROLLERAXISMOTION:
      padAxis(e.caxis.axis, e.caxis.value, input);
      return AppEvent::None;
    case SDL_TEXTINPUT:
      // Appended, because one frame may bring several text events; the committed text replaces
      // whatever was being composed.
      input.typed += e.text.text;
      input.composition.clear();
      return AppEvent::None;
    case SDL_TEXTEDITING:
      input.composition = e.edit.text;
      return AppEvent::None;

    case SDL_MOUSEBUTTONDOWN: {
      // SDL also makes mouse events out of touches. They are dropped here, or one tap would press
      // twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return AppEvent::None;
      if (pointerCaptured()) return AppEvent::None;
      Vec2 p = view.toView({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      if (!view.containsView(p)) return AppEvent::None;  // a click on the bars is no tap
      mouseDown_ = true;
      input.press(p);
      return AppEvent::None;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        return AppEvent::None;
      mouseDown_ = false;
      // A release outside the view is still passed on, so an accepted press gets its end; the
      // position may then lie beyond the view's edges.
      input.release(view.toView({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      return AppEvent::None;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) return AppEvent::None;
      input.move(view.toView({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
      return AppEvent::None;

    case SDL_FINGERDOWN: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || pointerCaptured()) return AppEvent::None;
      Vec2 p = view.fingerToView(e.tfinger.x, e.tfinger.y);
      if (!view.containsView(p)) return AppEvent::None;
      // Later motion and release must carry this id, so a second finger can not move or end the
      // press.
      finger_ = e.tfinger.fingerId;
      input.press(p);
      return AppEvent::None;
    }
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && finger_ == e.tfinger.fingerId)
        input.move(view.fingerToView(e.tfinger.x, e.tfinger.y));
      return AppEvent::None;
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || finger_ != e.tfinger.fingerId) return AppEvent::None;
      finger_.reset();
      input.release(view.fingerToView(e.tfinger.x, e.tfinger.y));
      return AppEvent::None;
    default:
      return AppEvent::None;
  }
}

void syncTextInput(Input& input, bool& active, const Letterbox& view) {
  if (input.textWanted) {
    // The candidate window goes beside the field, in window coordinates.
    const Rect& t = input.textArea;
    float px = view.pixelsPerPointX > 0 ? view.pixelsPerPointX : 1,
          py = view.pixelsPerPointY > 0 ? view.pixelsPerPointY : 1;
    // The reverse of Letterbox::toView: with view.x 100 and two pixels to a point, a field at 300
    // lands at (300 + 100) / 2 = 200.
    SDL_Rect r{static_cast<int>((t.x + static_cast<float>(view.x)) / px),
               static_cast<int>((t.y + static_cast<float>(view.y)) / py), static_cast<int>(t.w / px),
               static_cast<int>(t.h / py)};
    SDL_SetTextInputRect(&r);
    // Started only on the change from inactive, whereas the rectangle above is set on each call
    // because the field may move.
    if (!active) SDL_StartTextInput();
    active = true;
  } else if (active) {
    SDL_StopTextInput();
    input.composition.clear();
    active = false;
  }
  input.textWanted = false;
}

void PauseGate::set(bool paused) {
  // exchange stores the new state and hands back the old in one step, so repeated requests, such
  // as focus lost followed by entering the background, call apply_ once.
  if (paused_.exchange(paused) != paused && apply_) apply_(paused);
}

// SDL calls this as an event is added, before it is polled, so pausing does not wait for the game
// loop. Returning 0 drops the event and 1 keeps it; the two handled here therefore never reach
// translate while a gate is installed.
int backgroundEventFilter(void* pauseGate, SDL_Event* e) {
  auto* gate = static_cast<PauseGate*>(pauseGate);
  if (!gate || !e) return 1;
  if (e->type == SDL_APP_WILLENTERBACKGROUND) {
    gate->set(true);
    return 0;
  }
  if (e->type == SDL_APP_DIDENTERFOREGROUND) {
    gate->set(false);
    return 0;
  }
  return 1;
}

}  // namespace tc
