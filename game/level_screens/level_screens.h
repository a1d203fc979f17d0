#pragma once
// The play scene's screens around the board, laid out for a 9:16 phone screen: the top bar,
// the target panel, room for the booster bar, the settings button and the level's popup
// openers, all wired into the board.
namespace tc {
class Engine;
class GameObject;
}  // namespace tc
class itemGrid;

// Call once the board object exists (after the level is loaded, before its first frame).
// Uses the object "Canvas" or makes it; registers the popup prefabs if they are missing.
void buildLevelScreens(tc::Engine& engine, itemGrid& grid);

// The empty bar at the bottom of the screen kept for the in-level boosters ("BoosterBar").
inline constexpr const char* kBoosterBarName = "BoosterBar";
