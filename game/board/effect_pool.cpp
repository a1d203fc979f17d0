/*
 * Keeps a list of effect objects per path and restarts an inactive one before it instantiates
 * another, so a list grows only when none of its entries is free.
 */
#include "effect_pool.h"

#include "effect_flipbook.h"
#include "tc/engine.h"

tc::Ref<EffectPool> EffectPool::instance;

void EffectPool::awake() {
  // The first pool to wake keeps the slot; a later one leaves it alone.
  if (!instance) instance = this;
}

void EffectPool::onDestroy() {
  if (instance == this) instance.reset();
}

tc::GameObject* EffectPool::GetNew(const std::string& path) {
  if (path.empty()) return nullptr;
  auto& list = lists_[path];
  for (auto& ref : list) {
    tc::GameObject* go = ref.get();
    if (go && !go->activeSelf()) {
      go->setActive(true);
      // A played flipbook still has elapsed_ past its life, so without the restart its next update
      // would hide it again.
      if (auto* fb = go->getComponent<EffectFlipbook>()) fb->restart();
      return go;
    }
  }
  tc::GameObject* go = engine().instantiate(path, gameObject());
  if (!go) return nullptr;
  auto* fb = go->addComponent<EffectFlipbook>();
  fb->life = effectLife;
  fb->setEffect(path);
  list.emplace_back(go);
  return go;
}

size_t EffectPool::instances(const std::string& path) const {
  auto it = lists_.find(path);
  return it == lists_.end() ? 0 : it->second.size();
}

tc::GameObject* EffectPool::Spawn(const std::string& path, tc::Vec3 worldPosition) {
  EffectPool* pool = instance.get();
  if (!pool) return nullptr;
  tc::GameObject* go = pool->GetNew(path);
  if (go) go->transform().setPosition(worldPosition);
  return go;
}
