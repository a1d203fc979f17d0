#pragma once
// The level's tutorial overlay. The tutorial issue gives it its pages; until then it is never
// active, so the board goes on to the hint search.
#include "board_types.h"
#include "tc/object.h"
#include "tc/signal.h"

class itemGrid;

class R_Help : public tc::Component {
 public:
  static tc::Ref<R_Help> instance;
  bool help = false;  // the overlay is on for this level
  int shown = 0;
  int step = 0;                     // the page being shown, from 1
  tc::Ref<tc::GameObject> current;  // that page
  int hidden = 0;

  void awake() override;
  void onDestroy() override;
  void Show() { ++shown; }
  void Hide() { ++hidden; }

  // Follows the board: its turns show the next page while `help` is on, and the booster that
  // a page asked for hides the page once it fires.
  void Listen(itemGrid& grid);
  void SetHelp(bool on);

 private:
  void onBoosterFired(BOOSTER_TYPE kind);
  tc::Ref<itemGrid> board_;
  tc::Subscription turn_, booster_;
};
