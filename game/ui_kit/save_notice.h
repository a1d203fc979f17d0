#pragma once
// A short banner over whatever screen is showing when a save fails (a full disk): the player
// learns that progress is not on disk while the game keeps it in memory and tries again. It is
// shown once for a run of failures; after a save that succeeds, a new failure shows it again.
#include <cstdint>

#include "tc/object.h"

namespace tc {
class Engine;
}

class SaveNotice : public tc::Component {
 public:
  static constexpr const char* kText = "Progress could not be saved \u2014 check free disk space";
  static constexpr const char* kObjectName = "SaveNoticeCanvas";
  static constexpr float kShownSeconds = 4;
  static constexpr float kFadeSeconds = 0.3f;  // fading away at the end
  // Above the scene fades, so a failure during one is seen too.
  static constexpr int kCanvasSortingOrder = 32000;

  // Puts the notice's canvas, kept across scenes, into the engine unless it is there.
  static void ensure(tc::Engine& engine);

  void awake() override;
  void update() override;
  bool showing() const;

 private:
  void show(bool on);
  uint64_t failuresSeen_ = 0;
  uint64_t successesSeen_ = 0;
  bool toldThisRun_ = false;
  float shownFor_ = -1;  // seconds since the banner came up; negative while hidden
  tc::Ref<tc::GameObject> banner_;
};
