#pragma once
// The level's tutorial overlay as the board's screens see it: where the board would start its
// hint search it raises its tutorial turn and Show() is called while `help` is on, and the
// booster flows call Hide(). The pages themselves live with the interface shell, which
// overrides these calls; without the shell `help` stays off, so the board goes on to the hint
// search.
#include <vector>

#include "board_types.h"
#include "tc/object.h"
#include "tc/signal.h"

class itemGrid;

// The in-level boosters the tutorial brings in, one level each. The booster bar asks it which
// level's page a press belongs to and the pages take their words from it, so a page can only
// speak of the booster its level arms.
struct TutorialBooster {
  BOOSTER_TYPE kind;
  int level;          // the level whose second page teaches it
  const char* words;  // the page's text, lines broken to fit the card
  const char* icon;   // the booster's picture
};

namespace tutorial_boosters {
const std::vector<TutorialBooster>& all();
const TutorialBooster* ofKind(BOOSTER_TYPE kind);
const TutorialBooster* ofLevel(int level);
}  // namespace tutorial_boosters

class R_Help : public tc::Component {
 public:
  static tc::Ref<R_Help> instance;
  bool help = false;   // the overlay is on for this level
  bool onMap = false;  // the overlay of the level map scene
  int shown = 0;
  int step = 0;                     // the page being shown, from 1, 0 = none yet
  tc::Ref<tc::GameObject> current;  // that page
  int hidden = 0;

  void awake() override;
  void onDestroy() override;
  virtual void Show() { ++shown; }
  virtual void Hide() { ++hidden; }
  virtual void ShowOnMap() {}
  virtual void SelfDisactive() { SetHelp(false); }
  // The booster bar's button of the booster that `level` introduces was pressed on that level:
  // the page asking for it goes, and the one on how to aim it is next.
  virtual void BoosterPressed(int level);

  // Follows the board: its turns show the next page while `help` is on, and the booster that
  // a page asked for hides the page once it fires.
  void Listen(itemGrid& grid);
  void SetHelp(bool on);

 private:
  void onBoosterFired(BOOSTER_TYPE kind);
  tc::Ref<itemGrid> board_;
  tc::Subscription turn_, booster_;
};
