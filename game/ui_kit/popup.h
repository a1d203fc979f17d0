#pragma once
// Popup windows: an opener makes a popup from its resource under the object "Canvas", and the
// popup puts a dimming layer just below itself, grows in, and shrinks away when closed.
//
// An open popup is found by its instance name, the resource name followed by "(Clone)":
//   closePopup(engine, "Target(Clone)");
#include <string>
#include <vector>

#include "tc/object.h"
#include "tc/types.h"

namespace tc {
class Engine;
}

class Popup : public tc::Component {
 public:
  tc::Color backgroundColor{10 / 255.f, 10 / 255.f, 10 / 255.f, 0.6f};
  tc::Ref<tc::GameObject> m_background;

  // Lengths of the built-in animations, in seconds of scaled time.
  static constexpr float kOpenTime = 0.3f;
  static constexpr float kCloseTime = 0.25f;
  static constexpr float kBackgroundFadeIn = 0.4f;
  static constexpr float kBackgroundFadeOut = 0.2f;
  static constexpr float kRemoveDelay = 0.5f;

  // The animation state: "Opening" while growing in, "Open" once shown, "Close" while leaving.
  // Its buttons take presses only while it is "Open".
  const std::string& animationState() const { return state_; }
  bool closing() const { return state_ == "Close"; }

  // Adds the dimming layer (the same as AddBackground).
  void Open();
  void AddBackground();
  // Plays the close animation when open, fades the dimming layer and removes both 0.5 s later.
  void Close();

  ~Popup() override;
  void awake() override;
  void start() override;
  void onDestroy() override;

  // Every popup made and not yet freed, in the order they were made: the lookups below read
  // this instead of searching every component of the scene each frame.
  static const std::vector<Popup*>& all();

 private:
  std::string state_ = "Opening";
  bool opened_ = false;  // the open animation ran (or was skipped)
};

class PopupOpener : public tc::Component {
 public:
  std::string popupPrefab;           // the popup's resource path
  tc::Ref<tc::GameObject> m_canvas;  // found by the name "Canvas"

  void start() override;
  // Makes the popup and puts it on screen; returns it (null when the resource is unknown).
  tc::GameObject* OpenPopup();
  // Instance name of the popups this opener makes: "<resource name>(Clone)".
  std::string instanceName() const;
};

// The open popup with this instance name ("LosePopup(Clone)"), ignoring ones already closing.
Popup* findOpenPopup(tc::Engine& engine, const std::string& instanceName);
// Closes that popup if it is open; true when one was found.
bool closePopup(tc::Engine& engine, const std::string& instanceName);
// A live popup is growing in or shrinking away.
bool anyPopupAnimating(tc::Engine& engine);
// A popup that takes presses (it has a button) is growing in or shrinking away: it lies over
// what is under it, so a press then is its own and reaches nothing below. A popup that only
// shows something ("Great!") lets presses through.
bool touchablePopupAnimating(tc::Engine& engine);
// The open popup drawn on top of the others on the canvas, or null.
Popup* topOpenPopup(tc::Engine& engine);
// A screen drawn over the popups (a tutorial page, the review prompt) takes the back key before
// them, while it is on show. Its class derives from this as well as from its component.
class BackKeyOverlay {
 public:
  BackKeyOverlay();
  virtual ~BackKeyOverlay();
  BackKeyOverlay(const BackKeyOverlay&) = delete;
  BackKeyOverlay& operator=(const BackKeyOverlay&) = delete;
  // Takes the back key when something of it is on show in `engine`, the way its own button
  // would put it away; true when it did.
  virtual bool TakeBack(tc::Engine& engine) = 0;
};
// Offers the back key to the overlays, the one made last first; true when one took it.
bool backToOverlay(tc::Engine& engine);
// The back key on the popups: an overlay over them first (backToOverlay), then the top-most
// open popup, which presses its close button ("CloseButton" or "Close"), just as a tap on it
// would. A popup without one (a win, a loss) takes the key and stays open. True when an overlay
// or a popup took the key.
bool backToTopPopup(tc::Engine& engine);
// Adds an opener for `popupPrefab` to `holder`.
PopupOpener* addPopupOpener(tc::GameObject& holder, const std::string& popupPrefab);
