#include "board_scene.h"

#include "configuration.h"
#include "effect_pool.h"
#include "item_grid.h"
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

itemGrid* buildBoardScene(tc::Engine& engine) {
  ensureBoardManagers(engine);

  tc::GameObject* cam = engine.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<tc::Camera>();
  camera->orthographicSize = kPlayCameraSize;
  camera->backgroundColor = tc::Color::rgba8(58, 46, 92);

  tc::GameObject* board = engine.createObject("Board");
  board->tag = "GameController";
  auto* grid = board->addComponent<itemGrid>();

  engine.createObject("Effects")->addComponent<EffectPool>();
  return grid;
}
