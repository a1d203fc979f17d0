#pragma once
// Checks a screen's layout from the rectangles the interface already knows, the way a player
// would notice a fault: a label too big for its box or spilling out of its banner, a label
// touching an icon or another label, something off the screen, a button that cannot be tapped
// because something else lies over it, two buttons on top of each other.
//
// Only what is in play is checked: when a popup (or any layer covering the whole screen and
// taking the pointer, a tutorial's mask of panes included) is open, what lies under it is left
// alone.
//
// Exceptions, each a layout that is meant:
// - a scroll list's items are clipped by their view, go on past the screen's edge and pass under
//   the bars fixed above the list; they are only compared with each other;
// - backdrops and bars spanning the screen's whole width or height bleed past its edges;
// - a label sits on the last picture drawn before it that holds it whole (a ribbon over a
//   panel's edge), and what lies under that picture is hidden by it;
// - a caption whose middle lies outside its parent's picture ("Daily" under a round button) is
//   written beside the picture, not on it;
// - line boxes hold the font's leading and pictures a transparent rim, so boxes meeting by a
//   tenth of a line (a third, for two labels) are not yet touching;
// - a line break written into a title ("Require\nLevel 10") is meant.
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
