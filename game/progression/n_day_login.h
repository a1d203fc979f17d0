#pragma once
// One day's box in the daily reward popup: its day, its reward, the "Today" look, the stamp
// once claimed, and the coin shower that flies from it to the coin counter.
#include <memory>
#include <string>

#include "board_types.h"
#include "tc/object.h"
#include "tc/types.h"
#include "tc/ui.h"

class NDayLogin : public tc::Component {
 public:
  static constexpr const char* kCoinPrefab = "Prefabs/Map/DailyCoin";
  // The tint of today's box when it has no picture of its own: the gold of the game's highlights.
  static constexpr const char* kTodayColour = "FFC84A";
  static constexpr int kLastDay = 5;  // the streak stays on this day
  static constexpr int kCoinsPerBurst = 10;
  static constexpr float kCoinGap = 0.1f;
  static constexpr float kCoinFlightTime = 0.4f;

  tc::Ref<tc::Text> amountText;
  tc::Ref<tc::Text> dayText;
  tc::Ref<tc::Image> check;  // the stamp
  tc::Ref<tc::Image> bg;
  tc::Ref<tc::Image> i_coin;  // the reward's icon
  std::string coinPrefab = kCoinPrefab;
  tc::Ref<tc::GameObject> startPos;
  tc::Ref<tc::GameObject> targetPos;
  int amount = 0;
  int day = 1;
  // The day's reward is this booster instead of coins (NONE: coins).
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  bool isClaim = false;
  tc::Color bgColour = tc::Color::white();  // the box's colour when it is not today
  // The box's pictures: the usual card, and the lit one of a day that can be claimed now.
  std::shared_ptr<tc::Sprite> boxSprite, todaySprite;

  void start() override;
  void Deploy(int amount, int day);
  void CheckClaim();
  // Adds the reward to the player's data, written at once.
  void Save();
  // The stamp and the coin shower.
  void Claim();
  void AnimationStamp();
  void AnimationCollectCoin();
  // A landed coin moves the map's coin label on by its share of the reward.
  void AddCoin(int coinSplit);
  static tc::Color HexToColor(const std::string& hex);

  // "20" for coins, "x2" for boosters.
  std::string AmountLabel() const;

 private:
  void Burst1() { flyCoin(); }
  void Burst2() { flyCoin(); }
  void Burst3() { flyCoin(); }
  void Burst4() { flyCoin(); }
  void flyCoin();
  int labelCoins_ = 0;  // what the map's coin label shows during the shower
  int coinsToShow_ = 0;
};
