#pragma once
// The lucky spin: a wheel of twelve prizes, one free spin every 24 hours and a paid spin for
// coins. A spin turns the wheel five times and on to a random sector in 4 seconds, and the
// sector's prize (coins, or two boosters of one kind) is drawn when the spin starts and is the
// player's from then on: the free turn (or the paid coins) and the prize go to disk in one
// change, and the turning wheel only shows it. Closing the game, or leaving the map, during a
// spin loses nothing.
//
// The wheel's coin counter is the player's own coins. The free spin is due again once the
// wall clock reaches the last free spin + 24 h; a clock set back only makes the wait longer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

namespace tc {
class Engine;
}

enum class LUCKY_SPIN_REWARDS : int {
  FIVE_COINS_REWARD = 0,
  TEN_COINS_REWARD = 1,
  TWENTY_COINS_REWARD = 2,
  THIRTY_COINS_REWARD = 3,
  SINGLE_BREAKER_REWARD = 4,
  ROW_BREAKER_REWARD = 5,
  COL_BREAKER_REWARD = 6,
  RAINBOW_BREAKER_REWARD = 7,
  OVEN_BREAKER_REWARD = 8,
  BEGIN_FIVE_MOVE_REWARD = 9,
  BEGIN_RAINBOW_REWARD = 10,
  BEGIN_BOMB_BREAKER_REWARD = 11,
};

class FortuneWheelManager : public tc::Component {
 public:
  static constexpr const char* resourcePath = "Prefabs/Map/LuckySpin";
  static constexpr const char* instanceName = "LuckySpin(Clone)";
  static constexpr const char* LAST_FREE_TURN_TIME_NAME = "LastFreeTurnTimeTicks";
  static constexpr float kSpinSeconds = 4;
  static constexpr int kSectors = 12;

  tc::Ref<tc::GameObject> PaidTurnButton, FreeTurnButton;
  tc::Ref<tc::GameObject> Circle;
  tc::Ref<tc::Text> DeltaCoinsText;
  tc::Ref<tc::Text> CurrentCoinsText;
  tc::Ref<tc::GameObject> NextTurnTimerWrapper;
  tc::Ref<tc::Text> NextFreeTurnTimerText;
  tc::Ref<tc::Image> CoinsDeltaImage;
  // The prize's reveal over the wheel once it stops: its picture and words ("+2 Hammers"), and
  // for a booster the player's stock the picture then flies into; coins fly to CoinsTarget.
  tc::Ref<tc::GameObject> Reveal;
  tc::Ref<tc::Image> RevealIcon;
  tc::Ref<tc::Text> RevealText, RevealOwned;
  tc::Ref<tc::GameObject> CoinsTarget;
  static constexpr float kRevealSeconds = 1.4f;  // the prize shown before it flies
  static constexpr float kFlightSeconds = 0.5f;
  int SpinCost = 25;
  int boosterRewardCount = 2;
  // 0 coins, 1 single breaker, 2 row, 3 column, 4 rainbow, 5 oven, 6 five moves,
  // 7 pre-level rainbow, 8 pre-level bomb.
  std::vector<std::shared_ptr<tc::Sprite>> awardImage;
  LUCKY_SPIN_REWARDS Sector1 = LUCKY_SPIN_REWARDS::THIRTY_COINS_REWARD;
  LUCKY_SPIN_REWARDS Sector2 = LUCKY_SPIN_REWARDS::SINGLE_BREAKER_REWARD;
  LUCKY_SPIN_REWARDS Sector3 = LUCKY_SPIN_REWARDS::ROW_BREAKER_REWARD;
  LUCKY_SPIN_REWARDS Sector4 = LUCKY_SPIN_REWARDS::TEN_COINS_REWARD;
  LUCKY_SPIN_REWARDS Sector5 = LUCKY_SPIN_REWARDS::COL_BREAKER_REWARD;
  LUCKY_SPIN_REWARDS Sector6 = LUCKY_SPIN_REWARDS::RAINBOW_BREAKER_REWARD;
  LUCKY_SPIN_REWARDS Sector7 = LUCKY_SPIN_REWARDS::TWENTY_COINS_REWARD;
  LUCKY_SPIN_REWARDS Sector8 = LUCKY_SPIN_REWARDS::OVEN_BREAKER_REWARD;
  LUCKY_SPIN_REWARDS Sector9 = LUCKY_SPIN_REWARDS::BEGIN_FIVE_MOVE_REWARD;
  LUCKY_SPIN_REWARDS Sector10 = LUCKY_SPIN_REWARDS::FIVE_COINS_REWARD;
  LUCKY_SPIN_REWARDS Sector11 = LUCKY_SPIN_REWARDS::BEGIN_RAINBOW_REWARD;
  LUCKY_SPIN_REWARDS Sector12 = LUCKY_SPIN_REWARDS::BEGIN_BOMB_BREAKER_REWARD;

  bool _isStarted = false;
  float _sectorsAngles[kSectors] = {};
  float _finalAngle = 0, _startAngle = 0;
  float _currentLerpRotationTime = 0;
  int _turnCost = 25;
  int _currentCoinsAmount = 0, _previousCoinsAmount = 0;
  int _timerMaxHours = 24, _timerMaxMinutes = 0, _timerMaxSeconds = 0;
  int _timerRemainingHours = 0, _timerRemainingMinutes = 0, _timerRemainingSeconds = 0;
  int64_t _nextFreeTurnTime = 0;  // local ticks
  bool _isPaidTurnEnabled = true, _isFreeTurnEnabled = true;
  bool _isFreeTurnAvailable = false;
  int lastSector = -1;  // the random index of the latest spin, 0 to 11

  void start() override;
  void update() override;

  void TurnWheelButtonClick();
  void TurnWheel(bool isFree);
  void TurnWheelForFree() { TurnWheel(true); }
  void TurnWheelForCoins() { TurnWheel(false); }
  // The prize of the sector the wheel stopped on: shown when the spin already owns it, given and
  // shown otherwise.
  void GiveAwardByAngle();
  // Gives a prize and shows it.
  void RewardCoins(LUCKY_SPIN_REWARDS award);
  // The sector (1..12) a spin's random index stops on.
  static int SectorOfIndex(int index) { return index == kSectors - 1 ? 1 : kSectors - index; }
  // The prize the spin under way owns, until the wheel has shown it.
  std::optional<LUCKY_SPIN_REWARDS> owned() const { return owned_; }
  void SetNextFreeTime();
  void UpdateFreeTurnTimer();
  void ShowTurnButtons();
  void ShowFreeTurnButton(bool on) { EnableButton(FreeTurnButton.get(), on); }
  void EnableFreeTurnButton() { ShowFreeTurnButton(true); }
  void DisableFreeTurnButton() { ShowFreeTurnButton(false); }
  void ShowPaidTurnButton(bool on) { EnableButton(PaidTurnButton.get(), on); }
  void EnablePaidTurnButton() { ShowPaidTurnButton(true); }
  void DisablePaidTurnButton() { ShowPaidTurnButton(false); }
  static void EnableButton(tc::GameObject* button, bool on = true);
  static void DisableButton(tc::GameObject* button) { EnableButton(button, false); }
  tc::Task HideCoinsDelta();
  tc::Task UpdateCoinsAmount();
  void ButtonClickAudio();
  void CloseButtonClick();
  void onDestroy() override;

  LUCKY_SPIN_REWARDS SectorPrize(int sector) const;  // sector 1..12
  // Coins a prize gives, 0 for a booster prize.
  static int CoinsOf(LUCKY_SPIN_REWARDS award);
  // What a prize gives, in words: "+30 Coins", "+2 Hammers".
  std::string PrizeText(LUCKY_SPIN_REWARDS award) const;
  // The prize's reveal is on screen.
  bool Revealing() const { return revealing_; }
  // The time of the last free spin as stored; empty when absent or not a tick count (logged).
  static std::optional<int64_t> LastFreeTurn(tc::Engine& engine, bool log = true);
  // The free spin can be taken now (for the map's badge, without opening the wheel).
  static bool FreeSpinDue(tc::Engine& engine);

 private:
  int64_t now() const;
  void showDelta(const std::string& text, const std::shared_ptr<tc::Sprite>& icon);
  // Adds the prize to the player's coins or boosters (saved, or waiting for an open change).
  void grantPrize(LUCKY_SPIN_REWARDS award);
  void showPrize(LUCKY_SPIN_REWARDS award);
  tc::Task revealPrize(LUCKY_SPIN_REWARDS award);
  bool revealing_ = false;
  std::optional<LUCKY_SPIN_REWARDS> owned_;
  void refreshMapCoins();
  tc::CoroutineId hideDelta_ = 0, countCoins_ = 0;
};
