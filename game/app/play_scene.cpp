#include "play_scene.h"

#include "bg_controller.h"
#include "booster_bar.h"
#include "help_overlay.h"
#include "item_grid.h"
#include "level_result.h"
#include "level_screens.h"
#include "n_profile_manager.h"
#include "n_review.h"
#include "save_notice.h"
#include "shell_scenes.h"
#include "stage_loader.h"
#include "tc/signal.h"

namespace {
// A won level's number, score, stars and the record of its game go to the player profile that
// the leaderboard posts.
class LevelResultToProfile : public tc::Component {
 public:
  void Listen(itemGrid& grid) {
    result_ = grid.events.levelResult.subscribe([g = &grid](int level, int score) {
      NProfileManager::currentLevel = level;
      NProfileManager::currentScoreLevel = score;
      NProfileManager::currentLevelRecord = proof::encode(g->Record());
      const StageLoader* sl = StageLoader::instance.get();
      NProfileManager::currentLevelStars =
          sl ? StarsForScore(score, sl->score_Star_1, sl->score_Star_2, sl->score_Star_3) : 0;
      // The level's leaderboard panel takes it from here once it is in the scene.
    });
  }

 private:
  tc::Subscription result_;
};

itemGrid* buildPlaySceneBoard(tc::Engine& engine) {
  SaveNotice::ensure(engine);
  itemGrid* grid = buildBoardScene(engine);
  buildLevelBackground(engine);
  grid->gameObject()->addComponent<LevelResultToProfile>()->Listen(*grid);
  // The top bar, the target panel and the level's popups, listening to the board.
  buildLevelScreens(engine, *grid);
  if (tc::GameObject* bar = engine.find(std::string("Canvas/") + kBoosterBarName)) buildBoosterBar(*bar, *grid);
  return grid;
}
}  // namespace

void buildPlayScene(tc::Engine& engine) { buildPlaySceneBoard(engine); }

void buildShellPlayScene(tc::Engine& engine) {
  itemGrid* grid = buildPlaySceneBoard(engine);
  buildHelpOverlay(engine, false)->Listen(*grid);
  watchLevelForReview(*grid);
  animateBoosterBar(engine);
}
