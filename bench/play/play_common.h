#pragma once
// What the play benchmarks share: an engine with the board's play scene, a level opened in it,
// the bot's tap (the biggest group, unless a special piece promises more) and the level's end.
#include <cstdint>
#include <memory>

#include "tc/engine.h"

class itemGrid;
class Node;

namespace playbench {

// An engine with the board's prefabs, the play scene and the board's managers.
std::unique_ptr<tc::Engine> makeBoardEngine(uint64_t seed);
// Loads `level` into the play scene and runs its first frame; exits the program when the level
// can not be read.
itemGrid* openLevel(tc::Engine& e, int level);
// The board takes a tap: nothing falls, burns or flies.
bool settled(const itemGrid& g);
// "won", "lost" or null while neither end popup is open.
const char* levelEnd(tc::Engine& e);
// Null when no group of two and no special piece stands.
Node* chooseTap(itemGrid& g);
// Where a tap on that cell lands on the screen.
tc::Vec2 screenOf(tc::Engine& e, itemGrid& g, const Node& n);

// Why a level's loop stopped, or null while it goes on: an end popup, the targets met (the
// autoplay that would follow is left out), no move, or the time cap.
const char* levelOver(tc::Engine& e, itemGrid& g, double startSeconds);

}  // namespace playbench
