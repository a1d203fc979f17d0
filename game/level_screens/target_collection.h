#pragma once
// Counting destroyed pieces toward the level's targets, and the flying markers that carry
// each counted piece to its slot on the target panel.
//
// The board calls CollectItem(*this, *item) for every piece that starts being destroyed; the
// blocker collectors pick a slot with ChooseTargetSlot and send a marker with LaunchMarker.
#include <optional>
#include <string>

#include "board_types.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

class itemGrid;
class Item;

// What a destroyed piece counts toward, and how its marker is named and drawn.
struct MarkerKind {
  TARGET_TYPE target = TARGET_TYPE::NONE;
  std::string name;    // "Flying Cookie" ...
  std::string sprite;  // picture resource of the marker
};
std::optional<MarkerKind> MarkerKindFor(ITEM_TYPE type);

// The first slot (1..4) whose kind matches (and colour, for ITEM) with some amount left; its
// remaining amount on the board goes down by one at once. 0 when no slot takes it.
int ChooseTargetSlot(itemGrid& grid, TARGET_TYPE type, int color);

void CollectItem(itemGrid& grid, Item& item);

// Makes a marker named `name` showing `sprite` at the world point `from`, on the layer above
// the interface, and starts its flight to `slot`.
tc::GameObject* LaunchMarker(itemGrid& grid, const std::string& name, const std::string& sprite, tc::Vec3 from,
                             int slot);

// The flight of one marker to slot `order` (1..4); runs on the board.
tc::Task CollectItemAnim(itemGrid& grid, tc::Ref<tc::GameObject> marker, int order);

// Flight pace for the markers in flight (counted with this one); larger means slower.
inline float MarkerFlightSpeed(int flyingItems) { return static_cast<float>(flyingItems) * 0.25f + 2.0f; }
// Length of a flight on the curves' own time scale.
inline constexpr float kMarkerCurveLength = 0.4f;

// The canvas above every other that carries the markers: "On Top UI".
inline constexpr const char* kOnTopUIName = "On Top UI";
inline constexpr int kOnTopUILayer = 5;
tc::GameObject* onTopUICanvas(tc::Engine& engine);
