/*
 * Feeds hand-built SDL events to the translator and checks what lands in Input and which AppEvent
 * comes back. Pointer, key and pad events leave their mark in Input, whose one-frame flags must be
 * read before endFrame clears them, while window and application events are told by the return
 * value. The translator remembers the pressed pointer and the stick's position between events, so
 * tests of a gesture keep one translator throughout and the key table takes a new one per case.
 * The last test calls the background filter directly, with a PauseGate as its user data.
 */
#include "tc/sdl/event_translator.h"

#include <gtest/gtest.h>

#include <vector>

namespace tc {
namespace {

// Synthetic SDL events, built by hand: translation needs no window and no SDL_Init.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  // Zeroed first, so a field the test doesn't set has a known value. The default `which` of 0
  // differs from SDL_TOUCH_MOUSEID and so stands for a real mouse.
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// Finger positions are fractions of the window, not pixels: 0.5 in a window 1000 wide is x 500.
// The default touch id of 1 differs from SDL_MOUSE_TOUCHID, so the event counts as a real finger
// unless a test says otherwise.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event key(SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event window(Uint8 ev) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = ev;
  return e;
}
SDL_Event plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Counts presses and releases frame by frame, as the engine's pointer would see them.
struct PointerLog {
  // Kept for the whole log, because a release or a second finger can only be judged by what was
  // pressed in earlier frames.
  EventTranslator tr;
  Input input;
  Letterbox view = Letterbox::fit(1000, 800, 1000, 800);  // view 450 x 800 at x 275
  int presses = 0, releases = 0;
  void feed(std::initializer_list<SDL_Event> frame) {
    for (const SDL_Event& e : frame) tr.translate(e, input, view);
    // The flags are added up before endFrame clears them. The other way round every count would
    // stay 0, and without endFrame one press would be counted again in each later frame.
    presses += input.pointerDown;
    releases += input.pointerUp;
    input.endFrame();
  }
};

TEST(EventTranslator, ATouchTapCountsOnceThoughSdlAlsoSendsItAsAMouseClick) {
  PointerLog log;
  // What SDL delivers for one tap on a touch screen: the finger and its synthetic mouse copy.
  log.feed({finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONDOWN, 500, 400, SDL_TOUCH_MOUSEID)});
  EXPECT_TRUE(log.input.pointerHeld);
  // 0.5 * 1000 is 500 in the window, less the bar of 275 gives 225 in the view.
  EXPECT_FLOAT_EQ(log.input.pointerPosition.x, 225);
  EXPECT_FLOAT_EQ(log.input.pointerPosition.y, 400);
  log.feed({finger(SDL_FINGERMOTION, 7, 0.55f, 0.5f), mouseMotion(560, 400, SDL_TOUCH_MOUSEID)});
  // The finger gives 550 - 275 = 275. The mouse copy is put at 560 on purpose: had it been
  // followed, x would be 285.
  EXPECT_FLOAT_EQ(log.input.pointerPosition.x, 275);
  log.feed({finger(SDL_FINGERUP, 7, 0.55f, 0.5f), mouseButton(SDL_MOUSEBUTTONUP, 550, 400, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(log.presses, 1);
  EXPECT_EQ(log.releases, 1);
  EXPECT_FALSE(log.input.pointerHeld);

  // SDL may also deliver the whole finger tap first and its mouse copy after it.
  log.feed({finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f), finger(SDL_FINGERUP, 8, 0.5f, 0.5f)});
  // By now no finger is down, so the copy can't be told by a touch in progress, only by its
  // SDL_TOUCH_MOUSEID.
  log.feed({mouseButton(SDL_MOUSEBUTTONDOWN, 500, 400, SDL_TOUCH_MOUSEID),
            mouseButton(SDL_MOUSEBUTTONUP, 500, 400, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(log.presses, 2);
  EXPECT_EQ(log.releases, 2);

  // The reverse copy (a finger faked from the mouse) is dropped as well.
  log.feed({mouseButton(SDL_MOUSEBUTTONDOWN, 500, 400), finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
  log.feed({mouseButton(SDL_MOUSEBUTTONUP, 500, 400), finger(SDL_FINGERUP, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
  // The copy comes alone here, with no mouse button held, and must still add nothing: the one real
  // click above takes both counts from 2 to 3.
  log.feed({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
            finger(SDL_FINGERUP, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
  EXPECT_EQ(log.presses, 3);
  EXPECT_EQ(log.releases, 3);
}

TEST(EventTranslator, OnlyThePrimaryPointerCounts) {
  PointerLog log;
  log.feed({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
  // A second finger, and a mouse click while the finger is down, are not new taps.
  log.feed({finger(SDL_FINGERDOWN, 2, 0.45f, 0.2f), mouseButton(SDL_MOUSEBUTTONDOWN, 480, 300)});
  log.feed({finger(SDL_FINGERMOTION, 2, 0.4f, 0.2f)});
  EXPECT_FLOAT_EQ(log.input.pointerPosition.x, 225);  // the second finger does not move it
  log.feed({finger(SDL_FINGERUP, 2, 0.4f, 0.2f), mouseButton(SDL_MOUSEBUTTONUP, 480, 300)});
  // Neither the second finger's release nor the mouse's may end a press that the first finger
  // began.
  EXPECT_TRUE(log.input.pointerHeld);
  log.feed({finger(SDL_FINGERUP, 1, 0.5f, 0.5f)});
  EXPECT_EQ(log.presses, 1);
  EXPECT_EQ(log.releases, 1);

  // Right button: not the pointer.
  log.feed({mouseButton(SDL_MOUSEBUTTONDOWN, 500, 400, 0, SDL_BUTTON_RIGHT)});
  EXPECT_EQ(log.presses, 1);
}

TEST(EventTranslator, APressOnTheBarsIsNoTapButAReleaseOutsideStillEndsThePress) {
  PointerLog log;
  log.feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 400)});  // left bar
  log.feed({finger(SDL_FINGERDOWN, 3, 0.95f, 0.5f)});      // right bar
  // A release whose press was refused must not be reported either, or the game would see a release
  // with no press before it.
  log.feed({mouseButton(SDL_MOUSEBUTTONUP, 100, 400), finger(SDL_FINGERUP, 3, 0.95f, 0.5f)});
  EXPECT_EQ(log.presses, 0);
  EXPECT_EQ(log.releases, 0);

  // x 300 is 25 in the view, so this press counts and the drag that follows belongs to it.
  log.feed({mouseButton(SDL_MOUSEBUTTONDOWN, 300, 400)});
  log.feed({mouseMotion(100, 400)});
  log.feed({mouseButton(SDL_MOUSEBUTTONUP, 100, 400)});  // dragged off the view
  EXPECT_EQ(log.presses, 1);
  EXPECT_EQ(log.releases, 1);
  EXPECT_FALSE(log.input.pointerHeld);
  // 100 - 275 = -175: the position is not clamped to the view, so code that reads it during a drag
  // must expect values outside.
  EXPECT_FLOAT_EQ(log.input.pointerPosition.x, -175);
}

TEST(EventTranslator, BackKeyAndApplicationEvents) {
  EventTranslator tr;
  Input in;
  Letterbox view = Letterbox::fit(450, 800, 450, 800);
  struct KeyCase {
    SDL_Event e;
    bool back;
  };
  for (const KeyCase& k : {KeyCase{key(SDLK_ESCAPE), true}, KeyCase{key(SDLK_AC_BACK), true},
                           KeyCase{key(SDLK_ESCAPE, true), false}, KeyCase{key(SDLK_SPACE), false}}) {
    // Clears backPressed from the case before. The two cases that expect false come after two that
    // set it and would fail without this.
    in.endFrame();
    // Keys never come back as an AppEvent here; back is reported through Input alone.
    EXPECT_EQ(tr.translate(k.e, in, view), AppEvent::None);
    EXPECT_EQ(in.backPressed, k.back) << k.e.key.keysym.sym;
  }
  struct AppCase {
    SDL_Event e;
    AppEvent want;
  };
  const AppCase apps[] = {
      {plain(SDL_QUIT), AppEvent::Quit},
      {plain(SDL_APP_TERMINATING), AppEvent::Quit},
      {window(SDL_WINDOWEVENT_CLOSE), AppEvent::Quit},
      {window(SDL_WINDOWEVENT_FOCUS_LOST), AppEvent::Pause},
      {window(SDL_WINDOWEVENT_FOCUS_GAINED), AppEvent::Resume},
      {plain(SDL_APP_WILLENTERBACKGROUND), AppEvent::Pause},
      {plain(SDL_APP_DIDENTERFOREGROUND), AppEvent::Resume},
      {window(SDL_WINDOWEVENT_SIZE_CHANGED), AppEvent::Resized},
      {window(SDL_WINDOWEVENT_MOVED), AppEvent::None},
  };
  for (const AppCase& a : apps)
    EXPECT_EQ(tr.translate(a.e, in, view), a.want) << a.e.type << "/" << int(a.e.window.event);
}

TEST(EventTranslator, KeysAndAPadMoveAboutTheScreensButAFieldKeepsItsKeys) {
  struct Case {
    const char* what;
    SDL_Event event;
    bool typing;
    uint8_t nav;
    int number;
    bool back;
  };
  // navPressed is a mask with one bit per NavKey, so comparing it whole also shows that no other
  // direction was set.
  auto bit = [](NavKey k) { return static_cast<uint8_t>(1u << static_cast<unsigned>(k)); };
  SDL_Event shiftTab = key(SDLK_TAB);
  shiftTab.key.keysym.mod = KMOD_LSHIFT;
  auto pad = [](Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    return e;
  };
  // Held keys differ by purpose: an arrow's repeats keep moving, but a repeated Return gives
  // nothing, so holding it can't press button after button.
  const Case cases[] = {
      {"an arrow", key(SDLK_LEFT), false, bit(NavKey::Left), 0, false},
      {"a held arrow repeats", key(SDLK_DOWN, true), false, bit(NavKey::Down), 0, false},
      {"Tab", key(SDLK_TAB), false, bit(NavKey::Next), 0, false},
      {"Shift+Tab", shiftTab, false, bit(NavKey::Previous), 0, false},
      {"Return", key(SDLK_RETURN), false, bit(NavKey::Press), 0, false},
      {"Space", key(SDLK_SPACE), false, bit(NavKey::Press), 0, false},
      {"a held Return presses once", key(SDLK_RETURN, true), false, 0, 0, false},
      {"a number key", key(SDLK_3), false, 0, 3, false},
      {"Backspace is back", key(SDLK_BACKSPACE), false, 0, 0, true},
      {"Backspace in a field erases", key(SDLK_BACKSPACE), true, 0, 0, false},
      {"Space in a field is text", key(SDLK_SPACE), true, 0, 0, false},
      {"the pad's D-pad", pad(SDL_CONTROLLER_BUTTON_DPAD_UP), false, bit(NavKey::Up), 0, false},
      {"the pad's A", pad(SDL_CONTROLLER_BUTTON_A), false, bit(NavKey::Press), 0, false},
      {"the pad's B", pad(SDL_CONTROLLER_BUTTON_B), false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventTranslator tr;
    Input in;
    // Set before translating, since the same key means different things by it: Backspace is back
    // without a field and neither back nor navigation with one.
    in.textWanted = c.typing;
    tr.translate(c.event, in, Letterbox::fit(450, 800, 450, 800));
    EXPECT_EQ(in.navPressed, c.nav);
    EXPECT_EQ(in.numberPressed, c.number);
    EXPECT_EQ(in.backPressed, c.back);
  }

  // The stick steps once per push past the middle of its travel, not once per event.
  EventTranslator tr;
  Input in;
  // Sends one axis event as a frame of its own. The result is read before endFrame, and the
  // translator is shared by all calls because a step depends on where the stick was before.
  auto stick = [&](Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = value;
    tr.translate(e, in, Letterbox::fit(450, 800, 450, 800));
    const bool right = in.nav(NavKey::Right);
    in.endFrame();
    return right;
  };
  // The axis runs to 32767. 30000 steps once and 32000 adds nothing, as the stick never came back.
  // 12000 and 2000 give no step either, but after 2000 the stick is ready again, so 25000 steps.
  EXPECT_TRUE(stick(30000));
  EXPECT_FALSE(stick(32000)) << "still held over";
  EXPECT_FALSE(stick(12000)) << "not yet back toward the centre";
  EXPECT_FALSE(stick(2000));
  EXPECT_TRUE(stick(25000)) << "pushed again";
}

TEST(EventTranslator, BackgroundFilterPausesAtOnceAndOncePerChange) {
  std::vector<bool> calls;
  PauseGate gate([&](bool p) { calls.push_back(p); });
  SDL_Event bg = plain(SDL_APP_WILLENTERBACKGROUND), fg = plain(SDL_APP_DIDENTERFOREGROUND);
  SDL_Event other = mouseMotion(1, 1);

  // SDL drops an event when its filter returns 0 and keeps it on 1. The callback has already run
  // when the filter returns, so the pause doesn't wait for the queue to be read.
  EXPECT_EQ(backgroundEventFilter(&gate, &bg), 0);  // handled here, dropped from the queue
  EXPECT_EQ(calls, std::vector<bool>{true});
  gate.set(true);  // focus lost arriving after it: no second pause
  EXPECT_EQ(calls.size(), 1u);
  // Events that aren't about background or foreground pass through and leave the gate as it is.
  EXPECT_EQ(backgroundEventFilter(&gate, &other), 1);
  EXPECT_EQ(backgroundEventFilter(&gate, &fg), 0);
  // The foreground event has already opened the gate, so this call changes nothing and the log
  // stays at one pause and one resume.
  gate.set(false);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  EXPECT_FALSE(gate.paused());
}

}  // namespace
}  // namespace tc
