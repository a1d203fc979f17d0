#pragma once
// The step sequences of a level's opening and of its short notices, run on the board:
// the target popup, the plus-five-moves notice and the encouraging popups.
#include <functional>

#include "tc/coroutine.h"

class itemGrid;
class PopupOpener;

// OPENING_POPUP, the target popup for a second, then WAITING_USER_SWAP. `whenPlayable` runs
// right after that (the tutorial page or the hint check); the plus-five-moves notice follows
// when that booster was chosen.
//
// Start it with grid.startCoroutine(StartTargetPopup(grid, f)). When awaiting it from another
// sequence, make the Task a named local first: g++ 12 destroys a std::function temporary
// inside a co_await expression twice.
tc::Task StartTargetPopup(itemGrid& grid, std::function<void()> whenPlayable = {});

// Clears the booster choice, shows the notice for a second and closes it.
tc::Task Plus5MovesPopup(itemGrid& grid);

// Kinds of the encouraging popups.
enum class Encouraging { AMAZING = 0, EXCELLENT = 1, GREAT = 2 };

// The praise a tap's cascade earns: -1 for none, else the kind. A cascade of `threshold` special
// pieces set off by one tap (Configuration::encouragingPopup) earns "Great", one more
// "Excellent", two more "Amazing".
int EncouragingFor(int cascadeDrops, int threshold);

// Shows the popup of that kind for a second; one at a time.
tc::Task InspiringPopup(itemGrid& grid, PopupOpener* popupOpener, int encouraging);

// Called by the board when a player's tap has settled and play goes on, with the number of
// breakers and rainbow pieces the tap set off; opens the earned popup, if any. True when one
// was opened.
bool ShowInspiringPopup(itemGrid& grid, int cascadeDrops);
