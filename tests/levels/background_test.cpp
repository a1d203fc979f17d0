// Which picture stands behind the board of each level, and that the play scene shows it.
#include <gtest/gtest.h>

#include "bg_controller.h"
#include "board_prefabs.h"
#include "play_scene.h"
#include "stage_loader.h"

TEST(LevelBackground, EachRangeOfLevelsHasItsPicture) {
  // Lists the first and last level of each range, where an off-by-one would show. Level 121 lies
  // past the last range and yields -1, for no picture.
  const std::pair<int, int> cases[] = {{1, 0},  {19, 0},  {20, 1},  {34, 1},  {35, 2},  {49, 2},
                                       {50, 3}, {64, 3},  {65, 4},  {79, 4},  {80, 5},  {94, 5},
                                       {95, 6}, {100, 6}, {109, 6}, {110, 7}, {120, 7}, {121, -1}};
  for (auto [level, picture] : cases) EXPECT_EQ(bgController::PictureForLevel(level), picture) << "level " << level;
}

TEST(LevelBackground, ThePlaySceneShowsTheLevelsPictureCoveringTheView) {
  tc::EngineConfig cfg;
  cfg.resourceRoots = {TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR};
  tc::Engine engine(std::move(cfg));
  registerBoardPrefabs(engine);
  engine.registerScene(kPlaySceneName, buildPlayScene);
  // The managers must exist before StageLoader::instance is used, and the level is loaded before
  // the scene that shows it.
  ensureBoardManagers(engine);
  StageLoader::instance->Stage = 40;
  ASSERT_TRUE(StageLoader::instance->LoadLevel(false));
  engine.loadSceneNow(kPlaySceneName);
  engine.frame(1.0f / 60);
  tc::GameObject* bg = engine.find("Background");
  ASSERT_TRUE(bg);
  auto* sr = bg->getComponent<tc::SpriteRenderer>();
  ASSERT_TRUE(sr && sr->sprite);
  // Level 40 falls in the range 35 to 49, picture 2; the file names count from one, hence
  // level_bg_3.
  EXPECT_EQ(sr->sprite, engine.resources().sprite("Backgrounds/level_bg_3"));
  ASSERT_TRUE(sr->size);
  tc::Camera* cam = engine.mainCamera();
  // The view is twice the orthographic size high, and that height times the aspect wide; the small
  // margin absorbs rounding.
  EXPECT_GE(sr->size->y, cam->orthographicSize * 2 - 1e-3f);
  EXPECT_GE(sr->size->x, cam->orthographicSize * 2 * cam->aspect() - 1e-3f);
}
