#pragma once
// The menu-and-map scene "Map" and the prefabs of its popups (the level start popup, the coin
// shop, the lives popup and the eight booster shop popups).
#include "tc/engine.h"

inline constexpr const char* kMapSceneName = "Map";

// Builds the scene; register it with engine.registerScene(kMapSceneName, buildMapScene).
void buildMapScene(tc::Engine& engine);
// Registers "Prefabs/Map/LevelPopup", "Prefabs/Map/ShopPopupMap", "Prefabs/Map/LifePopup",
// "Prefabs/Map/BeginBooster1Popup" .. "3" and "Prefabs/Play/UI/SingleBoosterPopup" ..
// "OvenBoosterPopup".
void registerMapPrefabs(tc::Engine& engine);
// Makes the long-lived managers the map needs unless they already live: "Configuration",
// "StageLoader", the player data "CoreData", and a holder of the lives when no other object
// holds them (set up from the configuration's life tunables).
void ensureProgressionManagers(tc::Engine& engine);
// Starts drawing the map's pictures on a worker thread (for the program's start-up).
void prepareMapScene();
