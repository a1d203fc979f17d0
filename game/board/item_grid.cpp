/*
 * Builds the board from the stage data and opens play. awake makes sure a stage is loaded, start
 * copies its moves and targets and generates the board, and a coroutine then shows the targets
 * before the state lets the player act. createNodes fills the node list row by row; each later
 * layer walks that list and looks up its own stage array by the cell's order number. The nodes
 * therefore have to come first, and the tiles before their borders.
 */
#include "item_grid.h"

#include <algorithm>

#include "configuration.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
StageLoader* level() { return StageLoader::instance.get(); }
}  // namespace

void itemGrid::awake() {
  StageLoader* sl = level();
  if (!sl) {
    tc::logError("Board: no StageLoader in the scene");
    return;
  }
  // Stage 0 is taken as nothing loaded yet; a stage already chosen is kept. This runs in awake so
  // that start finds the moves, targets and layers ready.
  if (sl->Stage == 0) sl->LoadLevel(true);
}

void itemGrid::start() {
  state_ = GAME_STATE::PREPARING_LEVEL;
  if (StageLoader* sl = level()) {
    moveLeft_ = sl->moves;
    for (int slot = 1; slot <= 4; ++slot) targetSlot(slot) = sl->targetAmount(slot);
  }
  UpdateScoreTargets();
  GenerateBoard();
  BeginBooster();
  PreloadArt();
  // Started last, so the board is complete before the opening notices and the first turn.
  startCoroutine(StartTargetPopup());
}

// --- geometry

int itemGrid::levelRows() const {
  StageLoader* sl = level();
  // Without a loader the size is 0 by 0, so createNodes makes no cells and the layer loops have
  // nothing to walk.
  return sl ? sl->row : 0;
}

int itemGrid::levelColumns() const {
  StageLoader* sl = level();
  return sl ? sl->column : 0;
}

void itemGrid::CalculateFirstNodePosition() {
  // Centres the grid on the board's origin, then lowers it by 1. Seven columns put the first cell
  // 6 * 0.5 = 3 cell sizes left of the middle; nine rows put it 4 cell sizes up, less 1.
  firstNodePosition = {-(columns() - 1) * NodeSize() * 0.5f, (rows() - 1) * NodeSize() * 0.5f - 1, 0};
}

tc::Vec3 itemGrid::NodeLocalPosition(int i, int j) {
  // A zero position means not worked out yet; should the true result be zero, it is merely
  // computed again on each call.
  if (firstNodePosition == tc::Vec3::zero()) CalculateFirstNodePosition();
  // Rows count downwards, so a larger i means a smaller y.
  return {firstNodePosition.x + j * NodeSize(), firstNodePosition.y - i * NodeSize(), 0};
}

tc::Rect itemGrid::BoardWorldRect() {
  const float half = NodeSize() * 0.5f;
  // Cell positions are centres, so half a cell is added outwards to reach the board's corner.
  const tc::Vec3 topLeft = transform().transformPoint(NodeLocalPosition(0, 0) + tc::Vec3(-half, half, 0));
  const tc::Vec3 bottomRight =
      transform().transformPoint(NodeLocalPosition(rows() - 1, columns() - 1) + tc::Vec3(half, -half, 0));
  // The rectangle starts at its lower left corner, with width and height positive as long as the
  // board is not flipped.
  return {topLeft.x, bottomRight.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y};
}

// World position of the first piece at or below row i in column j. The scan ends when GetNode
// finds no cell, and zero then stands for no piece.
tc::Vec3 itemGrid::ColumnFirstItemPosition(int i, int j) const {
  for (int r = i;; ++r) {
    Node* n = GetNode(r, j);
    if (!n) return tc::Vec3::zero();
    if (Item* piece = n->item.get()) return piece->transform().position();
  }
}

// --- generation

void itemGrid::GenerateBoard() {
  createNodes();
  GenerateTileLayer();
  GenerateTileBorder();
  GeneratebreakableLayer();
  GenerateItemLayer();
  GenerateCageLayer();
  GenerateCollectibleBoxByColumn();
  GenerateCollectibleBoxByNode();
}

void itemGrid::PreloadArt() {
  tc::Resources& res = engine().resources();
  for (const std::string& path : Configuration::BoardResourcePaths()) {
    res.sprite(path);
    // rfind with position 0 tests for a prefix. These paths are flipbooks, so their frames 0 to 7
    // are requested as well, by the same names EffectFlipbook::setEffect uses.
    if (path.rfind("Effects/", 0) == 0 || path.rfind("Stripes/", 0) == 0)
      for (int k = 0; k < 8; ++k) res.sprite(path + "/" + std::to_string(k));
  }
}

void itemGrid::createNodes() {
  // The size is stored before the loops below, which run on rows() and columns().
  rows_ = levelRows();
  columns_ = levelColumns();
  sized_ = true;
  for (int i = 0; i < rows(); ++i)
    for (int j = 0; j < columns(); ++j) {
      std::string name = "Node " + std::to_string(NodeOrder(i, j));
      tc::GameObject* go = engine().instantiate(Configuration::NodePrefab(), gameObject());
      // A missing prefab still leaves a plain object, and the Node component is added if it lacks
      // one, so every cell gets its node.
      if (!go) go = engine().createObject(name, gameObject());
      go->name = name;
      Node* n = go->getComponent<Node>();
      if (!n) n = go->addComponent<Node>();
      n->grid = this;
      n->i = i;
      n->j = j;
      // Row by row order: with 7 columns, row 2, column 3 is stored at index 2 * 7 + 3 = 17.
      nodes.emplace_back(n);
    }
}

namespace {
template <class T>
T layerValue(const std::vector<T>& layer, int order) {
  // A short or empty layer reads as T{}, the value numbered 0. The sign is tested first because a
  // negative order cast to size_t would become huge.
  return order >= 0 && static_cast<size_t>(order) < layer.size() ? layer[static_cast<size_t>(order)] : T{};
}

// Makes a cell's layer object at the cell's position; null when its resource is missing.
tc::GameObject* place(itemGrid& g, Node& n, const std::string& path, const char* name, tc::Vec3 offset = {}) {
  tc::GameObject* go = g.engine().instantiate(path, n.gameObject());
  if (!go) return nullptr;
  go->name = name;
  // The object is a child of the node but gets board coordinates; this works because createNodes
  // does not move the nodes away from the board's origin.
  go->transform().setLocalPosition(g.NodeLocalPosition(n.i, n.j) + offset);
  return go;
}
}  // namespace

void itemGrid::GenerateTileLayer() {
  StageLoader* sl = level();
  for (auto& ref : nodes) {
    Node* n = ref.get();
    TILE_TYPE type = sl ? layerValue(sl->tileLayerData, n->OrderOnBoard()) : TILE_TYPE::NONE;
    std::string path = type == TILE_TYPE::LIGHT_TILE  ? Configuration::LightTilePrefab()
                       : type == TILE_TYPE::DARD_TILE ? Configuration::DarkTilePrefab()
                                                      : Configuration::NoneTilePrefab();
    tc::GameObject* go = place(*this, *n, path, "Tile");
    if (!go) {
      // The board still needs its cells' kinds to play, art or not.
      go = engine().createObject("Tile", n->gameObject());
      go->transform().setLocalPosition(NodeLocalPosition(n->i, n->j));
    }
    Tile* t = go->getComponent<Tile>();
    // Art that already carries a Tile keeps that component; otherwise one is added, so each cell
    // ends up with exactly the tile set here.
    if (!t) t = go->addComponent<Tile>();
    t->type = type;
    t->node = n;
    n->tile = t;
  }
}

// A separate pass, so that all tiles exist and have their kind before the first border is chosen.
void itemGrid::GenerateTileBorder() {
  for (auto& ref : nodes)
    if (Tile* t = ref->tile.get()) t->SetBorder();
}

void itemGrid::GeneratebreakableLayer() {
  StageLoader* sl = level();
  if (!sl) return;
  for (auto& ref : nodes) {
    Node* n = ref.get();
    WAFFLE_TYPE type = layerValue(sl->breakableLayerData, n->OrderOnBoard());
    if (type == WAFFLE_TYPE::NONE) continue;
    tc::GameObject* go = place(*this, *n, Configuration::wafflePath(static_cast<int>(type)), "Waffle");
    // Unlike a tile, a waffle whose art is missing is left out altogether, and the cell plays
    // without one.
    if (!go) continue;
    Waffle* w = go->getComponent<Waffle>();
    if (!w) w = go->addComponent<Waffle>();
    w->type = type;
    w->node = n;
    n->waffle = w;
  }
}

void itemGrid::GenerateItemLayer() {
  StageLoader* sl = level();
  if (!sl) return;
  for (auto& ref : nodes) {
    Node* n = ref.get();
    // Cells that can't hold a piece get neither a piece nor a mask.
    if (!n->CanStoreItem()) continue;
    n->GenerateItem(layerValue(sl->itemLayerData, n->OrderOnBoard()));
    place(*this, *n, Configuration::Mask(), "Mask");
  }
}

void itemGrid::GenerateCageLayer() {
  StageLoader* sl = level();
  if (!sl) return;
  for (auto& ref : nodes) {
    Node* n = ref.get();
    if (layerValue(sl->lockLayerData, n->OrderOnBoard()) != LOCK_TYPE::LOCK_1) continue;
    tc::GameObject* go = place(*this, *n, Configuration::Lock1(), "Lock");
    // Without its art no cage is attached, so the piece in the cell stays free to move.
    if (!go) continue;
    Cage* c = go->getComponent<Cage>();
    if (!c) c = go->addComponent<Cage>();
    c->type = LOCK_TYPE::LOCK_1;
    c->node = n;
    n->cage = c;
  }
}

// One collectible target among the four slots is enough; without any, neither kind of box marker
// is used.
bool itemGrid::hasCollectibleTarget() const {
  StageLoader* sl = level();
  if (!sl) return false;
  for (int slot = 1; slot <= 4; ++slot)
    if (sl->targetType(slot) == TARGET_TYPE::COLLECTIBLE) return true;
  return false;
}

void itemGrid::placeCollectibleBox(Node* n) {
  // The offset hangs the box below the cell's centre.
  place(*this, *n, Configuration::CollectibleBox(), "Box", {0, -0.76f, 0});
}

void itemGrid::GenerateCollectibleBoxByColumn() {
  if (!hasCollectibleTarget()) return;
  // level() is not null here: hasCollectibleTarget returns false without a loader.
  for (int column : level()->collectibleCollectColumnMarkers) {
    // Column markers mean the bottom row; a marker for a column off the board finds no node and is
    // skipped.
    Node* n = GetNode(rows() - 1, column);
    if (n && n->CanStoreItem()) placeCollectibleBox(n);
  }
}

void itemGrid::GenerateCollectibleBoxByNode() {
  if (!hasCollectibleTarget()) return;
  const auto& marked = level()->collectibleCollectNodeMarkers;
  for (auto& ref : nodes) {
    Node* n = ref.get();
    // Node markers are order numbers, not row and column, so a box can stand at any cell of the
    // board.
    if (n && std::find(marked.begin(), marked.end(), n->OrderOnBoard()) != marked.end()) placeCollectibleBox(n);
  }
}

// --- groups

std::vector<std::vector<Item*>> itemGrid::GetMatches(FIND_DIRECTION direction, int matches) const {
  std::vector<std::vector<Item*>> out;
  for (int i = 0; i < rows(); ++i)
    for (int j = 0; j < columns(); ++j) {
      Node* n = GetNode(i, j);
      if (!n) continue;
      auto group = n->FindMatches(direction, matches);
      // FindMatches may return no group, and one below the asked size is dropped here; the rest
      // are moved out rather than copied.
      if (group && static_cast<int>(group->size()) >= matches) out.push_back(std::move(*group));
    }
  return out;
}

// --- opening

tc::Task itemGrid::StartTargetPopup() {
  // The opening takes two seconds in all (0.5 + 1.0 + 0.5), and the state stays OPENING_POPUP
  // throughout.
  state_ = GAME_STATE::OPENING_POPUP;
  co_await tc::wait::seconds(0.5f);
  playSound("PopupTargetAudio");
  events.noticeShown(BoardNotice::TARGETS);
  co_await tc::wait::seconds(1.0f);
  events.noticeHidden(BoardNotice::TARGETS);
  co_await tc::wait::seconds(0.5f);
  // The state changes before NextTurn, so the first turn already runs as WAITING_USER_SWAP.
  state_ = GAME_STATE::WAITING_USER_SWAP;
  NextTurn();
  if (Configuration::instance && Configuration::instance->beginFiveMoves) startCoroutine(Plus5MovesPopup());
}

tc::Task itemGrid::Plus5MovesPopup() {
  // Cleared before the wait, so the bonus notice is not shown again by the next board that opens.
  if (Configuration::instance) Configuration::instance->beginFiveMoves = false;
  events.noticeShown(BoardNotice::PLUS_5_MOVES);
  co_await tc::wait::seconds(1.0f);
  events.noticeHidden(BoardNotice::PLUS_5_MOVES);
}

void itemGrid::onMessage(std::string_view message) {
  // Other messages are ignored.
  if (message == "CheckHint") Hint();
}
