#pragma once
// The question before leaving a level from the pause popup: the life spent to start it is not
// given back, so the player is told so, with the heart, and may stay.
#include "tc/object.h"
#include "tc/ui.h"

class R_UISettingsPopup;

class R_UILeavePopup : public tc::Component {
 public:
  tc::Ref<R_UISettingsPopup> pause;
  tc::Ref<tc::Text> title;
  tc::Ref<tc::Text> leaveText;
  // Leaving to replay the level rather than for the map.
  bool replay = false;

  // Says which way out it asks about.
  void Ask(R_UISettingsPopup& from, bool toReplay);
  void LeaveButtonClick();
  // "Stay", the close button and the back key: the pause popup stays, the level and the life too.
  void StayButtonClick();
};
