#pragma once
// The level's tutorial overlay as the board sees it. The tutorial issue gives it its pages;
// until then it is never active, so the board goes on to the hint search.
#include "tc/object.h"

class R_Help : public tc::Component {
 public:
  static tc::Ref<R_Help> instance;
  bool help = false;  // the overlay is on for this level
  int shown = 0;
  int step = 0;                       // the page being shown, from 1
  tc::Ref<tc::GameObject> current;    // that page
  int hidden = 0;

  void awake() override;
  void onDestroy() override;
  void Show() { ++shown; }
  void Hide() { ++hidden; }
};
