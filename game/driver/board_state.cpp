/*
 * Reads the running board and reports it as JSON in three sizes, and answers whether taps are
 * accepted, whether the level has ended and whether a move is left. The grid form extends the
 * compact one, while the full form shares its target, popup and tap helpers. openPopups is the
 * common source for what lies over the board. The stage, player and configuration singletons may
 * be absent, in which case defaults are reported or the check is skipped.
 */
#include "board_state.h"

#include <algorithm>

#include "booster.h"
#include "configuration.h"
#include "core_data.h"
#include "item_grid.h"
#include "popup.h"
#include "stage_loader.h"

std::string objectPath(const tc::GameObject& go) {
  std::string path;
  for (const tc::GameObject* g = &go; g; g = g->transform().parentObject())
    path = path.empty() ? g->name : g->name + "/" + path;
  return path;
}

itemGrid* findBoard(tc::Engine& engine) {
  // Asked several times a frame while settling: the board found last stands until it goes, which
  // spares a search of every object by name.
  static tc::Ref<itemGrid> last;
  // The cached board is used only if it belongs to this engine, is alive and active, and is still
  // named "Board"; otherwise the search runs again.
  if (itemGrid* g = last.get(); g && &g->engine() == &engine && !g->isDestroyed()) {
    tc::GameObject* go = g->gameObject();
    if (!go->isDestroying() && go->activeInHierarchy() && go->name == "Board") return g;
  }
  if (tc::GameObject* go = engine.find("Board"))
    if (auto* g = go->getComponent<itemGrid>()) {
      last = g;
      return g;
    }
  // A board found by type alone is not cached, so the next call tries the name again.
  return engine.findObjectOfType<itemGrid>();
}

bool winOrLoseOpen(tc::Engine& engine) {
  // rfind from position 0 is a prefix test: "WinPopup(Clone)" matches, "LevelWin(Clone)" does not.
  auto endsLevel = [](const std::string& n) { return n.rfind("Win", 0) == 0 || n.rfind("Lose", 0) == 0; };
  // Most frames no such popup exists at all: the popups alive tell that without the canvas.
  bool candidate = false;
  for (const Popup* p : Popup::all()) {
    if (&p->engine() == &engine && !p->isDestroyed() && endsLevel(p->gameObject()->name)) candidate = true;
  }
  if (!candidate) return false;
  // A live popup may still be inactive or outside the canvas, so a candidate counts only if it is
  // also listed as open.
  for (const std::string& popup : openPopups(engine))
    if (endsLevel(popup)) return true;
  return false;
}

std::vector<std::string> openPopups(tc::Engine& engine) {
  std::vector<std::string> out;
  tc::GameObject* canvas = engine.find("Canvas");
  if (!canvas) return out;
  const std::string suffix = "(Clone)";
  // Only direct children count. The size test keeps the subtraction from wrapping on short names
  // and rejects a bare "(Clone)"; for "LevelPopup(Clone)", 17 characters, the comparison starts at
  // 10.
  for (tc::GameObject* child : canvas->transform().children()) {
    const std::string& n = child->name;
    if (child->activeSelf() && !child->isDestroying() && n.size() > suffix.size() &&
        n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(n);
  }
  return out;
}

namespace {
// A box type missing from this list shows as "." in gridBoardState, even if it has a colour.
bool isPlainBox(ITEM_TYPE t) {
  switch (t) {
    case ITEM_TYPE::BlueBox:
    case ITEM_TYPE::GreenBox:
    case ITEM_TYPE::ORANGEBOX:
    case ITEM_TYPE::PURPLEBOX:
    case ITEM_TYPE::REDBOX:
    case ITEM_TYPE::YELLOWBOX:
      return true;
    default:
      return false;
  }
}

nlohmann::ordered_json targetsOf(itemGrid& board) {
  using nlohmann::ordered_json;
  StageLoader* sl = StageLoader::instance.get();
  ordered_json targets = ordered_json::array();
  // Slots count from 1 and all four are always written, so a reader can rely on the position.
  // Without a StageLoader the type is NONE and amount and colour are 0, but "left" still comes
  // from the board.
  for (int slot = 1; slot <= 4; ++slot) {
    ordered_json t;
    t["type"] = std::string(enumName(sl ? sl->targetType(slot) : TARGET_TYPE::NONE));
    t["amount"] = sl ? sl->targetAmount(slot) : 0;
    t["color"] = sl ? sl->targetColor(slot) : 0;
    t["left"] = board.TargetLeft(slot);
    targets.push_back(std::move(t));
  }
  return targets;
}

// Taps made ahead of the board, shown only when there are any.
void addTapsAhead(nlohmann::ordered_json& s, const itemGrid& board) {
  // The two keys are independent, and a missing key means there are none of that kind.
  if (board.TapsWaiting() > 0) s["tapsWaiting"] = board.TapsWaiting();
  if (board.DroppedTaps().empty()) return;
  nlohmann::ordered_json dropped = nlohmann::ordered_json::array();
  for (const itemGrid::DroppedTap& d : board.DroppedTaps()) dropped.push_back({{"i", d.i}, {"j", d.j}, {"why", d.why}});
  s["tapsDropped"] = std::move(dropped);
}
}  // namespace

nlohmann::ordered_json compactBoardState(tc::Engine& engine, itemGrid& board) {
  nlohmann::ordered_json s;
  s["state"] = std::string(enumName(board.state));
  s["moveLeft"] = board.moveLeft;
  s["score"] = board.score;
  s["targets"] = targetsOf(board);
  s["popups"] = openPopups(engine);
  addTapsAhead(s, board);
  return s;
}

nlohmann::ordered_json gridBoardState(tc::Engine& engine, itemGrid& board) {
  nlohmann::ordered_json s = compactBoardState(engine, board);
  const int rows = board.rows(), columns = board.columns();
  s["rows"] = rows;
  s["columns"] = columns;
  // Clamped at 0 because a negative count cast to size_t would ask for an enormous grid.
  std::vector<std::string> grid(static_cast<size_t>(std::max(rows, 0)),
                                std::string(static_cast<size_t>(std::max(columns, 0)), '.'));
  for (auto& ref : board.nodes) {
    Node* n = ref.get();
    Item* piece = n ? n->item.get() : nullptr;
    // The colour must fit one digit: 3 becomes '3', but 10 would give the character after '9', so
    // such a cell stays ".".
    if (!piece || !isPlainBox(piece->type) || piece->color < 1 || piece->color > 9) continue;
    // Keeps the indexing below inside the grid; i picks the row and j the column.
    if (n->i < 0 || n->i >= rows || n->j < 0 || n->j >= columns) continue;
    grid[static_cast<size_t>(n->i)][static_cast<size_t>(n->j)] = static_cast<char>('0' + piece->color);
  }
  s["grid"] = std::move(grid);
  return s;
}

nlohmann::ordered_json boardState(tc::Engine& engine, itemGrid& board) {
  using nlohmann::ordered_json;
  StageLoader* sl = StageLoader::instance.get();
  ordered_json s;
  s["level"] = sl ? sl->Stage : 0;
  s["rows"] = board.rows();
  s["columns"] = board.columns();
  s["state"] = std::string(enumName(board.state));
  s["lockSwap"] = board.lockSwap;
  s["moveLeft"] = board.moveLeft;
  s["score"] = board.score;
  s["star"] = board.star;
  s["targets"] = targetsOf(board);
  s["popups"] = openPopups(engine);
  addTapsAhead(s, board);
  CoreData* data = CoreData::instance.get();
  s["coins"] = data ? data->GetPlayerCoin() : 0;
  s["openedLevel"] = data ? data->GetOpendedLevel() : 1;
  s["booster"] = std::string(enumName(board.booster));
  ordered_json owned;
  // Walks the enum by value, so a booster placed outside these two ends is not reported.
  for (int k = static_cast<int>(BOOSTER_TYPE::SINGLE_BREAKER); k <= static_cast<int>(BOOSTER_TYPE::BEGIN_BOMB_BREAKER);
       ++k)
    owned[std::string(enumName(static_cast<BOOSTER_TYPE>(k)))] = Booster::Count(static_cast<BOOSTER_TYPE>(k));
  s["boosters"] = std::move(owned);
  ordered_json cells = ordered_json::array();
  for (auto& ref : board.nodes) {
    Node* n = ref.get();
    // Missing nodes are left out, so a cell must be found by its "i" and "j", not by its place in
    // the array.
    if (!n) continue;
    ordered_json c;
    c["i"] = n->i;
    c["j"] = n->j;
    c["tile"] = std::string(enumName(n->tile ? n->tile->type : TILE_TYPE::NONE));
    Item* piece = n->item.get();
    // An empty cell gives a JSON null here, which tells it apart from a piece whose colour is 0.
    if (piece)
      c["item"] = std::string(enumName(piece->type));
    else
      c["item"] = nullptr;
    c["color"] = piece ? piece->color : 0;
    c["next"] = std::string(enumName(piece ? piece->next : ITEM_TYPE::NONE));
    c["waffle"] = std::string(enumName(n->waffle ? n->waffle->type : WAFFLE_TYPE::NONE));
    c["cage"] = std::string(enumName(n->cage ? n->cage->type : LOCK_TYPE::NONE));
    cells.push_back(std::move(c));
  }
  s["cells"] = std::move(cells);
  return s;
}

// AcceptsTouches alone decides whether taps are taken; the rest only looks for the reason, and the
// first match is the one reported.
std::optional<std::string> whyNoTaps(tc::Engine& engine, itemGrid& board) {
  if (board.AcceptsTouches()) return std::nullopt;
  const std::vector<std::string> popups = openPopups(engine);
  std::string over;
  for (const std::string& p : popups) over += (over.empty() ? "" : ", ") + p;
  const std::string state(enumName(board.state));
  // Comes before the state test, which would otherwise tell the caller of an ended level to settle
  // first.
  if (board.Won() || board.Lost())
    return "the level has ended (" + std::string(board.Won() ? "won" : "lost") + ", state " + state + ")";
  if (board.state != GAME_STATE::WAITING_USER_SWAP)
    return "the board takes no tap in state " + state + (over.empty() ? "" : " (open: " + over + ")") +
           "; settle first";
  // From here on the state is WAITING_USER_SWAP, so what blocks the tap is a lock, the move count
  // or something on top.
  if (board.lockSwap) return "the board is still playing the last move (lockSwap); settle first";
  if (board.moveLeft < 1) return "no moves are left";
  if (Configuration* cfg = Configuration::instance.get(); cfg && cfg->touchIsSwallowed)
    return "a tutorial page holds the touch";
  if (!over.empty()) return "the board takes no tap while " + over + " is over it";
  return "the board takes no tap now: something over it holds its touches";
}

namespace {
// Gives null for a missing node as well as an empty one, so neighbours past the board's edge need
// no separate check.
const Item* pieceIn(const Node* n) { return n ? n->item.get() : nullptr; }
bool movable(const Node* n) {
  const Item* p = pieceIn(n);
  return p && p->Movable();
}
}  // namespace

bool hintStanding(const itemGrid& board) {
  StageLoader* sl = StageLoader::instance.get();
  for (const auto& ref : board.nodes) {
    const Node* n = ref.get();
    const Item* p = pieceIn(n);
    if (!p || !p->Movable()) continue;
    // All four sides are tried for each movable piece, so a rule may be written from one piece's
    // view: a colour cone is looked for only in p.
    const Node* sides[] = {n->LeftNeighbor(), n->RightNeighbor(), n->TopNeighbor(), n->BottomNeighbor()};
    for (const Node* side : sides) {
      const Item* q = pieceIn(side);
      if (p->type == ITEM_TYPE::ITEM_COLORCONE && movable(side)) return true;
      if (Item::IsBreaker(p->type) && q && Item::IsBreaker(q->type) && q->Movable()) return true;
      // Only p has to be movable here; the neighbour need only be matchable. The colour must also
      // be in use: with usingColors 1, 2 and 3, two adjacent pieces of colour 5 are no move.
      // Without a StageLoader this rule finds nothing.
      if (sl && p->Matchable() && q && q->Matchable() && q->color == p->color &&
          std::find(sl->usingColors.begin(), sl->usingColors.end(), p->color) != sl->usingColors.end())
        return true;
    }
  }
  return false;
}
