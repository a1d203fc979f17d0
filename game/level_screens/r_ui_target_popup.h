#pragma once
// The content of the target popup shown when a level opens: the level's number, its moves and
// the same four targets as the panel.
#include "tc/object.h"
#include "tc/ui.h"

class R_UITargetPopup : public tc::Component {
 public:
  tc::Ref<tc::Text> levelText;
  tc::Ref<tc::Text> movesText;
  tc::Ref<tc::Image> icons[4];
  tc::Ref<tc::Text> amounts[4];

  void start() override;
};
