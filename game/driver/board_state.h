#pragma once
// The play state as the driver reports it: level, counters, targets, open popups, every cell.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tc/engine.h"

class itemGrid;

// "Canvas/LevelPopup(Clone)/PlayButton": the names from the root down.
std::string objectPath(const tc::GameObject& go);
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

// Why a tap on the board now would be lost (the state it is in, what lies over it), or empty
// when the board takes taps.
std::optional<std::string> whyNoTaps(tc::Engine& engine, itemGrid& board);
// The board holds a move its hint search finds: a rainbow piece beside a movable piece, two
// breakers side by side, or two pieces of a level colour side by side. Read only: the search
// itself draws from the generator.
bool hintStanding(const itemGrid& board);
