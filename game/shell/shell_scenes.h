#pragma once
// The menu-and-map scene and the play scene as the finished game has them: the map and the
// board with the shell's parts laid over them (the menu, the tutorial overlay, the review
// prompt, the screen fitting and the button animations).
#include "tc/engine.h"

void buildShellMapScene(tc::Engine& engine);
void buildShellPlayScene(tc::Engine& engine);
void registerShellPrefabs(tc::Engine& engine);

// A run driven by a script: it opens on the map and no review prompt interrupts it. Tutorial
// pages are asked for level by level (Configuration.tutorialPages).
void markScriptedRun(tc::Engine& engine);
bool isScriptedRun(tc::Engine& engine);
