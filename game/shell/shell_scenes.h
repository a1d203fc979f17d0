#pragma once
// The menu-and-map scene as the finished game has it, and the shell's parts the play scene lays
// over the board (the tutorial overlay, the button animations): the menu, the tutorial overlay,
// the review prompt, the screen fitting and the button animations.
#include "tc/engine.h"

namespace shell {
class R_Help;
}

void buildShellMapScene(tc::Engine& engine);
void registerShellPrefabs(tc::Engine& engine);
// The tutorial overlay "Help" with its own canvas above the scene's; `onMap` for the map's.
shell::R_Help* buildHelpOverlay(tc::Engine& engine, bool onMap);
// The plus signs of the booster bar's slots turn.
void animateBoosterBar(tc::Engine& engine);

// A run driven by a script: it opens on the map and no review prompt interrupts it. Tutorial
// pages are asked for level by level (Configuration.tutorialPages).
void markScriptedRun(tc::Engine& engine);
bool isScriptedRun(tc::Engine& engine);
