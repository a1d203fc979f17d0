/*
 * Answers the driver's questions about fades, popups and ads by reading the live game objects,
 * keeping no state of its own. JsonDriver::settled() and settle() ask again between frames, so an
 * answer holds only until the next step.
 */
#include "game_bridge.h"

#include "core_kit/ox_transitioner.h"
#include "core_kit/transition.h"
#include "house_ad_view.h"
#include "map_scene_builder.h"
#include "n_freeboost.h"
#include "popup.h"
#include "tc/ui.h"

namespace driver_bridge {

void makeStartObjects(tc::Engine& engine) { ensureProgressionManagers(engine); }

bool sceneChanging(tc::Engine& engine) {
  // Both show their object only while they cover the screen, and find looks at active ones.
  return engine.findObjectOfType<Transition>() != nullptr || engine.findObjectOfType<OxTransitioner>() != nullptr;
}

bool popupAnimating(tc::Engine& engine) { return anyPopupAnimating(engine); }

bool popupOverLevelEndAnimating(tc::Engine& engine) {
  for (Popup* p : Popup::all()) {
    // The list can hold popups of another engine, so each is matched to this one first.
    if (&p->engine() != &engine || p->isDestroyed() || p->animationState() == "Open") continue;
    const tc::GameObject* go = p->gameObject();
    if (go->isDestroying() || !go->activeInHierarchy() || go->getComponentsInChildren<tc::Button>().empty()) continue;
    // rfind from position 0 tests the start only: "WinPopup" is passed over, "ShopWin" would
    // count.
    if (go->name.rfind("Win", 0) != 0 && go->name.rfind("Lose", 0) != 0) return true;
  }
  return false;
}

std::optional<std::string> popupNotReady(tc::GameObject& element) {
  Popup* popup = element.getComponentInParent<Popup>();
  if (!popup || popup->animationState() == "Open") return std::nullopt;
  return "its popup \"" + popup->gameObject()->name + "\" is " +
         (popup->closing() ? "closing" : "still opening; settle first");
}

std::optional<bool> adsWaitForPlayer(tc::Engine& engine) {
  // An ad on screen is answered first, even with an offer pending.
  if (ads::HouseAdView::alive() > 0 && engine.find(ads::HouseAdView::kObjectName)) return true;
  NFreeboost* offer = NFreeboost::Instance.get();
  // False here keeps settled() false, so settle steps on until the offer's popup is open.
  if (offer && offer->engine().id() == engine.id() && offer->isShowFreeBoost) return offer->PopupOpen();
  return std::nullopt;
}

}  // namespace driver_bridge
