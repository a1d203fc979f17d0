#pragma once
// The in-level booster bar at the bottom of the play screen: five buttons, each with the
// booster's picture, its owned count, a glow while armed and a "+" badge when none is owned.
namespace tc {
class GameObject;
}
class itemGrid;
class Booster;

// Fills `bar` (the level screens' "BoosterBar") with the buttons and the shop popup openers and
// wires them to a new Booster on it.
Booster* buildBoosterBar(tc::GameObject& bar, itemGrid& grid);
