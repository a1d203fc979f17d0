/*
 * Plays a short burst as one new object with two tweens of equal length, one growing it and one
 * fading it, and answers whether a RewardShowing component is found in the engine. Nothing has to
 * be cleaned up by the caller.
 */
#include "ui_effects.h"

#include "tc/engine.h"
#include "tc/ui.h"

tc::GameObject* playUIBurst(tc::GameObject* parent, tc::Vec3 at, const std::string& spritePath, float size,
                            float seconds) {
  if (!parent) return nullptr;
  tc::Engine& e = parent->engine();
  tc::GameObject* go = e.createObject(tc::Resources::baseName(spritePath), parent);
  go->transform().setPosition(at);
  go->addComponent<tc::UIRect>()->size = {size, size};
  auto* img = go->addComponent<tc::Image>();
  img->sprite = e.resources().sprite(spritePath);
  // The burst lies over the interface for a moment and must not take presses meant for what is
  // below.
  img->raycastTarget = false;
  go->transform().setLocalScale({0.4f, 0.4f, 1});
  e.tweens().scaleTo(go, {1.4f, 1.4f, 1}).time(seconds).ease(tc::Ease::EaseOutQuad);
  e.tweens().value(go, 1, 0, [img](float a) { img->color.a = a; }).time(seconds).ease(tc::Ease::EaseInQuad);
  // Timed to the same `seconds` as the tweens, so the object goes when it has faded out.
  e.destroy(go, seconds);
  return go;
}

bool rewardOnScreen(tc::Engine& engine) { return engine.findObjectOfType<RewardShowing>() != nullptr; }
