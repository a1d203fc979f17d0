#pragma once
// The board's prefabs: nodes, tiles, borders, layers, pieces, masks, exit boxes and effects,
// each showing the picture at its own resource path (none when the art is missing).
#include "tc/engine.h"

void registerBoardPrefabs(tc::Engine& engine);

// Drawing order of the board's world sprites, back to front.
namespace board_sorting {
constexpr int kTile = 0;
constexpr int kBorder = 1;
constexpr int kWaffle = 2;
constexpr int kMask = 3;
constexpr int kExitBox = 4;
constexpr int kPiece = 10;
constexpr int kCage = 12;
constexpr int kEffect = 20;
constexpr int kMarker = 30;
}  // namespace board_sorting
