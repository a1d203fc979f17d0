#pragma once
// The flying markers that carry each piece the board counted toward a target to its slot on
// the target panel. The board reports the piece (TargetCollected) and times its flight (the
// board's pass waits until the marker has landed); the marker shows where the flight is.
#include <string>

#include "board_model.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

class LevelScreens;

// Makes a marker named `name` showing `sprite` at the world point `from`, on the layer above
// the interface, and starts showing the board's flight `flight` to `slot`.
tc::GameObject* LaunchMarker(LevelScreens& screens, const std::string& name, const std::string& sprite, tc::Vec3 from,
                             int slot, int flight);

// One marker on its way to slot `order` (1..4), as far along as the board's flight is.
tc::Task CollectItemAnim(LevelScreens& screens, tc::Ref<tc::GameObject> marker, int order, int flight);
// The flight landed: the slot's amount goes down and the marker goes.
void LandMarker(LevelScreens& screens, int slot, int flight);

// Flight pace for the markers in flight (counted with this one); larger means slower.
inline float MarkerFlightSpeed(int flyingItems) { return rules::Board::MarkerFlightSpeed(flyingItems); }
// Length of a flight on the curves' own time scale.
inline constexpr float kMarkerCurveLength = rules::Board::kMarkerFlightLength;

// The canvas above every other that carries the markers: "On Top UI".
inline constexpr const char* kOnTopUIName = "On Top UI";
inline constexpr int kOnTopUILayer = 5;
tc::GameObject* onTopUICanvas(tc::Engine& engine);
