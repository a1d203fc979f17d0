#pragma once
// The flying markers that carry each piece the board counted toward a target to its slot on
// the target panel. The board reports the piece (TargetCollected); the marker's flight holds
// one of the board's work tokens, so a pass waits until the marker has landed.
#include <string>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

class LevelScreens;

// Makes a marker named `name` showing `sprite` at the world point `from`, on the layer above
// the interface, and starts its flight to `slot`.
tc::GameObject* LaunchMarker(LevelScreens& screens, const std::string& name, const std::string& sprite, tc::Vec3 from,
                             int slot);

// The flight of one marker to slot `order` (1..4).
tc::Task CollectItemAnim(LevelScreens& screens, tc::Ref<tc::GameObject> marker, int order);

// Flight pace for the markers in flight (counted with this one); larger means slower.
inline float MarkerFlightSpeed(int flyingItems) { return static_cast<float>(flyingItems) * 0.25f + 2.0f; }
// Length of a flight on the curves' own time scale.
inline constexpr float kMarkerCurveLength = 0.4f;

// The canvas above every other that carries the markers: "On Top UI".
inline constexpr const char* kOnTopUIName = "On Top UI";
inline constexpr int kOnTopUILayer = 5;
tc::GameObject* onTopUICanvas(tc::Engine& engine);
