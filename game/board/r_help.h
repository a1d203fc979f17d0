#pragma once
// The level's tutorial overlay as the board sees it: where the board would start its hint
// search it asks Show() instead while `help` is on, and the booster flows call Hide(). The
// pages themselves live with the interface shell, which overrides these calls; a board built
// without the shell never turns `help` on, so it goes on to the hint search.
#include "tc/object.h"

class R_Help : public tc::Component {
 public:
  static tc::Ref<R_Help> instance;
  bool help = false;                  // the tutorial is on for this level
  bool onMap = false;                 // the overlay of the level map scene
  int step = 0;                       // the last page shown on this level, 0 = none yet
  tc::Ref<tc::GameObject> current;    // that page

  void awake() override;
  void onDestroy() override;
  virtual void Show() {}
  virtual void Hide() {}
  virtual void ShowOnMap() {}
  virtual void SelfDisactive() { help = false; }
};
