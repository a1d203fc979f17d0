/*
 * Covers the game with a dimming layer while something is awaited. Instance() builds a lasting
 * holder with its own canvas; ShowWaiting puts the layer under it and starts one timer, and
 * HideWaiting destroys the layer and stops the timer, so the next show starts afresh. Both the
 * caller and the timer end through HideWaiting.
 */
#include "n_database_waiting.h"

#include <utility>

#include "tc/engine.h"
#include "tc/log.h"
#include "tc/translations.h"
#include "tc/ui.h"

tc::Ref<tc::GameObject> NDatabaseWaiting::parentObject;
tc::Ref<NDatabaseWaiting> NDatabaseWaiting::_Singleton;

NDatabaseWaiting* NDatabaseWaiting::Instance() {
  if (_Singleton) return _Singleton.get();
  tc::Engine& e = tc::Engine::current();
  tc::GameObject* holder = e.createObject("NWaiting");
  e.dontDestroyOnLoad(holder);
  // The holder is the indicator's canvas: drawn over every scene's own.
  auto* canvas = holder->addComponent<tc::Canvas>();
  canvas->sortingOrder = 1000;
  parentObject = holder;
  _Singleton = holder->addComponent<NDatabaseWaiting>();
  return _Singleton.get();
}

void NDatabaseWaiting::onDestroy() {
  // Only the component in use clears the shared references; Instance() then builds a new holder
  // when next called.
  if (_Singleton.get() == this) {
    _Singleton.reset();
    parentObject.reset();
  }
}

void NDatabaseWaiting::registerDefaultPrefab(tc::Resources& resources, const char* path) {
  resources.registerPrefab(path, [](tc::GameObject& root) {
    auto* dim = root.addComponent<tc::Image>();
    dim->color = tc::Color(0, 0, 0, 0.55f);  // takes the pointer too: no taps while waiting
    tc::GameObject* label = root.engine().createObject("Label", &root);
    auto* text = label->addComponent<tc::Text>();
    text->text = tc::tr("Loading...");
    text->fontSize = 44;
    text->raycastTarget = false;
    label->getComponent<tc::UIRect>()->size = {600, 80};
  });
}

void NDatabaseWaiting::stretchOverParent() {
  // Also covers a failed instantiate, which leaves nothing to fit.
  if (!waiting) return;
  waiting->transform().setLocalScale({1, 1, 1});
  waiting->transform().setLocalPosition({0, 0, 0});
  auto* rect = waiting->getComponent<tc::UIRect>();
  tc::GameObject* parent = waiting->transform().parentObject();
  auto* parentRect = parent ? parent->getComponent<tc::UIRect>() : nullptr;
  if (rect && parentRect) {
    rect->anchored = false;
    rect->pivot = {0.5f, 0.5f};
    rect->size = parentRect->size;
  }
}

void NDatabaseWaiting::DeployWaiting() {
  if (waiting) return;
  tc::Resources& res = engine().resources();
  // A prefab the game registered under this path wins; the plain one is only a fallback.
  if (!res.hasPrefab(kPrefabPath)) registerDefaultPrefab(res);
  tc::GameObject* made = engine().instantiate(kPrefabPath, parentObject ? parentObject.get() : gameObject());
  if (!made) return;
  // The canvas is laid out first because stretchOverParent copies the parent's size, which a
  // canvas just made may not have yet.
  if (auto* parentCanvas = made->getComponentInParent<tc::Canvas>()) parentCanvas->layout();
  waiting = made;
  stretchOverParent();
}

void NDatabaseWaiting::ShowWaiting() {
  DeployWaiting();
  if (waiting) {
    stretchOverParent();  // the screen may have changed size since it was made
    waiting->setActive(true);
  }
  tc::logDebug("ShowWaiting");
  // A second show does not extend the limit: shown at 0 and again at 8 seconds, the layer still
  // goes at 10.
  if (!hideRoutine_) hideRoutine_ = startCoroutine(hideLater());
}

void NDatabaseWaiting::HideWaiting() {
  if (waiting) {
    waiting->setActive(false);
    engine().destroy(waiting.get());
    waiting.reset();
  }
  if (hideRoutine_) {
    // The id is zeroed as it is handed over, so hideScheduled() reads false and a later show can
    // start a new timer.
    stopCoroutine(std::exchange(hideRoutine_, 0));
  }
}

tc::Task NDatabaseWaiting::hideLater() {
  co_await tc::wait::seconds(kHideAfterSeconds);
  hideRoutine_ = 0;  // this sequence is ending: nothing left to cancel
  HideWaiting();
}
