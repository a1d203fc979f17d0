#pragma once
// The play scene "Play": the board's managers, the main camera and the board object "Board".
#include "tc/engine.h"

inline constexpr const char* kPlaySceneName = "Play";

// Builds the scene; register it with engine.registerScene(kPlaySceneName, buildPlayScene).
void buildPlayScene(tc::Engine& engine);
// Makes the objects "Configuration" and "StageLoader" unless they already live (they are kept
// across scene loads).
void ensureBoardManagers(tc::Engine& engine);
