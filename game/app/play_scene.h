#pragma once
// The play scene "Play": the board (board_scene.h) with the level's screens around it, and the
// board's reports that go to services (the leaderboard's level result).
#include "board_scene.h"
#include "tc/engine.h"

// Builds the scene; register it with engine.registerScene(kPlaySceneName, buildPlayScene).
void buildPlayScene(tc::Engine& engine);
// The same scene as the finished game has it: the tutorial overlay listening to the board and
// the booster bar's animations laid over it.
void buildShellPlayScene(tc::Engine& engine);
