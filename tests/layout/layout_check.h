#pragma once
// Checks a screen's layout from the rectangles the interface already knows, the way a player
// would notice a fault: a label too big for its box or spilling out of its banner, a label
// touching an icon or another label, something off the screen, a button that cannot be tapped
// because something else lies over it, two buttons on top of each other.
//
// Only what is in play is checked: when a popup (or any layer covering the whole screen and
// taking the pointer) is open, what lies under it is left alone.
#include <string>
#include <vector>

#include "tc/engine.h"

namespace layout {

struct Problem {
  std::string element;  // "Canvas/CoinShop(Clone)/Title"
  std::string message;  // what is wrong, with the rectangles in screen pixels
};

std::vector<Problem> check(tc::Engine& engine);

// One line per problem, for a test's failure message.
std::string describe(const std::vector<Problem>& problems);

}  // namespace layout
