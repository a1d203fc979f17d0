/*
 * Lets one LifeKeeper hold the instance reference; later copies turn inert and skip saving.
 */
#include "life_keeper.h"

#include "tc/engine.h"
#include "tc/single_instance.h"

tc::Ref<LifeKeeper> LifeKeeper::instance;

void LifeKeeper::awake() {
  if (!tc::claimSingleInstance(this, instance)) inert_ = true;
}

void LifeKeeper::onDestroy() {
  if (instance.get() == this) instance.reset();
}
