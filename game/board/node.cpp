/*
 * Gives a board cell its neighbours, its pieces and its colour groups. Pieces made from a level
 * kind or a random colour pass through InstantiateItem, which ties the new piece to the cell and
 * the board. Group searches start in FindMatches and spread from cell to cell through
 * FindMoreMatches, sharing one MatchMap whose stamp on the pieces marks those already taken.
 * Neighbour lookups go through the grid until the board is complete, and are then remembered in
 * the cell.
 */
#include "node.h"

#include <algorithm>

#include "configuration.h"
#include "item_grid.h"
#include "piece_motion.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"

bool MatchMap::contains(const Item* item) const { return item && item->matchStamp == stamp_; }

void MatchMap::add(int order, Item* item) {
  entries_.emplace_back(order, item);
  if (item) item->matchStamp = stamp_;
}

std::vector<Item*> MatchMap::items() const {
  std::vector<Item*> out;
  out.reserve(entries_.size());
  for (auto& e : entries_) out.push_back(e.second);
  return out;
}

namespace {
// Indexed by Node::Side, so both tables must keep that enum's order. Row 0 is the top: kTop is row
// -1, and kBottomLeft is row +1, column -1.
constexpr int kSideRow[] = {0, 0, -1, 1, -1, -1, 1, 1};
constexpr int kSideColumn[] = {-1, 1, 0, 0, -1, 1, -1, 1};
}  // namespace

Node* Node::lookAround(Side side) const {
  itemGrid* g = grid.get();
  return g ? g->GetNode(i + kSideRow[side], j + kSideColumn[side]) : nullptr;
}

void Node::playSound(const char* operation) {
  if (itemGrid* g = grid.get()) g->events.sound(operation);
}

void Node::learnAround() const {
  // Only once the whole board exists; until then every question is looked up afresh.
  itemGrid* g = grid.get();
  // Remembering neighbours earlier could fix a null in place for a cell that is added later.
  if (!g || g->nodes.size() != static_cast<size_t>(g->rows()) * static_cast<size_t>(g->columns())) return;
  for (int s = 0; s < kSides; ++s) around_[s] = lookAround(static_cast<Side>(s));
  aroundKnown_ = true;
}

int Node::OrderOnBoard() const {
  itemGrid* g = grid.get();
  return g ? g->NodeOrder(i, j) : 0;
}

bool Node::CanStoreItem() const {
  Tile* t = tile.get();
  return t && (t->type == TILE_TYPE::LIGHT_TILE || t->type == TILE_TYPE::DARD_TILE);
}

bool Node::CanGoThrough() const {
  Tile* t = tile.get();
  return t && t->type != TILE_TYPE::NONE;
}

void Node::GenerateItem(ITEM_TYPE type) {
  int v = static_cast<int>(type);
  if (v < 1 || v > 73) return;
  switch (type) {
    case ITEM_TYPE::ITEM_RAMDOM:
      GenerateRandomCookie();
      break;
    case ITEM_TYPE::ROCKET_RANDOM:
      GenerateRandomGingerbread();
      break;
    case ITEM_TYPE::ROCK_CANDY_RANDOM:
      GenerateRandomRockCandy();
      break;
    default:
      InstantiateItem(type);
      break;
  }
}

Item* Node::InstantiateItem(ITEM_TYPE type) {
  std::string path = Configuration::PathForItem(type);
  itemGrid* g = grid.get();
  if (path.empty() || !g) return nullptr;
  tc::GameObject* go = engine().instantiate(path, gameObject());
  if (!go) return nullptr;
  go->name = "Item";
  go->transform().setLocalPosition(g->NodeLocalPosition(i, j));
  Item* piece = go->getComponent<Item>();
  if (!piece) piece = go->addComponent<Item>();
  if (auto* sr = go->getComponent<tc::SpriteRenderer>()) sr->clipWorld = g->BoardWorldRect();
  piece->node = this;
  piece->board = g;
  piece->type = type;
  piece->color = Item::ColorOf(type);
  // Refresh reads the piece's type and copies its sprite's clipWorld to the halo, so both have to
  // be set before this call.
  SpecialPulse::Refresh(*piece);
  item = piece;
  return piece;
}

namespace {
// The level's weighted plain piece, as a colour number; 0 when there is no level.
int randomColour() {
  StageLoader* sl = StageLoader::instance.get();
  return sl ? Item::FamilyColor(sl->RandomItems()) : 0;
}
}  // namespace

void Node::GenerateRandomCookie() {
  // Colour 0 makes nothing, and the cell's item stays as it was.
  if (int c = randomColour()) InstantiateItem(Item::CookieOf(c));
}

void Node::GenerateRandomGingerbread() {
  if (int c = randomColour()) InstantiateItem(Item::RocketOf(c));
}

void Node::GenerateRandomRockCandy() {
  if (int c = randomColour()) InstantiateItem(Item::RockCandyOf(c));
}

void Node::AddOvenBoosterActive() {
  itemGrid* g = grid.get();
  // A cell holds one highlight at a time; asking again while it lives changes nothing.
  if (!g || ovenActive) return;
  tc::GameObject* go = engine().instantiate(Configuration::BoosterActive(), gameObject());
  if (!go) return;
  go->transform().setLocalPosition(g->NodeLocalPosition(i, j));
  ovenActive = go;
}

void Node::RemoveOvenBoosterActive() {
  if (tc::GameObject* go = ovenActive.get()) engine().destroy(go);
  ovenActive.reset();
}

// A depth-first flood over orthogonal neighbours of one colour. ROW and COLUMN reach the same
// pieces and differ just in the order they are added; with another direction this piece is added
// but nothing spreads.
MatchMap& Node::FindMoreMatches(int color, MatchMap& countedNodes, FIND_DIRECTION direction) {
  Item* piece = item.get();
  if (!piece || piece->destroying || piece->color != color || countedNodes.contains(piece) || !piece->Matchable() ||
      !piece->node)
    return countedNodes;
  // The piece is taken before its neighbours are asked, otherwise two adjacent pieces would call
  // each other without end.
  countedNodes.add(piece->node->OrderOnBoard(), piece);
  auto fill = [&](Node* n, FIND_DIRECTION d) {
    if (n) n->FindMoreMatches(color, countedNodes, d);
  };
  if (direction == FIND_DIRECTION::ROW) {
    fill(LeftNeighbor(), FIND_DIRECTION::ROW);
    fill(RightNeighbor(), FIND_DIRECTION::ROW);
    fill(TopNeighbor(), FIND_DIRECTION::COLUMN);
    fill(BottomNeighbor(), FIND_DIRECTION::COLUMN);
  } else if (direction == FIND_DIRECTION::COLUMN) {
    fill(TopNeighbor(), FIND_DIRECTION::COLUMN);
    fill(BottomNeighbor(), FIND_DIRECTION::COLUMN);
    fill(LeftNeighbor(), FIND_DIRECTION::ROW);
    fill(RightNeighbor(), FIND_DIRECTION::ROW);
  }
  return countedNodes;
}

std::optional<std::vector<Item*>> Node::FindMatches(FIND_DIRECTION direction, int matches) {
  Item* piece = item.get();
  if (!piece || !piece->Matchable()) return std::nullopt;
  MatchMap found;
  // A negative minimum counts as 0, since the cast to an unsigned size would make it huge.
  auto need = static_cast<size_t>(std::max(matches, 0));
  if (direction != FIND_DIRECTION::COLUMN) {
    FindMoreMatches(piece->color, found, FIND_DIRECTION::ROW);
    // Either way floods the whole group: one too small by rows is as small by columns.
    if (found.size() < need) return std::vector<Item*>{};
  }
  if (direction != FIND_DIRECTION::ROW) {
    // After a successful row pass with NONE, the starting piece is already in the map, so this
    // call returns at once and the row order stands.
    FindMoreMatches(piece->color, found, FIND_DIRECTION::COLUMN);
    if (found.size() < need) found.clear();
  }
  return found.items();
}
