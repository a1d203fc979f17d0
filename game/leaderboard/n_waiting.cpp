/*
 * Shows a busy picture on the holder object shared with NDatabaseWaiting, made on first use and
 * reused afterwards, and hides it by timer if no caller does.
 */
#include "n_waiting.h"

#include <utility>

#include "n_database_waiting.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/ui.h"

NWaiting* NWaiting::Instance() {
  tc::GameObject* holder = NDatabaseWaiting::Instance()->gameObject();
  if (auto* w = holder->getComponent<NWaiting>()) return w;
  return holder->addComponent<NWaiting>();
}

void NWaiting::DeployWaiting() {
  if (waiting) return;
  tc::Resources& res = engine().resources();
  // Registers a default only when the resource is missing, so an existing prefab is kept.
  if (!res.hasPrefab(kPrefabPath)) NDatabaseWaiting::registerDefaultPrefab(res, kPrefabPath);
  tc::GameObject* made = engine().instantiate(kPrefabPath, gameObject());
  if (!made) return;
  made->transform().setLocalScale({1, 1, 1});
  if (auto* canvas = gameObject()->getComponent<tc::Canvas>()) {
    canvas->layout();
    if (auto* r = made->getComponent<tc::UIRect>()) r->size = canvas->size();
  }
  waiting = made;
}

void NWaiting::ShowWaiting() {
  DeployWaiting();
  if (waiting) waiting->setActive(true);
  tc::logDebug("ShowWaiting");
  // A running timer is not restarted: repeated calls still hide ten seconds after the first.
  if (!hideRoutine_) hideRoutine_ = startCoroutine(hideLater());
}

void NWaiting::HideWaiting() {
  if (waiting) waiting->setActive(false);
  if (hideRoutine_) stopCoroutine(std::exchange(hideRoutine_, 0));
}

tc::Task NWaiting::hideLater() {
  co_await tc::wait::seconds(kHideAfterSeconds);
  // Cleared first, so HideWaiting does not stop the coroutine it is being called from.
  hideRoutine_ = 0;
  HideWaiting();
}
