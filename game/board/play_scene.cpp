#include "play_scene.h"

#include "bg_controller.h"
#include "booster_bar.h"
#include "configuration.h"
#include "effect_pool.h"
#include "item_grid.h"
#include "level_screens.h"
#include "stage_loader.h"
#include "tc/components.h"

namespace {
// Half the visible height: a 9-cell board with its borders fills about 80 % of a 9:16 screen's
// width, leaving room above for the top bar and targets and below for the boosters.
constexpr float kPlayCameraSize = 9.6f;
}  // namespace

void ensureBoardManagers(tc::Engine& engine) {
  if (!Configuration::instance) engine.createObject("Configuration")->addComponent<Configuration>();
  if (!StageLoader::instance) engine.createObject("StageLoader")->addComponent<StageLoader>();
}

void buildPlayScene(tc::Engine& engine) {
  ensureBoardManagers(engine);

  tc::GameObject* cam = engine.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<tc::Camera>();
  camera->orthographicSize = kPlayCameraSize;
  camera->backgroundColor = tc::Color::rgba8(58, 46, 92);

  buildLevelBackground(engine);

  tc::GameObject* board = engine.createObject("Board");
  board->tag = "GameController";
  auto* grid = board->addComponent<itemGrid>();
  grid->openingPopups = true;

  engine.createObject("Effects")->addComponent<EffectPool>();
  // The top bar, the target panel and the level's popups, wired into the board.
  buildLevelScreens(engine, *grid);
  if (tc::GameObject* bar = engine.find(std::string("Canvas/") + kBoosterBarName)) buildBoosterBar(*bar, *grid);
}
