#pragma once
// Placed in scenes. On the first scene start it brings the kit up (frame rate, screen sleep,
// debug switch, scene transitioner); on every scene start it fills the object pool, keeping the
// screen covered while pools that load a few copies per frame are still loading.
#include <string>
#include <vector>

#include "core_kit/ox_debug.h"
#include "core_kit/ox_pool.h"
#include "tc/object.h"

class OxAppStart : public tc::Component {
 public:
  bool debugMode = false;
  DebugProfile debugProfile = DebugProfile::None;
  // Prefab path of the transitioner model; empty: the resource "OxTransitioner".
  std::string transitionerModel;
  tc::Ref<tc::GameObject> uiParticleParent;  // kept for scenes that set it; nothing reads it
  std::vector<OxPool::PoolEntry> poolObjects;

  void start() override;
};
