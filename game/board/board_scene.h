#pragma once
// The board's part of the play scene "Play": the board's managers, the main camera, the board
// object "Board" and the effects pool. The program adds the level's screens around it.
#include "tc/engine.h"

class itemGrid;

inline constexpr const char* kPlaySceneName = "Play";

// Makes the objects "Configuration" and "StageLoader" unless they already live (they are kept
// across scene loads).
void ensureBoardManagers(tc::Engine& engine);
// Builds the board's objects into the scene being built; returns the board.
itemGrid* buildBoardScene(tc::Engine& engine);
