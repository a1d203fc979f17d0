#pragma once
// Bare scenes for the level screens: a camera and the "Canvas", and for level tests the
// board's managers, the player data and a board object "Board" on an empty level.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "configuration.h"
#include "core_data.h"
#include "item_grid.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/ui.h"

struct ScreensScene {
  tc::Engine e{{.screenW = 450, .screenH = 800}};
  tc::GameObject* canvas = nullptr;

  ScreensScene() {
    tc::GameObject* c = e.createObject("Main Camera");
    c->tag = "MainCamera";
    c->addComponent<tc::Camera>()->orthographicSize = 9.6f;
    canvas = e.createObject("Canvas");
    canvas->addComponent<tc::Canvas>();
  }
  void step(float seconds) { e.runFor(seconds, 1.0f / 60); }
};

// Pictures only need a PNG header for the engine to take them: the tests check which picture
// an image shows, not its pixels.
inline void writePngStub(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  const uint8_t bytes[24] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                             'I',  'H', 'D', 'R', 0,    0,    0,    8,    0, 0, 0, 8};
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The board's level state, set up directly for screens tested on their own.
struct BoardTestAccess {
  static GAME_STATE& state(itemGrid& g) { return g.model_.state_; }
  static int& moveLeft(itemGrid& g) { return g.model_.moveLeft_; }
  static int& score(itemGrid& g) { return g.model_.score_; }
  static int& star(itemGrid& g) { return g.model_.star_; }
  static int& targetLeft(itemGrid& g, int slot) { return g.model_.targetLeft_[static_cast<size_t>(slot - 1)]; }
  static void lose(itemGrid& g) { g.model_.DressLost(); }
  // The level's opening once more, with or without the five-more-moves notice at its end.
  static void openAgain(itemGrid& g, bool fiveMoves) {
    itemGrid::RulesCall call(g);
    g.model_.fiveMovesNotice_ = fiveMoves;
    g.model_.startStep(g.model_.StartTargetPopup());
  }
};

struct LevelScene : ScreensScene {
  Configuration* cfg = nullptr;
  StageLoader* level = nullptr;
  CoreData* data = nullptr;
  itemGrid* grid = nullptr;

  // A level with no cells: the screens only read its numbers.
  explicit LevelScene(int stage = 12) {
    cfg = e.createObject("Configuration")->addComponent<Configuration>();
    level = e.createObject("StageLoader")->addComponent<StageLoader>();
    level->Stage = stage;
    level->moves = 20;
    level->score_Star_1 = 1000;
    level->score_Star_2 = 2000;
    level->score_Star_3 = 3000;
    data = e.createObject("CoreData")->addComponent<CoreData>();
    grid = e.createObject("Board")->addComponent<itemGrid>();
  }
  void setTarget(int slot, TARGET_TYPE type, int amount, int color = 0) {
    switch (slot) {
      case 1:
        level->target1Type = type, level->target1Amount = amount, level->target1Color = color;
        break;
      case 2:
        level->target2Type = type, level->target2Amount = amount, level->target2Color = color;
        break;
      case 3:
        level->target3Type = type, level->target3Amount = amount, level->target3Color = color;
        break;
      case 4:
        level->target4Type = type, level->target4Amount = amount, level->target4Color = color;
        break;
    }
    if (slot >= 1 && slot <= 4) BoardTestAccess::targetLeft(*grid, slot) = amount;
  }
};
