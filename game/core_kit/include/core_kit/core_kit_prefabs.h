#pragma once
// The kit's own resources, built by code: the scene transitioner "OxTransitioner" (a
// full-screen cover that follows the fade), the loading picture "Prefabs/Map/Loading Image"
// (the picture at that path when there is one, else a panel saying "Loading...") and the
// debug overlay "OxDebugCanvas".
#include "core_kit/ox_transitioner.h"
#include "tc/engine.h"
#include "tc/ui.h"

// The transitioner the kit's resource builds: its cover's opacity follows the fade.
class OxCoverTransitioner : public OxTransitioner {
 public:
  tc::Ref<tc::Image> cover;
  void Render() override;
};

constexpr int kTransitionerSortingOrder = 30000;
constexpr int kDebugCanvasSortingOrder = 32000;

void registerCoreKitPrefabs(tc::Engine& engine);
