#pragma once
// The free booster offer at the start of a level: watch a rewarded video, win one random
// in-level booster. While the offer is up the board takes no touches.
#include <memory>
#include <vector>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/texture.h"
#include "tc/ui.h"

namespace tc {
class Engine;
}

class NFreeboost : public tc::Component {
 public:
  static tc::Ref<NFreeboost> Instance;
  static constexpr const char* kPopupPrefab = "Prefabs/Play/UI/FreeBoostPopup";
  static constexpr const char* kPopupName = "FreeBoostPopup(Clone)";

  tc::Ref<tc::GameObject> boostPanel;
  tc::Ref<tc::GameObject> buttonReward;
  tc::Ref<tc::Text> textBoost;
  tc::Ref<tc::Text> boostName;
  // Single, column, row, rainbow, oven.
  std::vector<std::shared_ptr<tc::Sprite>> spriteListItemBoost;
  tc::Ref<tc::Image> boostImage;
  tc::Ref<tc::GameObject> freeBoostPopup;
  bool isShowFreeBoost = false;
  // 1..5 once a booster was won (the order of spriteListItemBoost), else 0.
  int wonBoost = 0;
  int level = 0;  // the level it is offered on

  void awake() override;
  void start() override;
  void onDestroy() override;

  void ShowAdsReward();
  void GetBoostReward();
  void Hide();
  // The popup is on screen, fully grown in.
  bool PopupOpen() const;

  // Registers the popup's resource (once per engine).
  static void RegisterPrefab(tc::Engine& engine);

 private:
  tc::Task showWhenBoardOpens();
  void bindPopup(tc::GameObject& popup);
};
