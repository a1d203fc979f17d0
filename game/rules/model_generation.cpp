// Laying out a level: the cells with their tiles, waffles and cages, and the pieces, placeholders
// resolved by the level's weighted colours; making one piece; the board's geometry.
#include "board_model.h"

namespace rules {

namespace {
// A layer that is too short or empty gives the type's zero value, so level data may leave out
// trailing cells.
template <class T>
T layerValue(const std::vector<T>& layer, int order) {
  return order >= 0 && static_cast<size_t>(order) < layer.size() ? layer[static_cast<size_t>(order)] : T{};
}
}  // namespace

void Board::GenerateBoard() {
  rows_ = level_.row;
  columns_ = level_.column;
  cells_.clear();
  cells_.reserve(static_cast<size_t>(rows_ * columns_));
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < columns_; ++j) {
      Cell c;
      c.i = i;
      c.j = j;
      const int order = NodeOrder(i, j);
      c.tile = layerValue(level_.tileLayerData, order);
      c.waffle = layerValue(level_.breakableLayerData, order);
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const int r = i + di, k = j + dj;
          // The slot is (di + 1) * 3 + dj + 1: up is 1, left 3, right 5 and down 7, and fillGroup
          // relies on these numbers. Neighbours off the board are left unset.
          if (r >= 0 && r < rows_ && k >= 0 && k < columns_) c.around[(di + 1) * 3 + dj + 1] = NodeOrder(r, k);
        }
      cells_.push_back(c);
    }
  pieces_.clear();
  pieces_.emplace_back();  // id 0 is no piece
  live_.clear();
  // Pieces come after all cells exist, so the pointers into cells_ stay valid.
  for (Cell& c : cells_)
    if (c.CanStoreItem()) GenerateItem(&c, layerValue(level_.itemLayerData, OrderOnBoard(&c)));
  for (Cell& c : cells_)
    if (layerValue(level_.lockLayerData, OrderOnBoard(&c)) == LOCK_TYPE::LOCK_1) c.cage = LOCK_TYPE::LOCK_1;
}

void Board::CalculateFirstNodePosition() {
  // Centres the board: nine columns put the first cell four nodes left of the middle, and nine
  // rows put it four nodes up, less 1.
  firstNodePosition_ = {-(columns_ - 1) * kNodeSize * 0.5f, (rows_ - 1) * kNodeSize * 0.5f - 1, 0};
}

Vec3 Board::NodeLocalPosition(int i, int j) {
  // A zero vector stands for not yet calculated. Rows grow downwards, so y falls as i rises.
  if (firstNodePosition_ == Vec3::zero()) CalculateFirstNodePosition();
  return {firstNodePosition_.x + j * kNodeSize, firstNodePosition_.y - i * kNodeSize, 0};
}

// Types outside 1 to 73 make nothing. A random placeholder becomes a coloured piece first, and if
// randomColor gives 0 the cell is left as it was.
void Board::GenerateItem(Cell* n, ITEM_TYPE type) {
  const int v = static_cast<int>(type);
  if (!n || v < 1 || v > 73) return;
  switch (type) {
    case ITEM_TYPE::ITEM_RAMDOM:
      if (int c = randomColor()) InstantiateItem(n, CookieOf(c));
      break;
    case ITEM_TYPE::ROCKET_RANDOM:
      // The piece weights, not the rocket weights, choose a placed rocket toy's colour.
      if (int c = randomColor()) InstantiateItem(n, RocketOf(c));
      break;
    case ITEM_TYPE::ROCK_CANDY_RANDOM:
      if (int c = randomColor()) InstantiateItem(n, RockCandyOf(c));
      break;
    default:
      InstantiateItem(n, type);
      break;
  }
}

Piece* Board::InstantiateItem(Cell* n, ITEM_TYPE type) {
  if (!n || type == ITEM_TYPE::NONE || type == ITEM_TYPE::ITEM_RAMDOM || type == ITEM_TYPE::ROCKET_RANDOM ||
      type == ITEM_TYPE::ROCK_CANDY_RANDOM || static_cast<int>(type) < 0 || static_cast<int>(type) >= kItemTypeCount)
    return nullptr;
  auto made = std::make_unique<Piece>();
  Piece* p = made.get();
  // The id is the piece's index in pieces_, so it must be taken before the push.
  p->id = static_cast<PieceId>(pieces_.size());
  pieces_.push_back(std::move(made));
  live_.push_back(p->id);
  p->type = type;
  p->color = ColorOf(type);
  p->cell = OrderOnBoard(n);
  p->position = NodeLocalPosition(n->i, n->j);
  // Overwrites whatever id the cell held; the old piece is not removed here, which
  // OnCompleteDestroy does itself for the piece it replaces.
  n->item = p->id;
  changed();
  raisePiece(EventKind::PIECE_MADE, p);
  return p;
}

Vec3 Board::ColumnFirstItemPosition(int i, int j) const {
  for (int r = i;; ++r) {
    const Cell* n = GetNode(r, j);
    // The end of the column without a piece gives zero, which GenerateNewItems takes as entry from
    // the top.
    if (!n) return Vec3::zero();
    if (const Piece* p = itemOf(n)) return p->position;
  }
}

// Leaves colour, effect and successor alone; callers set those first, so that the event finds them
// in place.
void Board::ChangeType(Piece* p, ITEM_TYPE to) {
  p->type = to;
  changed();
  raisePiece(EventKind::PIECE_CHANGED, p);
}

}  // namespace rules
