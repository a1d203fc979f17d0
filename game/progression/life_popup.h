#pragma once
// The refill popup of the map: shows the lives and refills every missing one for coins.
#include <memory>
#include <string>
#include <vector>

#include "tc/object.h"
#include "tc/ui.h"

namespace tc {
class Resources;
}

class LifePopup : public tc::Component {
 public:
  static constexpr const char* resourcePath = "Prefabs/Map/LifePopup";

  tc::Ref<tc::Text> lifeRemain;
  tc::Ref<tc::Text> recoveryCost;
  tc::Ref<tc::Button> recoveryButton;
  int cost = 0;  // coins asked, computed when the popup opens (and lowered as lives come back)

  // One heart per life, drawn full or empty; the countdown to the next life; what the lower half
  // shows while lives are missing (the countdown and the refill) and once they are full.
  std::vector<tc::Ref<tc::Image>> heartRow;
  std::shared_ptr<tc::Sprite> fullHeartSprite, emptyHeartSprite;
  tc::Ref<tc::Text> nextLife;
  tc::Ref<tc::GameObject> missingPanel, fullPanel;

  void start() override;
  void update() override;
  void RecoveryButtonClick();
  void ButtonClickAudio();
  // Closes the popup (its close button).
  void Close();

  // The popup's look: panel, title, the two texts, the refill and close buttons.
  static void Build(tc::GameObject& root);
  static void RegisterPrefab(tc::Resources& resources);

 private:
  void showFull(int maxLife);
  void refresh();
  int shownLife_ = -1;
  void sendTo(const char* object, const char* message);
};
