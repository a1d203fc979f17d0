#pragma once
// The play state as the driver reports it: level, counters, targets, open popups, every cell.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tc/engine.h"

class itemGrid;

// The board of the running play scene, or null.
itemGrid* findBoard(tc::Engine& engine);
// Names of the popups open under "Canvas" (instance names ending in "(Clone)").
std::vector<std::string> openPopups(tc::Engine& engine);
// A win or lose popup is among the open popups: the level has ended.
bool winOrLoseOpen(tc::Engine& engine);
nlohmann::ordered_json boardState(tc::Engine& engine, itemGrid& board);
// What a bot reads between taps: "state", "moveLeft", "score", "targets" and "popups", the same
// fields as in boardState(), without the cells and the player's stock.
nlohmann::ordered_json compactBoardState(tc::Engine& engine, itemGrid& board);
// The compact state with "rows", "columns" and "grid", one string a row, one character a cell:
// the colour's digit for a plain box (a piece a tap clears with its group), "." for anything else.
// What a bot choosing its next tap needs, at a fraction of the whole state's size.
nlohmann::ordered_json gridBoardState(tc::Engine& engine, itemGrid& board);
