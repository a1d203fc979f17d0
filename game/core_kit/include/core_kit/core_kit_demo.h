#pragma once
// Two small scenes that show the kit working in the window: the colour fade between them, the
// transitioner's covered load with a pool filled a few copies per frame, and the debug overlay.
#include <string>

#include "tc/engine.h"

constexpr const char* kKitDemoSceneA = "Kit Demo A";
constexpr const char* kKitDemoSceneB = "Kit Demo B";

// Registers both scenes (and the kit's prefabs); returns the name of the first.
std::string registerCoreKitDemo(tc::Engine& engine);
