// Ten levels in a row in one engine, as a player plays them: what stays alive between levels
// (objects, pictures) must not grow, so a long session keeps the memory of its first level.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board_prefabs.h"
#include "item_grid.h"
#include "play_scene.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/headless/headless_backend.h"

namespace {

std::unique_ptr<tc::Engine> makeEngine() {
  tc::EngineConfig cfg;
  cfg.resourceRoots = {TC_SOURCE_DIR "/resources"};
#ifdef TC_GENERATED_RESOURCE_DIR
  cfg.resourceRoots.emplace_back(TC_GENERATED_RESOURCE_DIR);
#endif
  cfg.seed = 4242;
  auto e = std::make_unique<tc::Engine>(std::move(cfg));
  registerBoardPrefabs(*e);
  e->registerScene(kPlaySceneName, buildPlayScene);
  ensureBoardManagers(*e);
  return e;
}

bool waitsForTap(const itemGrid& g) {
  if (g.state != GAME_STATE::WAITING_USER_SWAP || g.lockSwap || g.Settling()) return false;
  for (auto& n : g.nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && (p->destroying || p->dropping)) return false;
  return true;
}

// Taps the first group it finds until the level is over or a minute and a half has passed.
void playLevel(tc::Engine& e, tc::HeadlessBackend& backend, int level) {
  StageLoader::instance->Stage = level;
  ASSERT_TRUE(StageLoader::instance->LoadLevel(false)) << level;
  e.loadSceneNow(kPlaySceneName);
  backend.step();
  itemGrid* g = e.find("Board")->getComponent<itemGrid>();
  const double start = e.time().time;
  while (e.time().time - start < 90 && g->moveLeft > 0 && g->AnyTargetLeft()) {
    if (!waitsForTap(*g)) {
      backend.step();
      continue;
    }
    Node* tap = nullptr;
    for (auto& n : g->nodes)
      if (n && n->item && n->FindMatches(FIND_DIRECTION::NONE, 2).value_or(std::vector<Item*>{}).size() >= 2) {
        tap = n.get();
        break;
      }
    if (!tap) break;
    const tc::Vec2 at = e.worldToScreen(g->transform().transformPoint(g->NodeLocalPosition(tap->i, tap->j)));
    e.input().press(at);
    backend.step();
    e.input().release(at);
    backend.step();
  }
}

TEST(LongPlay, TenLevelsInARowLeaveAsManyObjectsAndPicturesAliveAsTheFirst) {
  auto e = makeEngine();
  tc::HeadlessBackend backend(*e);
  std::vector<size_t> objects, pictures;
  for (int level = 1; level <= 10; ++level) {
    playLevel(*e, backend, level);
    if (HasFatalFailure()) return;
    // Between levels: the finished one's scene has gone, the next one is not built yet.
    e->loadSceneNow(kPlaySceneName);
    objects.push_back(e->objectCount());
    pictures.push_back(tc::Texture::liveCount());
  }
  EXPECT_EQ(objects.back(), objects.front());
  EXPECT_EQ(pictures.back(), pictures.front()) << "pictures the earlier levels loaded are still held";
}

}  // namespace
