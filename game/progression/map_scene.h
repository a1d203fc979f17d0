#pragma once
// The level map's controller (the object "MapScene"): coins and stars, scrolling the strip to
// the current level, opening the start popup the last level asked for, the coin and lives
// popups, and the back key.
#include <memory>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

class PopupOpener;
class CoreData;

class MapScene : public tc::Component {
 public:
  static tc::Ref<MapScene> Instance;

  tc::Ref<PopupOpener> levelPopup;
  tc::Ref<tc::Text> coinText;
  tc::Ref<tc::Text> starText;
  tc::Ref<PopupOpener> shopPopup;
  tc::Ref<tc::GameObject> levels;         // the level buttons; child 0 is not a button
  tc::Ref<tc::GameObject> scrollContent;  // the scrolled strip
  tc::Ref<PopupOpener> lifePopup;
  tc::Ref<PopupOpener> quitPopup;  // "Quit?" before the back key ends the game
  float canvasHeight = 1280;
  tc::Ref<tc::Image> _avatar;
  std::shared_ptr<tc::Sprite> def_Texture;

  static constexpr float kPopupDelay = 0.5f;
  static constexpr const char* kQuitPopupPath = "Prefabs/Map/QuitPopup";

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  // The lives bar and popups reach these by name.
  void onMessage(std::string_view message) override;

  void UpdateCoinAmountLabel();
  void CoinButtonClick();
  void LifeButtonClick();
  void FoundTargetButtonClick();
  void ButtonClickAudio();
  // Local position of the current level's button, or zero when no button is current.
  tc::Vec3 TargetPosition();
  tc::Task ScrollContent(tc::Vec3 target);
  tc::Task OpenLevelPopup();
  // Opens that level's start popup as a return from a level does (a level not open: nothing).
  void OpenStartPopup(int level);

  // S + "/" + 3 x openedLevel, S = the stars of levels 1 to openedLevel.
  static std::string StarText(const CoreData& data);

  // The strip's position as the map reasons about it: its bottom edge against the bottom of
  // the screen (0 = the strip's bottom at the screen's bottom, negative = scrolled up).
  tc::Vec3 StripPosition() const;
  void SetStripPosition(tc::Vec3 p);

 private:
  bool ownsInstance_ = false;
};
