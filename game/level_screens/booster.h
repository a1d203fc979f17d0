#pragma once
// The level's in-level booster bar: five buttons with their owned counts, an armed indicator
// and a buy-more badge each. A button arms its booster (the next tap on the board goes to it),
// disarms it when pressed again, or opens the booster's shop when none is owned.
#include <vector>

#include "board_types.h"
#include "booster_count.h"
#include "tc/object.h"
#include "tc/signal.h"
#include "tc/ui.h"

class itemGrid;
class PopupOpener;

class Booster : public tc::Component {
 public:
  static tc::Ref<Booster> instance;

  tc::Ref<itemGrid> board;
  tc::Ref<tc::GameObject> singleBooster, rowBooster, columnBooster, rainbowBooster, ovenBooster;
  tc::Ref<tc::GameObject> singleActive, rowActive, columnActive, rainbowActive, ovenActive;
  tc::Ref<tc::Text> singleAmount, rowAmount, columnAmount, rainbowAmount, ovenAmount;
  tc::Ref<tc::GameObject> plus_singleActive, plus_rowActive, plus_columnActive, plus_rainbowActive, plus_ovenActive;
  tc::Ref<PopupOpener> singleBoosterPopup, rowBoosterPopup, columnBoosterPopup, rainbowBoosterPopup, ovenBoosterPopup;

  void awake() override;
  void start() override;
  void onDestroy() override;
  // Number keys 1 to 5 press the bar's buttons, left to right, when a tap could.
  void update() override;

  void SetBoost();
  void SingleBoosterClick() { Click(BOOSTER_TYPE::SINGLE_BREAKER); }
  void ColumnBoosterClick() { Click(BOOSTER_TYPE::COLUMN_BREAKER); }
  void RowBoosterClick() { Click(BOOSTER_TYPE::ROW_BREAKER); }
  void RainbowBoosterClick() { Click(BOOSTER_TYPE::RAINBOW_BREAKER); }
  void OvenBoosterClick() { Click(BOOSTER_TYPE::OVEN_BREAKER); }
  // The handler of any of the five buttons; other kinds do nothing.
  void Click(BOOSTER_TYPE kind);

  void ShowPopup(BOOSTER_TYPE check);
  void ActiveBooster(BOOSTER_TYPE check);
  void CancelBooster(BOOSTER_TYPE check);
  // The board used the armed booster (disarmed it and spent one): the buttons follow.
  void BoosterComplete(BOOSTER_TYPE kind);
  // Follows the board's reports from now on.
  void Listen(itemGrid& grid);

  // Owned count of any of the eight boosters in the player data (0 without player data), and
  // setting it (saved at once).
  static int Count(BOOSTER_TYPE kind);
  static void SetCount(BOOSTER_TYPE kind, int count);
  // What the target panel says while `kind` is armed: what to tap.
  static const char* ArmedLine(BOOSTER_TYPE kind);
  static const char* IconPath(BOOSTER_TYPE kind);

  // The five in-level kinds in bar order.
  static constexpr const BOOSTER_TYPE (&kInLevel)[5] = kInLevelBoosters;

 private:
  struct Parts {
    tc::GameObject* button;
    tc::GameObject* active;
    tc::Text* amount;
    tc::GameObject* plus;
    PopupOpener* popup;
  };
  Parts parts(BOOSTER_TYPE kind) const;
  void setInteractable(tc::GameObject* button, bool on);
  // The buttons' look while `check` is armed (its glow on, the others not pressable) or not.
  void showArmed(BOOSTER_TYPE check, bool armed);
  // The target panel's line instead of its targets while a booster is armed.
  void showArmedLine(BOOSTER_TYPE check, bool armed);
  std::vector<tc::Ref<tc::GameObject>> hiddenSlots_;
  bool inert_ = false;
  tc::Subscription used_;
};
