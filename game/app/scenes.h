#pragma once
// Every scene and prefab of the program, registered in one place. The game's scenes are
// added here as they land; the first registered scene (build index 0) is the one that opens.
#include <string>

#include "tc/engine.h"

namespace tc {

// Registers every scene; returns the name of the scene to open first.
std::string registerScenes(Engine& engine);
void registerPrefabs(Engine& engine);
// Starts the slow preparation a first scene of that name needs (pictures drawn by code) on
// worker threads, so it overlaps the window opening. Optional: the scenes wait for whatever
// they need, and nothing is prepared that the first scene does not use.
void prepareScenes(const std::string& firstScene = {});

}  // namespace tc
