#pragma once
// One cell of the board on screen (holes included): its tile, waffle and cage pictures and the
// picture of its piece, in its place in the grid.
#include <optional>
#include <vector>

#include "board_types.h"
#include "cage.h"
#include "item.h"
#include "tc/object.h"
#include "tc/types.h"
#include "tile.h"
#include "waffle.h"

class itemGrid;

class Node : public tc::Component {
 public:
  tc::Ref<itemGrid> grid;
  tc::Ref<Tile> tile;
  tc::Ref<Waffle> waffle;
  tc::Ref<Item> item;
  tc::Ref<Cage> cage;
  tc::Ref<tc::GameObject> ovenActive;
  tc::Ref<Item> ovenChosen;  // the piece the oven marked, lit while it is chosen
  int i = 0;
  int j = 0;

  Node* LeftNeighbor() const { return around(0, -1); }
  Node* RightNeighbor() const { return around(0, 1); }
  Node* TopNeighbor() const { return around(-1, 0); }
  Node* BottomNeighbor() const { return around(1, 0); }
  Node* TopLeftNeighbor() const { return around(-1, -1); }
  Node* TopRightNeighbor() const { return around(-1, 1); }
  Node* BottomLeftNeighbor() const { return around(1, -1); }
  Node* BottomRightNeighbor() const { return around(1, 1); }

  int OrderOnBoard() const;
  bool CanStoreItem() const;
  bool CanGoThrough() const;

  // The highlight of a cell chosen for the oven booster.
  void AddOvenBoosterActive();
  void RemoveOvenBoosterActive();

  // This piece's group when it has at least `matches` pieces, an empty list when smaller, and
  // nothing when the cell has no piece or its piece never groups (the rules' answer, as pictures).
  std::optional<std::vector<Item*>> FindMatches(FIND_DIRECTION direction, int matches);

 private:
  Node* around(int di, int dj) const;
};
