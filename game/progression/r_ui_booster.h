#pragma once
// A booster shop popup: offers one booster in two packages for coins. Buying sets the owned
// count and switches the booster on at once (armed on the board, or selected in the level
// start popup).
#include "board_types.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

class Configuration;

class R_UI_Booster : public tc::Component {
 public:
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  tc::Ref<tc::Text> cost1, cost2;
  bool clicking = false;  // a second purchase is refused while set

  static constexpr float kClickGuardSeconds = 1;

  void start() override;
  void BuyButtonClick(int package);
  void CloseButtonClick();
  void ButtonClickAudio();

  // Price of a package (1 or 2) of a booster; 0 for any other package or type.
  static int Price(BOOSTER_TYPE type, int package, const Configuration& config);
  // Boosters a package gives; 0 for any other package.
  static int Amount(int package, const Configuration& config);
  // The owned count in the player data, and setting it (written through at once).
  static int Owned(BOOSTER_TYPE type);
  static void SetOwned(BOOSTER_TYPE type, int count);
  // "SingleBoosterPopup(Clone)" ... "BeginBooster3Popup(Clone)"; empty outside 1..8.
  static const char* PopupInstanceName(BOOSTER_TYPE type);
  // The popup's resource path; empty outside 1..8.
  static std::string ResourcePath(BOOSTER_TYPE type);
  // "Single Breaker", ... for the popup's title.
  static const char* Title(BOOSTER_TYPE type);
  static bool IsPreLevel(BOOSTER_TYPE type);

 private:
  tc::Task releaseClick();
  void armOnBoard();
};
