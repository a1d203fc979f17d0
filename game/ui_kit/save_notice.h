#pragma once
// A short banner over whatever screen is showing when a save fails (a full disk): the player
// learns that progress is not on disk while the game keeps it in memory and tries again. It is
// shown once for a run of failures; after a save that succeeds, a new failure shows it again.
// The same banner tells other news about the player's state (a sign-out the player did not ask
// for), and stays for as long as the run when another copy of the game uses the data folder.
#include <cstdint>
#include <string>

#include "tc/object.h"
#include "tc/ui.h"

namespace tc {
class Engine;
}

class SaveNotice : public tc::Component {
 public:
  static constexpr const char* kText = "Progress could not be saved \u2014 check free disk space";
  static constexpr const char* kReadOnlyText =
      "The game is already open in another window. Nothing you do here is saved: close this one and play there.";
  static constexpr const char* kObjectName = "SaveNoticeCanvas";
  static constexpr float kShownSeconds = 4;
  static constexpr float kFadeSeconds = 0.3f;  // fading away at the end
  // Above the scene fades, so a failure during one is seen too.
  static constexpr int kCanvasSortingOrder = 32000;

  // Puts the notice's canvas, kept across scenes, into the engine unless it is there.
  static SaveNotice& ensure(tc::Engine& engine);
  // Shows `text` in the banner for a while, over whatever screen shows.
  static void tell(tc::Engine& engine, const std::string& text);

  void awake() override;
  void update() override;
  bool showing() const;

 private:
  void show(bool on, const std::string& text = kText);
  uint64_t failuresSeen_ = 0;
  uint64_t successesSeen_ = 0;
  bool toldThisRun_ = false;
  float shownFor_ = -1;  // seconds since the banner came up; negative while hidden
  tc::Ref<tc::GameObject> banner_;
  tc::Ref<tc::Text> text_;
  bool readOnly_ = false;
};
