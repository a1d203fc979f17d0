#pragma once
// One cell of the board (holes included): its layers, its piece and its place in the grid.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "board_types.h"
#include "cage.h"
#include "item.h"
#include "tc/object.h"
#include "tc/types.h"
#include "tile.h"
#include "waffle.h"

class itemGrid;

// A group being built: pieces by cell order, in the order they were added.
// Each map (and each clear) has a stamp of its own, which it writes into the pieces it takes, so
// asking whether a piece is in already costs one comparison, not a walk of the group. A piece
// belongs to one map being built at a time (the last that took it), as a flood needs.
class MatchMap {
 public:
  MatchMap() : stamp_(nextStamp()) {}
  MatchMap(const MatchMap&) = delete;
  MatchMap& operator=(const MatchMap&) = delete;
  bool contains(const Item* item) const;
  void add(int order, Item* item);
  size_t size() const { return entries_.size(); }
  void clear() {
    entries_.clear();
    stamp_ = nextStamp();
  }
  const std::vector<std::pair<int, Item*>>& entries() const { return entries_; }
  std::vector<Item*> items() const;

 private:
  static uint64_t nextStamp() {
    static uint64_t last = 0;
    return ++last;
  }
  std::vector<std::pair<int, Item*>> entries_;
  uint64_t stamp_;
};

class Node : public tc::Component {
 public:
  tc::Ref<itemGrid> grid;
  // Sent through the board's events.
  void playSound(const char* operation);
  tc::Ref<Tile> tile;
  tc::Ref<Waffle> waffle;
  tc::Ref<Item> item;
  tc::Ref<Cage> cage;
  tc::Ref<tc::GameObject> ovenActive;
  int i = 0;
  int j = 0;

  Node* LeftNeighbor() const { return around(kLeft); }
  Node* RightNeighbor() const { return around(kRight); }
  Node* TopNeighbor() const { return around(kTop); }
  Node* BottomNeighbor() const { return around(kBottom); }
  Node* TopLeftNeighbor() const { return around(kTopLeft); }
  Node* TopRightNeighbor() const { return around(kTopRight); }
  Node* BottomLeftNeighbor() const { return around(kBottomLeft); }
  Node* BottomRightNeighbor() const { return around(kBottomRight); }

  int OrderOnBoard() const;
  bool CanStoreItem() const;
  bool CanGoThrough() const;

  // Makes the piece for a level-file kind here (placeholders resolved); read `item` afterwards.
  void GenerateItem(ITEM_TYPE type);
  // Makes a piece of a concrete kind here; null for NONE and the placeholders.
  Item* InstantiateItem(ITEM_TYPE type);
  void GenerateRandomCookie();
  void GenerateRandomGingerbread();
  void GenerateRandomRockCandy();

  // The highlight of a cell chosen for the oven booster.
  void AddOvenBoosterActive();
  void RemoveOvenBoosterActive();

  // --- refill: whether new pieces reach this cell from the top; where a diagonal slide comes from
  bool CanGenerateNewItem() const;
  Node* GetSourceNode() const;
  std::vector<tc::Vec3> GetMovePath() const;

  // --- blockers of this cell
  void WaffleExplode();
  void CageExplode();

  // Extends `countedNodes` with the part of the `color` group reachable from here.
  MatchMap& FindMoreMatches(int color, MatchMap& countedNodes, FIND_DIRECTION direction);
  // This piece's group when it has at least `matches` pieces, an empty list when smaller, and
  // nothing when the cell has no piece or its piece never groups. The pointers are for use now.
  std::optional<std::vector<Item*>> FindMatches(FIND_DIRECTION direction, int matches);

 private:
  enum Side { kLeft, kRight, kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kSides };
  // Cells never move once the board is made, so the neighbours are looked up once; every piece
  // asks for them every frame.
  Node* around(Side side) const {
    if (!aroundKnown_) learnAround();
    return aroundKnown_ ? around_[side] : lookAround(side);
  }
  void learnAround() const;
  Node* lookAround(Side side) const;
  mutable Node* around_[kSides] = {};
  mutable bool aroundKnown_ = false;
};
