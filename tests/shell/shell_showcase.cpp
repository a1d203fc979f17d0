// Not a test: shows the menu, tutorial pages and the review prompt in a real window and saves
// a picture of each, for looking at them as a player would.
//
//   xvfb-run -a build/<dir>/tests/shell/tumblecrate-shell-showcase /tmp/shell [WxH]
#include <cstdio>
#include <filesystem>
#include <string>

#include "app.h"
#include "booster.h"
#include "configuration.h"
#include "core_data.h"
#include "n_review.h"
#include "options.h"
#include "play_scene.h"
#include "r_help.h"
#include "scenes.h"
#include "settings_codec.h"
#include "showcase_window.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/sdl/screenshot.h"
#include "tc/sdl/sdl_backend.h"
#include "tc/ui.h"

namespace {
struct Show : ShowcaseWindow {
  std::string suffix;  // the window size, in every picture's name

  void shot(const std::string& name) { frame(name + suffix); }
  void level(int stage) {
    StageLoader* sl = StageLoader::instance.get();
    sl->Stage = stage;
    if (!sl->LoadLevel(false)) std::printf("level %d refused: %s\n", stage, sl->lastError().c_str());
    e.loadSceneNow(kPlaySceneName);
    run(3.5f);  // the opening, then the first page
  }
};
}  // namespace

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-shell-showcase",
                           "Pictures of the menu, the tutorial pages and the review prompt in a real window.",
                           "/tmp/shell-showcase");
  bool menuOnly = false;
  args.cli.flag("menu-only", "only the menu (for taking it at every size)", menuOnly);
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  std::filesystem::create_directories(dir);
  ShowcaseGame game(dir / "data", 11, w, h);
  if (!game.ok()) return 1;
  tc::Engine& engine = *game.engine;
  engine.clock().pin(1'797'019'200'000);
  Show s{game.window(dir), "-" + std::to_string(w) + "x" + std::to_string(h)};

  // The menu, as a run opens.
  engine.loadSceneNow("Map");
  s.run(1.5f);
  s.shot("menu");
  // Only the menu at every size; the rest at the first one asked for.
  if (menuOnly) return 0;

  CoreData* data = CoreData::instance.get();
  // Level 1: the first tap.
  s.level(1);
  s.shot("tutorial-level1");
  // Its "next" button: what a breaker is.
  if (R_Help* help = R_Help::instance.get(); help && help->current)
    if (tc::GameObject* next = help->current->transform().find("Card/next")) next->getComponent<tc::Button>()->click();
  s.run(0.5f);
  s.shot("tutorial-level1-breakers");
  // A blocker level: crates and the cells pieces fall through.
  data->SaveOpendedLevel(4);
  s.level(4);
  s.shot("tutorial-level4-crates");
  // A booster level: the hammer's page comes when its button is pressed.
  data->SaveOpendedLevel(7);
  s.level(7);
  s.shot("tutorial-level7");
  Booster::SetCount(BOOSTER_TYPE::SINGLE_BREAKER, 3);
  if (Booster* bar = Booster::instance.get()) {
    bar->SetBoost();
    bar->Click(BOOSTER_TYPE::SINGLE_BREAKER);
  }
  s.run(0.8f);
  s.shot("tutorial-level7-hammer");
  // With none owned the same button opens the hammer's shop: the page waits until it is closed.
  s.level(7);
  if (R_Help* help = R_Help::instance.get(); help && help->current)
    if (tc::GameObject* next = help->current->transform().find("Card/next")) next->getComponent<tc::Button>()->click();
  Booster::SetCount(BOOSTER_TYPE::SINGLE_BREAKER, 0);
  if (Booster* bar = Booster::instance.get()) {
    bar->SetBoost();
    bar->Click(BOOSTER_TYPE::SINGLE_BREAKER);
  }
  s.run(0.8f);
  s.shot("tutorial-level7-hammer-shop");
  // The map page of level 10, over its start popup, pointing at the five-moves slot.
  data->SaveOpendedLevel(10);
  Configuration::instance->autoPopup = 10;
  engine.settings().setInt("canvas", 1);
  engine.loadSceneNow("Map");
  s.run(2.5f);
  s.shot("tutorial-map-level10");
  // The review prompt, back on the map after a win, once the player has had enough chances.
  engine.settings().setInt("counterShow", 20);
  markLevelWonForReview(engine);
  engine.settings().setInt("canvas", 1);
  engine.loadSceneNow("Map");
  s.run(1.2f);
  // The day's reward comes first; the prompt follows once it is put away.
  if (tc::GameObject* close = engine.find("Canvas/DailyLogin/Panel/Close"))
    if (auto* b = close->getComponent<tc::Button>()) b->click();
  s.run(1.5f);
  s.shot("review-prompt");
  if (NReview* review = NReview::Instance.get()) review->RateStar(4);
  s.run(0.2f);
  s.shot("review-prompt-rated");
  return 0;
}
