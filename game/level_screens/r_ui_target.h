#pragma once
// The level's target panel: up to four slots, each with an icon, the amount still to collect
// and a tick once the slot is done. The amounts are display copies that go down as the flying
// markers land.
#include <string>

#include "board_types.h"
#include "tc/object.h"
#include "tc/ui.h"

class R_UITarget : public tc::Component {
 public:
  tc::Ref<tc::Image> target1;
  tc::Ref<tc::Text> target1Amount;
  tc::Ref<tc::Image> target1Tick;
  tc::Ref<tc::Image> target2;
  tc::Ref<tc::Text> target2Amount;
  tc::Ref<tc::Image> target2Tick;
  tc::Ref<tc::Image> target3;
  tc::Ref<tc::Text> target3Amount;
  tc::Ref<tc::Image> target3Tick;
  tc::Ref<tc::Image> target4;
  tc::Ref<tc::Text> target4Amount;
  tc::Ref<tc::Image> target4Tick;

  // Distance between shown slots when they are spread on start; 0 leaves them where they are.
  float slotSpacing = 0;

  void start() override;
  // Slot 1..4; other numbers do nothing.
  void UpdateTargetAmount(int target);

  // The icon resource of a target kind and colour (empty: no icon) and the icon's scale
  // (0: left as it is).
  static std::string IconPath(TARGET_TYPE type, int color);
  static float IconScale(TARGET_TYPE type);
  // Lays out one slot for a target; used by the panel and by the target popup.
  // Spreads the shown slots evenly around the middle of their row, `spacing` apart.
  static void CenterSlots(tc::GameObject* const* slots, int count, float spacing);
  static void ShowSlot(tc::Engine& engine, tc::Image* icon, tc::Text* amount, tc::Image* tick, TARGET_TYPE type,
                       int count, int color);
  // The loaded level's four targets, with their whole amounts, into four slots' icons and
  // amounts (the target popup, the level's start popup), spread `spacing` apart.
  static void ShowLevelTargets(tc::Engine& engine, const tc::Ref<tc::Image> (&icons)[4],
                               const tc::Ref<tc::Text> (&amounts)[4], float spacing);

 private:
  tc::Image* icon(int n) const;
  tc::Text* amount(int n) const;
  tc::Image* tick(int n) const;
};
