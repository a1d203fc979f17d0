// Plays scripted scenes in a real window and saves a picture at each interesting moment, for
// looking at what the board does: blockers and collectibles to the win through the bonus
// phase, a hint after idling, a board without moves recoloured, and each in-level booster.
//
//   xvfb-run -a build/<dir>/tests/driver/tumblecrate-window-showcase /tmp/showcase
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app.h"
#include "booster.h"
#include "core_data.h"
#include "item_grid.h"
#include "options.h"
#include "play_scene.h"
#include "scenes.h"
#include "showcase_window.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
constexpr float kFrame = ShowcaseWindow::kFrame;

struct Show : ShowcaseWindow {
  void shot(const std::string& name) { frame(name); }
  itemGrid* board() {
    tc::GameObject* go = e.find("Board");
    return go ? go->getComponent<itemGrid>() : nullptr;
  }
  bool settled() {
    itemGrid* g = board();
    return g && g->state == GAME_STATE::WAITING_USER_SWAP && !g->lockSwap && !g->Settling();
  }
  bool ended() { return e.find("WinPopup(Clone)") || e.find("LosePopup(Clone)"); }
  void waitSettled(float max = 20) {
    for (float t = 0; t < max && !settled() && !ended(); t += kFrame) frame();
  }
  void tap(int i, int j) {
    itemGrid* g = board();
    tc::Vec2 at = e.worldToScreen(g->transform().transformPoint(g->NodeLocalPosition(i, j)));
    e.input().press(at);
    frame();
    e.input().release(at);
    frame();
  }
  void open(const std::filesystem::path& file, int stage) {
    ensureBoardManagers(e);
    StageLoader* sl = StageLoader::instance.get();
    bool ok = file.empty() ? (sl->Stage = stage, sl->LoadLevel(false)) : sl->LoadLevelFile(file, stage);
    if (!ok) std::printf("level refused: %s\n", sl->lastError().c_str());
    e.loadSceneNow(kPlaySceneName);
    frame();
  }
};

// The group that helps the targets most (pieces under a collectible, on waffles, in cages or
// beside a blocker count extra), as the cell of its first piece; false when there is none.
bool bestGroup(itemGrid& g, int& i, int& j) {
  auto blockerBeside = [](const Node* n) {
    for (Node* side : {n->TopNeighbor(), n->RightNeighbor(), n->BottomNeighbor(), n->LeftNeighbor()})
      if (Item* p = side ? side->item.get() : nullptr;
          p && (p->IsMarshmallow() || p->IsChocolate() || p->IsRockCandy()))
        return true;
    return false;
  };
  auto underCollectible = [&g](const Node* n) {
    for (int r = n->i - 1; r >= 0; --r)
      if (Node* up = g.GetNode(r, n->j); up && up->item && up->item->IsCollectible()) return true;
    return false;
  };
  int best = 0;
  for (auto& group : g.GetMatches(FIND_DIRECTION::NONE, 2)) {
    int score = static_cast<int>(group.size());
    for (Item* p : group) {
      Node* n = p->node.get();
      if (!n) continue;
      if (underCollectible(n)) score += 8;
      if (n->waffle) score += 4;
      if (n->cage) score += 4;
      if (blockerBeside(n)) score += 4;
    }
    if (score > best && group.front()->node) {
      best = score;
      i = group.front()->node->i;
      j = group.front()->node->j;
    }
  }
  return best > 0;
}
}  // namespace

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-window-showcase",
                           "Plays scripted scenes in a real window and saves a picture at each interesting moment.",
                           "/tmp/showcase", false);
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  std::filesystem::create_directories(dir);
  const std::filesystem::path fixtures = TC_DRIVER_FIXTURES;
  tc::prepareScenes();
  tc::AppOptions o;
  o.dataDir = (dir / "data").string();
  o.seed = 7;
  std::filesystem::remove_all(dir / "data");
  std::filesystem::create_directories(dir / "data");
  tc::Engine engine(tc::makeEngineConfig(o));
  tc::registerPrefabs(engine);
  tc::registerScenes(engine);
  auto sdl = openShowcaseWindow(engine);
  if (!sdl) return 1;
  Show s{{engine, *sdl, dir}};
  engine.loadSceneNow("Map");  // the player data and lives come with the map scene
  s.run(0.5f);

  // Level 3 is the highest open one, so its win opens level 4.
  if (CoreData* d = CoreData::instance.get()) d->SaveOpendedLevel(3);

  // 1. Blockers and collectibles, played by taking the group that helps the targets most, to the win.
  s.open(fixtures / "showcase_blockers.json", 3);
  s.run(2.2f);
  s.shot("1-blockers-start");
  for (int turn = 0; turn < 60 && !s.ended(); ++turn) {
    s.waitSettled();
    itemGrid* g = s.board();
    if (!g || s.ended() || g->state != GAME_STATE::WAITING_USER_SWAP) break;
    int i = 0, j = 0;
    if (!bestGroup(*g, i, j)) break;
    s.tap(i, j);
    if (!g->AnyTargetLeft()) break;  // the bonus phase follows
    if (turn == 6) {
      s.run(0.15f);
      s.shot("1-blockers-playing");
    }
  }
  bool autoplayShot = false;
  for (float t = 0; t < 40 && !s.ended(); t += kFrame) {
    itemGrid* g = s.board();
    if (!autoplayShot && g && g->state == GAME_STATE::PRE_WIN_AUTO_PLAYING) {
      s.run(0.35f);
      s.shot("1-blockers-autoplay");
      autoplayShot = true;
    }
    s.frame();
  }
  if (itemGrid* g = s.board())
    std::printf("targets left: %d %d %d %d, moves %d, score %d\n", g->TargetLeft(1), g->TargetLeft(2), g->TargetLeft(3),
                g->TargetLeft(4), g->moveLeft, g->score);
  if (itemGrid* g = s.board())
    for (auto& n : g->nodes)
      if (n->item && n->item->IsCollectible()) std::printf("collectible at %d,%d\n", n->i, n->j);
  s.run(4.5f);
  s.shot("1-blockers-end");
  if (CoreData* d = CoreData::instance.get()) std::printf("player data: %s\n", d->DataText().c_str());

  // 2. A hint after idling on level 1.
  s.open({}, 1);
  s.run(2.0f + 4.8f);
  for (int k = 0; k < 6; ++k) {
    s.run(0.08f);
    if (itemGrid* g = s.board())
      for (auto& h : g->hintItems)
        if (Item* p = h.get())
          std::printf("hint %d,%d at %.1f degrees\n", p->node->i, p->node->j, p->transform().localEulerZ());
    s.shot("2-hint-" + std::to_string(k));
  }

  // 3. No move on the board: the popup, the slide out, the recolouring and the slide back.
  s.open(fixtures / "showcase_no_moves.json", 2);
  s.run(2.0f);
  s.shot("3-no-moves-before");
  s.run(0.6f);
  s.shot("3-no-moves-popup");
  s.run(1.6f);
  s.shot("3-no-moves-sliding");
  s.run(1.5f);
  s.shot("3-no-moves-recoloured");

  // 4. Each booster on level 1.
  if (CoreData* d = CoreData::instance.get()) {
    d->SaveSingleBreaker(2);
    d->SaveRowBreaker(2);
    d->SaveColumnBreaker(2);
    d->SaveRainbowBreaker(2);
    d->SaveOvenBreaker(2);
  }
  s.open({}, 1);
  s.run(2.3f);
  if (Booster* b = Booster::instance.get()) b->SetBoost();
  s.shot("4-boosters-bar");
  struct Use {
    BOOSTER_TYPE kind;
    const char* name;
    int i, j;
  };
  const Use uses[] = {{BOOSTER_TYPE::SINGLE_BREAKER, "single", 3, 3},
                      {BOOSTER_TYPE::COLUMN_BREAKER, "column", 3, 2},
                      {BOOSTER_TYPE::ROW_BREAKER, "row", 4, 3},
                      {BOOSTER_TYPE::RAINBOW_BREAKER, "rainbow", 2, 4},
                      {BOOSTER_TYPE::OVEN_BREAKER, "oven", 0, 0}};
  for (const Use& u : uses) {
    s.waitSettled();
    Booster* b = Booster::instance.get();
    itemGrid* g = s.board();
    if (!b || !g) break;
    b->Click(u.kind);
    s.frame();
    s.shot(std::string("4-booster-") + u.name + "-armed");
    if (u.kind == BOOSTER_TYPE::OVEN_BREAKER) {
      s.tap(0, 0);
      s.tap(6, 6);
      s.run(0.1f);
    } else {
      // The rainbow booster takes a plain piece only: find one.
      int i = u.i, j = u.j;
      for (auto& n : g->nodes)
        if (u.kind == BOOSTER_TYPE::RAINBOW_BREAKER && n->item && n->item->IsCookie()) {
          i = n->i;
          j = n->j;
          break;
        }
      s.tap(i, j);
      s.run(0.3f);
    }
    s.shot(std::string("4-booster-") + u.name + "-used");
  }
  s.waitSettled();
  s.shot("4-boosters-after");
  return 0;
}
