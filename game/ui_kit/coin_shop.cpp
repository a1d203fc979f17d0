#include "coin_shop.h"

#include "popup.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
constexpr const char* kOpenerName = "CoinShopOpener";
}

bool openCoinShop(tc::Engine& engine) {
  if (findOpenPopup(engine, kCoinShopName)) return true;
  if (!engine.resources().hasPrefab(kCoinShopPrefab)) {
    tc::logError("Not enough coins, and there is no coin shop to open");
    return false;
  }
  // The opener lives in the scene, so it goes with the scene like the screens' own openers.
  tc::GameObject* holder = engine.find(kOpenerName);
  if (!holder) holder = engine.createObject(kOpenerName);
  auto* opener = holder->getComponent<PopupOpener>();
  if (!opener) opener = addPopupOpener(*holder, kCoinShopPrefab);
  return opener->OpenPopup() != nullptr;
}
