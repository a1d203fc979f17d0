/*
 * Sets up an engine that can play the board, opens a level in it and answers what a play loop asks
 * between frames: whether the board is at rest, which cell to tap, where that tap lands and
 * whether the level has ended. makeBoardEngine comes first, because it registers the scene that
 * openLevel loads by name. The other functions work from the engine and the grid they are given
 * and keep no state of their own.
 */
#include "play_common.h"

#include <cstdio>
#include <cstdlib>

#include "board_prefabs.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "play_scene.h"
#include "popup.h"
#include "stage_loader.h"

namespace playbench {

std::unique_ptr<tc::Engine> makeBoardEngine(uint64_t seed) {
  tc::EngineConfig cfg;
  cfg.resourceRoots = {TC_SOURCE_RESOURCE_DIR};
#ifdef TC_GENERATED_RESOURCE_DIR
  cfg.resourceRoots.emplace_back(TC_GENERATED_RESOURCE_DIR);
#endif
  cfg.seed = seed;
  auto e = std::make_unique<tc::Engine>(std::move(cfg));
  registerBoardPrefabs(*e);
  e->registerScene(kPlaySceneName, buildPlayScene);
  ensureBoardManagers(*e);
  return e;
}

itemGrid* openLevel(tc::Engine& e, int level) {
  StageLoader* sl = StageLoader::instance.get();
  sl->Stage = level;
  // Read before the scene is loaded, so a failure ends the program here with the loader's own
  // message.
  if (!sl->LoadLevel(false)) {
    std::fprintf(stderr, "level %d: %s\n", level, sl->lastError().c_str());
    std::exit(1);
  }
  e.loadSceneNow(kPlaySceneName);
  e.frame(1.0f / 60);
  return e.find("Board")->getComponent<itemGrid>();
}

// The grid's own flags are tested first, then every cell, since one piece still falling or burning
// is enough to make the board unsettled. Empty cells do not count against it.
bool settled(const itemGrid& g) {
  if (g.state != GAME_STATE::WAITING_USER_SWAP || g.lockSwap || g.Settling()) return false;
  for (auto& n : g.nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && (p->destroying || p->dropping)) return false;
  return true;
}

const char* levelEnd(tc::Engine& e) {
  if (findOpenPopup(e, "WinPopup(Clone)")) return "won";
  if (findOpenPopup(e, "LosePopup(Clone)")) return "lost";
  return nullptr;
}

Node* chooseTap(itemGrid& g) {
  Node* best = nullptr;
  // Starting at 1 means a group needs two pieces to be chosen; on equal sizes the first one found
  // stays.
  size_t bestSize = 1;
  Node* special = nullptr;
  // Each group is searched from its first cell only: its other cells find the same group.
  std::vector<const Item*> grouped;
  for (auto& ref : g.nodes) {
    Node* n = ref.get();
    Item* p = n ? n->item.get() : nullptr;
    if (!p) continue;
    if ((Item::IsBreaker(p->type) || p->type == ITEM_TYPE::ITEM_COLORCONE) && !special) special = n;
    if (std::find(grouped.begin(), grouped.end(), p) != grouped.end()) continue;
    if (auto group = n->FindMatches(FIND_DIRECTION::NONE, 2)) {
      grouped.insert(grouped.end(), group->begin(), group->end());
      if (group->size() > bestSize) {
        bestSize = group->size();
        best = n;
      }
    }
  }
  // A special piece wins over groups of up to four: with one standing, a group of 4 loses to it
  // and a group of 5 is tapped instead.
  return special && bestSize < 5 ? special : best;
}

tc::Vec2 screenOf(tc::Engine& e, itemGrid& g, const Node& n) {
  return e.worldToScreen(g.transform().transformPoint(g.NodeLocalPosition(n.i, n.j)));
}

const char* levelOver(tc::Engine& e, itemGrid& g, double startSeconds) {
  // Measured on the engine's clock, so startSeconds must be taken from that clock too.
  const double t = e.time().time - startSeconds;
  // Only an end popup leaves the board in OPENING_POPUP once the opening is over.
  if (g.state == GAME_STATE::OPENING_POPUP && t > 3)
    if (const char* end = levelEnd(e)) return end;
  if (g.state == GAME_STATE::WAITING_USER_SWAP && !g.AnyTargetLeft() && g.moveLeft > 0) return "targets met";
  if (t >= 900) return "time cap";
  return nullptr;
}

}  // namespace playbench
