/*
 * Publishes the first R_Help to awake, and withdraws it on destruction.
 */
#include "r_help.h"

tc::Ref<R_Help> R_Help::instance;

void R_Help::awake() {
  if (!instance) instance = this;
}

void R_Help::onDestroy() {
  if (instance == this) instance.reset();
}
