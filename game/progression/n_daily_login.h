#pragma once
// The daily reward streak (the object "DailyLogin" on the map): one reward a day along five
// days, a 24-hour countdown after each claim, back to day 1 when a day is missed (two days
// after the last claim), and day 5 for every day after the fifth.
//
// Rewards are due again only once the wall clock reaches the stored end of the countdown, so
// a clock set back makes the wait longer, never shorter.
#include <string>
#include <vector>

#include "board_types.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

class NDayLogin;
class NPopup;
class NTimerCounter;

struct NDailyLoginData {
  int amount = 0;
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;  // NONE: the amount is coins
};

class NDailyLogin : public tc::Component {
 public:
  static tc::Ref<NDailyLogin> Instance;
  static constexpr const char* kTimerKey = "dailyLoginTimer";
  static constexpr int kCountdownMinutes = 1440;
  static constexpr int kStreakDays = 2;  // a claim keeps the streak for this many days
  // The map has placed itself and opened what it opens by itself before the popup comes.
  static constexpr float kSettleSeconds = 0.5f;

  tc::Ref<tc::Image> currentImage;
  tc::Ref<tc::Text> t_amount;
  std::vector<NDailyLoginData> dayLoginDataList;
  std::vector<tc::Ref<NDayLogin>> dayLoginList;
  tc::Ref<NTimerCounter> timerCounter;
  tc::Ref<NPopup> popup;
  tc::Ref<tc::Button> button;  // Claim
  tc::Ref<tc::Text> notic;
  bool isShowNotic = false;
  int currentDay = 1;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void ShowPopup();
  void HidePopup();
  void CheckClaim();
  void Claim();
  void ResetTimer();
  void ShowNotic() { isShowNotic = true; }
  void HideNotic() { isShowNotic = false; }
  void SetCurrentDay(std::shared_ptr<tc::Sprite> sprite, int amount);
  void AddDataToList(int amount, BOOSTER_TYPE booster = BOOSTER_TYPE::NONE);
  // Fills the reward records from the boxes.
  void CreateData();
  // Runs ShowPopup once the map is free: settled, no popup open and none about to open.
  void ShowPopupWhenFree();
  // The map's button: the offer when one is due, else the boxes with the countdown.
  void OpenFromMap();

  // A reward can be claimed now (no countdown runs).
  bool RewardDue() const;
  // The same from the stored countdown, without the popup (from any screen).
  static bool RewardDueNow(tc::Engine& engine);
  bool Claimable() const;
  // "dayLogin" as stored, kept within 1..5.
  int StoredDay() const;

  void ClaimTimeOut();

 private:
  tc::Task showWhenFree();
  bool mapIsFree() const;
  void setClaimable(bool on);
  bool ownsInstance_ = false;
  tc::Task refreshCoinsAfterShower();
  void cancelPendingShow();
  bool showPending_ = false;
  tc::CoroutineId showRoutine_ = 0;
};
