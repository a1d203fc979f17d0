#pragma once
// The level start popup: the level's number, stars and targets, the three pre-level booster
// slots (five more moves, a rainbow piece, a bomb breaker) and the play button, which takes
// a life and goes to the level.
#include <string>

#include "tc/object.h"
#include "tc/ui.h"

class PopupOpener;
class SceneTransition;

class R_UI_Level : public tc::Component {
 public:
  // Under the level's words when it has toy mines.
  static constexpr const char* kMineNote = "A mine's number is the hits it still needs";
  static constexpr const char* resourcePath = "Prefabs/Map/LevelPopup";
  static constexpr const char* instanceName = "LevelPopup(Clone)";

  tc::Ref<tc::Text> levelText;
  tc::Ref<tc::Image> star1, star2, star3;
  // Slot i = 1 five more moves, 2 rainbow, 3 bomb breaker.
  tc::Ref<tc::GameObject> tick1, tick2, tick3;  // selected mark
  tc::Ref<tc::GameObject> add1, add2, add3;     // plus mark when none is owned
  tc::Ref<tc::Text> number1, number2, number3;  // owned count
  tc::Ref<tc::Text> targetText;
  // The targets as in the level: icon and amount.
  tc::Ref<tc::Image> targetIcons[4];
  tc::Ref<tc::Text> targetAmounts[4];
  tc::Ref<SceneTransition> transition;  // to the play scene
  tc::Ref<PopupOpener> beginBooster1Popup, beginBooster2Popup, beginBooster3Popup;
  bool avaialbe1 = false, avaialbe2 = false, avaialbe3 = false;  // the slot is unlocked at this level
  tc::Ref<tc::GameObject> booster1, booster2, booster3;          // booster icons
  tc::Ref<tc::GameObject> locked1, locked2, locked3;             // lock covers
  tc::Ref<tc::Text> lockedText1, lockedText2, lockedText3;
  tc::Ref<tc::GameObject> FBLeaderboard;

  void start() override;
  void BeginBoosterClick(int booster);
  void PlayButtonClick();
  void ButtonClickAudio();
  // The close button.
  void CloseButtonClick();

  // "Require\nLevel " + L, the text on a slot that opens at level L.
  static std::string LockedText(int unlockLevel);

  // Slot accessors (1..3); null outside.
  tc::Text* numberOf(int slot) const;
  tc::GameObject* addOf(int slot) const;
  tc::GameObject* tickOf(int slot) const;
  bool availableOf(int slot) const;
  bool* flagOf(int slot) const;  // the chosen pre-level booster in Configuration
  static int ownedOf(int slot);  // the owned count in the player data

 private:
  void showSlot(int slot);
  bool leaving_ = false;  // play was tapped: the scene is changing
};
