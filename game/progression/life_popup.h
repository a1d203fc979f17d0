#pragma once
// The refill popup of the map: shows the lives and refills every missing one for coins.
#include <string>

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
  int cost = 0;  // coins asked, computed when the popup opens

  void start() override;
  void RecoveryButtonClick();
  void ButtonClickAudio();
  // Closes the popup (its close button).
  void Close();

  // The popup's look: panel, title, the two texts, the refill and close buttons.
  static void Build(tc::GameObject& root);
  static void RegisterPrefab(tc::Resources& resources);

 private:
  void showFull(int maxLife);
  void sendTo(const char* object, const char* message);
};
