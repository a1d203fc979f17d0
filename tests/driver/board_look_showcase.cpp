// Pictures of the level as a player sees it, in a real window of the given size: levels 1 and
// 10 in play (with a "+score" rising), a board with every special piece, level 1's start popup
// with its target icons, an armed booster, the hint, the oven's chosen piece, the lose popup with the targets missed
// and the question before leaving through pause.
//
//   xvfb-run -a build/<dir>/tests/driver/tumblecrate-board-look-showcase /tmp/look 450x800
#include <cstdio>
#include <filesystem>
#include <string>

#include "app.h"
#include "booster.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "options.h"
#include "play_scene.h"
#include "scenes.h"
#include "shell_scenes.h"
#include "showcase_window.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace {
itemGrid* boardOf(tc::Engine& e) {
  tc::GameObject* go = e.find("Board");
  return go ? go->getComponent<itemGrid>() : nullptr;
}

// Clicks the first active button named `name`, in drawing order, as a tap on it would.
bool press(tc::Engine& e, const std::string& name) {
  for (tc::GameObject* go : e.uiDrawOrder())
    if (go->name == name && go->activeInHierarchy())
      if (auto* b = go->getComponent<tc::Button>()) {
        b->click();
        return true;
      }
  std::printf("no button %s\n", name.c_str());
  return false;
}

// The level's tutorial page, when it has one, is put away as its "Skip" does.
void skipTutorial(tc::Engine& e, ShowcaseWindow& s) {
  for (tc::GameObject* go : e.uiDrawOrder())
    if (go->name == "skip" && go->activeInHierarchy())
      if (auto* b = go->getComponent<tc::Button>()) {
        b->click();
        s.run(0.8f);
        return;
      }
}
void openLevel(tc::Engine& e, ShowcaseWindow& s, int level, int moves = 0) {
  StageLoader::instance->Stage = level;
  StageLoader::instance->LoadLevel(false);
  if (moves > 0) StageLoader::instance->moves = moves;
  e.loadSceneNow(kPlaySceneName);
  s.run(2.6f);  // the target notice has come and gone
  skipTutorial(e, s);
}

// Taps the first piece that has a neighbour of its colour to the right.
bool tapPair(itemGrid& g) {
  for (int i = 0; i < g.rows(); ++i)
    for (int j = 0; j + 1 < g.columns(); ++j) {
      Node* a = g.GetNode(i, j);
      Node* b = g.GetNode(i, j + 1);
      if (a && b && a->item && b->item && Item::IsCookie(a->item->type) && a->item->type == b->item->type)
        return g.TapCell(i, j);
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-board-look-showcase",
                           "Pictures of the level as a player sees it, in a real window of the given size.",
                           "/tmp/look");
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  std::filesystem::create_directories(dir);
  ShowcaseGame game(dir / ("data-" + size), 7, w, h);
  if (!game.ok()) return 1;
  tc::Engine& engine = *game.engine;
  ShowcaseWindow s = game.window(dir);

  // Straight to the map, without the menu and the tutorial pages: the pictures are of the level.
  markScriptedRun(engine);
  // The start popup of level 1, from the map.
  engine.loadSceneNow("Map");
  s.run(1.0f);
  engine.input().backPressed = true;  // the daily reward a new player is greeted with
  s.run(0.8f);
  press(engine, "Level 1");
  s.run(1.0f);
  s.frame("start-popup-" + size);

  for (int level : {1, 10}) {
    openLevel(engine, s, level);
    if (itemGrid* g = boardOf(engine)) tapPair(*g);
    s.run(0.55f);  // the group is gone and its points rise
    s.frame("level" + std::to_string(level) + "-" + size);
  }

  // Every special piece on one board, and an armed booster under it.
  openLevel(engine, s, 10);
  if (itemGrid* g = boardOf(engine)) {
    const ITEM_TYPE specials[] = {Item::ColumnBreakerOf(1), Item::RowBreakerOf(5),    Item::BombBreakerOf(2),
                                  Item::XBreakerOf(6),      Item::ColumnBreakerOf(4), Item::RowBreakerOf(3),
                                  Item::BombBreakerOf(5),   Item::XBreakerOf(1),      ITEM_TYPE::ITEM_COLORCONE};
    int k = 0;
    for (int i = 1; i < g->rows() && k < 9; i += 2)
      for (int j = 1; j < g->columns() && k < 9; j += 3)
        if (Node* n = g->GetNode(i, j); n && n->item && Item::IsCookie(n->item->type)) {
          n->item->color = Item::ColorOf(specials[k]);
          n->item->ChangeType(specials[k++]);
        }
  }
  Booster::SetCount(BOOSTER_TYPE::ROW_BREAKER, 3);
  if (Booster* b = Booster::instance.get()) {
    b->SetBoost();
    b->Click(BOOSTER_TYPE::ROW_BREAKER);
  }
  s.run(0.4f);
  s.frame("specials-armed-booster-" + size);

  // The hint, a few seconds into a board left alone: its group glows and beats.
  openLevel(engine, s, 3);
  s.run(5.2f);
  s.frame("hint-" + size);

  // The oven booster with its first piece chosen, waiting for the second.
  Booster::SetCount(BOOSTER_TYPE::OVEN_BREAKER, 3);
  if (Booster* b = Booster::instance.get()) {
    b->SetBoost();
    b->Click(BOOSTER_TYPE::OVEN_BREAKER);
  }
  s.run(0.3f);
  if (itemGrid* g = boardOf(engine)) g->TapCell(4, 4);
  s.run(0.5f);
  s.frame("oven-chosen-" + size);

  // One move only: a pair cleared, the level lost, the targets it missed.
  openLevel(engine, s, 2, 1);
  if (itemGrid* g = boardOf(engine)) tapPair(*g);
  s.run(4.0f);
  s.frame("lose-popup-" + size);

  // Pause, then the map button: the question before the life is lost.
  openLevel(engine, s, 2);
  press(engine, "SettingsButton");
  s.run(0.7f);
  press(engine, "MapButton");
  s.run(0.7f);
  s.frame("leave-warning-" + size);
  return 0;
}
