#include "r_ui_level_button.h"

#include <cmath>

#include "core_data.h"
#include "level_popups.h"
#include "map_ui.h"
#include "popup.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

void R_UILevel::start() { Setup(); }

void R_UILevel::Setup() {
  if (setUp_) return;
  setUp_ = true;
  level = gameObject()->transform().siblingIndex();
  if (number) number->text = std::to_string(level);
  playable_ = map_ui::hasLevelFile(engine(), level);
  const int opened = CoreData::instance ? CoreData::instance->GetOpendedLevel() : 1;
  const int last = level_popups::lastLevel();
  const int stars = CoreData::instance ? CoreData::instance->GetLevelStar(level) : 0;
  if (!playable_) return;  // stays LOCKED with the scene's look
  if (level == opened) {
    status = MAP_LEVEL_STATUS::CURRENT;
    if (background && currentBackgroundSprite) background->sprite = currentBackgroundSprite;
    if (level == last) paintStars(stars);  // the last level stays current once won
    placePointer();
  } else if (level < opened) {
    status = MAP_LEVEL_STATUS::OPENED;
    if (background && openedBackgroundSprite) background->sprite = openedBackgroundSprite;
    paintStars(stars);
  }
}

void R_UILevel::paintStars(int stars) {
  if (stars < 1) return;  // no stars: as the scene set them
  tc::Image* list[3] = {star1.get(), star2.get(), star3.get()};
  for (int k = 0; k < 3; ++k) {
    tc::Image* s = list[k];
    if (!s) continue;
    s->gameObject()->setActive(true);
    auto sprite = k < stars ? starGoldSprite : starGreySprite;
    if (sprite) s->sprite = sprite;
  }
}

void R_UILevel::placePointer() {
  tc::Engine& e = engine();
  tc::GameObject* pointer = e.find("TargetPointer");
  if (!pointer) return;
  tc::GameObject* parent = gameObject()->transform().parentObject();
  // Beside the button, on the side away from the next level's, so the pin covers neither.
  const tc::Vec3 here = gameObject()->transform().localPosition();
  float side = here.x > 0 ? -1.f : 1.f;
  if (parent && level + 1 < parent->transform().childCount())
    if (tc::GameObject* next = parent->transform().child(level + 1); next->getComponent<R_UILevel>())
      side = next->transform().localPosition().x > here.x ? -1.f : 1.f;
  pointer->transform().setParent(parent, false);
  pointer->transform().setLocalPosition(here + tc::Vec3{side * kPointerSide.x, kPointerSide.y, 0});
  const tc::Vec3 world = pointer->transform().position();
  // The bounce runs in the strip's own units so it moves along when the strip scrolls.
  tc::Vec3 up{0, kPointerBounce, 0};
  if (parent) {
    tc::Transform& pt = parent->transform();
    up = pt.inverseTransformPoint(world + up) - pt.inverseTransformPoint(world);
  }
  const tc::Vec3 rest = pointer->transform().localPosition();
  e.tweens().stopByName("TargetPointerBounce", pointer);
  e.tweens()
      .moveTo(pointer, rest + up)
      .local()
      .time(kPointerBounceTime)
      .ease(tc::Ease::Linear)
      .loop(tc::LoopType::PingPong)
      .named("TargetPointerBounce");
}

void R_UILevel::LevelClick() {
  tc::Engine& e = engine();
  map_ui::sfx(e, "ButtonClickAudio");
  if (status == MAP_LEVEL_STATUS::LOCKED) {
    Shake();
    return;
  }
  StageLoader* stage = StageLoader::instance.get();
  if (!stage || !levelPopup) return;
  if (findOpenPopup(e, levelPopup->instanceName())) return;  // one start popup at a time
  const int previous = stage->Stage;
  stage->Stage = level;
  if (!stage->LoadLevel(false)) {
    // A start popup over the previously loaded level would show the wrong targets.
    stage->Stage = previous;
    tc::logError("Level " + std::to_string(level) + " can not be opened: " + stage->lastError());
    return;
  }
  levelPopup->OpenPopup();
}

void shakeLocked(tc::GameObject& go, tc::Vec3 rest, std::function<void()> done) {
  tc::Engine& e = go.engine();
  e.tweens().stopByName("LockedShake", &go);
  go.transform().setLocalPosition(rest);
  tc::GameObject* target = &go;
  // A few swings left and right that die away; no random numbers, so the game's draws stay put.
  e.tweens()
      .value(target, 0, 1,
             [target, rest](float t) {
               const float x =
                   R_UILevel::kShakeAmplitude * std::sin(t * 6.2831853f * R_UILevel::kShakeSwings) * (1 - t);
               target->transform().setLocalPosition(rest + tc::Vec3{x, 0, 0});
             })
      .time(R_UILevel::kShakeSeconds)
      .ease(tc::Ease::Linear)
      .named("LockedShake")
      .onComplete([target, rest, done = std::move(done)] {
        target->transform().setLocalPosition(rest);
        if (done) done();
      });
}

void R_UILevel::Shake() {
  if (!shaking_) rest_ = gameObject()->transform().localPosition();
  shaking_ = true;
  tc::Ref<R_UILevel> self = this;
  shakeLocked(*gameObject(), rest_, [self] {
    if (self) self->shaking_ = false;
  });
}

void R_UILevel::ShowHelp(int /*level*/) { startCoroutine(showHelpLater()); }

tc::Task R_UILevel::showHelpLater() {
  co_await tc::wait::seconds(0.5f);
  // The tutorial overlay shows the map page of the loaded level when it has one.
  if (auto* help = engine().find("Help")) help->sendMessage("ShowOnMap");
}
