#pragma once
// What the driver needs to know of the game's screens and managers beyond the board, in one
// place, so that moving those classes around touches this file and board_state.cpp only.
#include <optional>
#include <string>

#include "tc/engine.h"

namespace driver_bridge {

// The long-lived objects the program makes before its first scene: the configuration, the
// level loader, the player data and the lives.
void makeStartObjects(tc::Engine& engine);
// A colour fade or the kit's transitioner is covering the screen for a scene change.
bool sceneChanging(tc::Engine& engine);
// A popup is growing in or shrinking away.
bool popupAnimating(tc::Engine& engine);
// A popup with buttons other than the win or lose popup is growing in or shrinking away.
bool popupOverLevelEndAnimating(tc::Engine& engine);
// Why a press on this interface element would not be taken now (its popup is still growing in
// or already closing), or empty.
std::optional<std::string> popupNotReady(tc::GameObject& element);
// The free booster offer or an ad waits for the player (true), the offer is still to come
// (false), or neither is up (empty).
std::optional<bool> adsWaitForPlayer(tc::Engine& engine);

}  // namespace driver_bridge
