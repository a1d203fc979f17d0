/*
 * Answers whether a promoted feature can be opened now and brings the player to it. On the map it
 * opens at once; from another scene the request is stored, a fade to the map is started, and the
 * scene-loaded listener opens it after a short wait. The object must outlive scene loads, since
 * the stored request is what links the two halves.
 */
#include "map_promotions.h"

#include "configuration.h"
#include "core_data.h"
#include "core_kit/scene_transition.h"
#include "fortune_wheel_manager.h"
#include "level_popups.h"
#include "map_scene.h"
#include "map_scene_builder.h"
#include "n_daily_login.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace {
// The map places itself and opens what it opens by itself before a promotion opens over it.
constexpr float kMapSettleSeconds = 1.0f;

bool onMap(tc::Engine& e) { return e.activeSceneName() == kMapSceneName && MapScene::Instance; }
}  // namespace

void MapPromotions::ensure(tc::Engine& engine) {
  // A second call finds the object by name and does nothing, so the listener is added once.
  if (engine.find(kObjectName)) return;
  tc::GameObject* go = engine.createObject(kObjectName);
  engine.dontDestroyOnLoad(go);
  auto* p = go->addComponent<MapPromotions>();
  tc::Ref<MapPromotions> self = p;
  // Captures a Ref, tested before use, in place of the raw pointer.
  p->listener_ = engine.addSceneLoadedListener([self](const std::string& name, int) {
    if (self && self->pending_ && name == kMapSceneName) self->startCoroutine(self->openWhenMapSettles());
  });
}

void MapPromotions::onDestroy() {
  if (listener_) engine().removeSceneLoadedListener(listener_);
}

bool MapPromotions::CanOpen(Promotion what) const {
  switch (what) {
    case Promotion::LuckySpin:
      return FortuneWheelManager::FreeSpinDue(engine());
    case Promotion::DailyGift:
      return NDailyLogin::RewardDueNow(engine());
    default:
      return true;
  }
}

int MapPromotions::LevelToPlay() const { return CoreData::instance ? CoreData::instance->GetOpendedLevel() : 1; }

void MapPromotions::Open(Promotion what) {
  tc::Engine& e = engine();
  if (onMap(e)) return openOnMap(what);
  // From a level (its end): to the map as the popups' own Map button goes, where it opens.
  pending_ = what;
  // A level takes another way: MapScene::start() reads autoPopup and opens the start popup itself.
  if (what == Promotion::Level)
    if (Configuration* cfg = Configuration::instance.get()) cfg->autoPopup = LevelToPlay();
  auto* fade = gameObject()->getComponent<SceneTransition>();
  // The fade is added and set up on first use, then reused.
  if (!fade) {
    fade = gameObject()->addComponent<SceneTransition>();
    level_popups::setToMap(*fade);
  }
  fade->PerformTransition();
}

tc::Task MapPromotions::openWhenMapSettles() {
  co_await tc::wait::seconds(kMapSettleSeconds);
  // The player may have left the map during the wait.
  if (!pending_ || !onMap(engine())) co_return;
  // Clears the request as it is taken, so a later visit does not open it again.
  const Promotion what = *std::exchange(pending_, std::nullopt);
  // The level's start popup came with the map's own return (autoPopup).
  if (what != Promotion::Level) openOnMap(what);
}

void MapPromotions::openOnMap(Promotion what) {
  tc::Engine& e = engine();
  switch (what) {
    case Promotion::LuckySpin:
      // Presses the map's own button, so the wheel opens as it does for a player.
      if (tc::GameObject* b = e.find("Canvas/WheelButton"))
        if (auto* button = b->getComponent<tc::Button>()) button->click();
      break;
    case Promotion::DailyGift:
      if (NDailyLogin::Instance) NDailyLogin::Instance->OpenFromMap();
      break;
    default:
      if (MapScene::Instance) MapScene::Instance->OpenStartPopup(LevelToPlay());
      break;
  }
}
