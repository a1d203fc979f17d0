#pragma once
// Managers keep a static `instance`: the first live one of its kind wins and survives scene
// loads, and a copy placed in a later scene removes itself. A Ref left over from another engine
// (an earlier test still holding one) does not count.
#include "tc/engine.h"
#include "tc/object.h"

namespace tc {

enum class CopyRemoval { Object, Component };

// Returns true when `self` became the instance, false for a copy (which is then removed).
template <class T>
bool claimSingleInstance(T* self, Ref<T>& instance, CopyRemoval removal = CopyRemoval::Object,
                         bool keepAcrossLoads = true) {
  if (instance && instance.get() != self && instance->engine().id() == self->engine().id()) {
    if (removal == CopyRemoval::Object)
      self->engine().destroy(self->gameObject());
    else
      self->engine().destroy(self);
    return false;
  }
  instance = self;
  if (keepAcrossLoads) self->engine().dontDestroyOnLoad(self->gameObject());
  return true;
}

}  // namespace tc
