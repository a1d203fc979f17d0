#pragma once
// The play scene's screens around the board, laid out for a 9:16 phone screen: the top bar,
// the target panel, room for the booster bar, the settings button and the level's popup
// openers. They follow the board through its events and act on it through its commands.
#include <array>
#include <map>
#include <vector>

#include "board_events.h"
#include "tc/object.h"
#include "tc/signal.h"

class itemGrid;
class PopupOpener;
class R_UITarget;
class R_UITop;

// Listens to the board for the screens: the top bar's moves and score, the flying markers to
// the target panel, the level's notices and popups, and the praise a cascade earns.
class LevelScreens : public tc::Component {
 public:
  tc::Ref<itemGrid> board;
  tc::Ref<R_UITop> UITop;
  tc::Ref<R_UITarget> UITarget;
  // Where the markers of target slots 1..4 land.
  std::array<tc::Ref<tc::GameObject>, 4> targetSlots;
  tc::Ref<PopupOpener> targetPopup, completedPopup, winPopup, losePopup, noMatchesPopup, plus5MovesPopup, amazingPopup,
      excellentPopup, greatPopup;
  // One encouraging popup shows at a time.
  bool showingInspiringPopup = false;
  // The markers in the air, by the board's flight: each goes when its flight lands.
  std::map<int, tc::Ref<tc::GameObject>> markers;

  void Listen(itemGrid& grid);
  // The opener of a notice and the instance name of its popup.
  PopupOpener* NoticeOpener(BoardNotice notice) const;
  static const char* NoticeName(BoardNotice notice);

 private:
  std::vector<tc::Subscription> subscriptions_;
};

// Call once the board object exists (after the level is loaded, before its first frame).
// Uses the object "Canvas" or makes it; registers the popup prefabs if they are missing.
LevelScreens* buildLevelScreens(tc::Engine& engine, itemGrid& grid);

// The empty bar at the bottom of the screen kept for the in-level boosters ("BoosterBar").
inline constexpr const char* kBoosterBarName = "BoosterBar";
// The target panel's line while a booster is armed: "Canvas/UITarget/ArmedHint" (Icon, Line).
inline constexpr const char* kArmedHintName = "ArmedHint";
