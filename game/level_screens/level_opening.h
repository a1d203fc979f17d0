#pragma once
// The encouraging popups a tap's cascade earns once it has settled: "Great", "Excellent" and
// "Amazing", one at a time, each for a second.
#include "tc/coroutine.h"

class LevelScreens;
class PopupOpener;

// Kinds of the encouraging popups.
enum class Encouraging { AMAZING = 0, EXCELLENT = 1, GREAT = 2 };

// The praise a tap's cascade earns: -1 for none, else the kind. A cascade of `threshold` special
// pieces set off by one tap (Configuration::encouragingPopup) earns "Great", one more
// "Excellent", two more "Amazing".
int EncouragingFor(int cascadeDrops, int threshold);

// Shows the popup of that kind for a second; one at a time.
tc::Task InspiringPopup(LevelScreens& screens, PopupOpener* popupOpener, int encouraging);

// When a player's tap has settled and play goes on, with the number of breakers and rainbow
// pieces the tap set off: opens the earned popup, if any. True when one was opened.
bool ShowInspiringPopup(LevelScreens& screens, int cascadeDrops);
