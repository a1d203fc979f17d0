/*
 * Keeps one object alive across scene loads: the first to wake stays, and a later one in the same
 * engine destroys itself.
 */
#include "life_keeper.h"

#include "tc/engine.h"

tc::Ref<LifeKeeper> LifeKeeper::instance;

void LifeKeeper::awake() {
  if (instance && instance.get() != this && &instance->engine() == &engine()) {
    inert_ = true;
    engine().destroy(gameObject());
    return;
  }
  instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

void LifeKeeper::onDestroy() {
  if (instance.get() == this) instance.reset();
}
