#include "level_popups.h"

#include <algorithm>

#include "configuration.h"
#include "core_kit/scene_transition.h"
#include "item_grid.h"
#include "stage_loader.h"
#include "tc/engine.h"

namespace level_popups {

itemGrid* findBoard(tc::Engine& engine) {
  tc::GameObject* go = engine.find("Board");
  return go ? go->getComponent<itemGrid>() : nullptr;
}

void setToMap(SceneTransition& toMap) {
  toMap.scene = kMapScene;
  toMap.duration = kMapFadeSeconds;
  toMap.color = tc::Color::black();
}

int currentLevel() { return StageLoader::instance ? StageLoader::instance->Stage : 0; }

void giveBackLevelLife() {
  if (Configuration* cfg = Configuration::instance.get())
    cfg->lives.life = std::min(cfg->lives.life + 1, cfg->lives.maxLife);
}

}  // namespace level_popups
