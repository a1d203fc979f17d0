/*
 * Switches one pooled copy on and off, running its delegates, and hands it back to its list when
 * deactivated.
 */
#include "core_kit/ox_pool_object.h"

#include "core_kit/ox_pool_list.h"

void OxPoolObject::AddDelegates(Ox::VoidDelegate activate, Ox::VoidDelegate deactivate) {
  onActivate = std::move(activate);
  onDeactivate = std::move(deactivate);
}

void OxPoolObject::SetPoolInfo(OxPoolList& list, const std::string& objectName) {
  gameObject()->setActive(false);
  activeList = list.weak_from_this();
  name = objectName;
}

void OxPoolObject::Activate() {
  isActive = true;
  gameObject()->setActive(true);
  if (onActivate) onActivate();
}

void OxPoolObject::Deactivate() {
  // A second call would file the copy as free twice and let GetNew hand it to two callers.
  if (!isActive) return;
  Recycle();
  if (auto list = activeList.lock()) list->SwitchToFree(this);
  isActive = false;
}

void OxPoolObject::Recycle() {
  if (onDeactivate) onDeactivate();
  gameObject()->setActive(false);
}
