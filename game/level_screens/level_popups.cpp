/*
 * Small lookups shared by the level's popups, reading the stage, configuration and level data
 * through their global instances. Each has a fallback when its instance is absent.
 */
#include "level_popups.h"

#include <algorithm>

#include "configuration.h"
#include "core_data.h"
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
  // Capped, so with a maximum of 5 a count of 4 becomes 5 and 5 stays 5.
  if (Configuration* cfg = Configuration::instance.get())
    cfg->lives.life = std::min(cfg->lives.life + 1, cfg->lives.maxLife);
}

int lastLevel() {
  const int maxLevel = Configuration::instance ? Configuration::instance->maxLevel : 100;
  const int found = CoreData::instance ? CoreData::instance->LastLevel() : 0;
  // With maxLevel 100, a found 80 gives 80, 150 gives 100, and 0 (not known) gives 100.
  return found > 0 ? std::min(found, maxLevel) : maxLevel;
}

int levelAfter(int level) { return level < lastLevel() ? level + 1 : level; }

}  // namespace level_popups
