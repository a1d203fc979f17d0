#pragma once
// Small boards for tests: a level written from a picture of its cells, loaded into a fresh
// engine and played in the play scene.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "item_grid.h"
#include "tc/engine.h"

// A board's level state, set up directly where reaching it by play would take long, and the
// rules' own steps run on the scene's board by hand.
struct BoardTestAccess {
  static int& score(itemGrid& g) { return g.model_.score_; }
  static int& moveLeft(itemGrid& g) { return g.model_.moveLeft_; }
  static int& targetLeft(itemGrid& g, int slot) { return g.model_.targetLeft_[static_cast<size_t>(slot - 1)]; }
  static rules::Board& rules(itemGrid& g) { return g.model_; }
  // The tunables the rules took when the level started.
  static rules::Settings& settings(itemGrid& g) { return g.model_.settings_; }
  // The rules' piece a picture shows.
  static rules::Piece& piece(itemGrid& g, const Item* it) { return *g.model_.piece(it->id); }
  // A step of the rules run inside the board's frame, the pictures brought up to date after it.
  template <class F>
  static auto step(itemGrid& g, F f) {
    itemGrid::RulesCall call(g);
    if constexpr (std::is_void_v<decltype(f(g.model_))>) {
      f(g.model_);
      g.syncPictures();
    } else {
      auto r = f(g.model_);
      g.syncPictures();
      return r;
    }
  }
  static void Drop(itemGrid& g) {
    step(g, [](rules::Board& m) { m.Drop(); });
  }
  static void GenerateNewItems(itemGrid& g) {
    step(g, [](rules::Board& m) { m.GenerateNewItems(true, rules::Vec3::zero()); });
  }
  static void GenerateItem(itemGrid& g, int i, int j, ITEM_TYPE type) {
    step(g, [&](rules::Board& m) { m.GenerateItem(m.node(i, j), type); });
  }
  static bool InstantiateItem(itemGrid& g, int i, int j, ITEM_TYPE type) {
    return step(g, [&](rules::Board& m) { return m.InstantiateItem(m.node(i, j), type) != nullptr; });
  }
  static void HideHint(itemGrid& g) {
    step(g, [](rules::Board& m) { m.HideHint(); });
  }
  static bool FindHint(itemGrid& g) {
    return step(g,
                [](rules::Board& m) { return m.GetHintByRainbowItem() || m.GetHintByBreaker() || m.GetHintByColor(); });
  }
  static bool GetHintByColor(itemGrid& g) {
    return step(g, [](rules::Board& m) { return m.GetHintByColor(); });
  }
  static bool GenerateGingerbread(itemGrid& g) {
    return step(g, [](rules::Board& m) { return m.GenerateGingerbread(); });
  }
  static bool& generatingGingerbread(itemGrid& g) { return g.model_.generatingGingerbread_; }
  static int GingerbreadOnBoard(itemGrid& g) { return g.model_.GingerbreadOnBoard(); }
  static void ChangeColour(itemGrid& g, const Item* it, int colour) {
    step(g, [&](rules::Board& m) {
      rules::Piece* p = m.piece(it->id);
      p->color = colour;
      m.ChangeSpriteAndType(p, colour);
    });
  }
  static void ChangeToGingerbread(itemGrid& g, const Item* it, ITEM_TYPE rocket) {
    step(g, [&](rules::Board& m) { m.ChangeToGingerbread(m.piece(it->id), rocket); });
  }
  static void Destroy(itemGrid& g, const Item* it, bool forced = false) {
    step(g, [&](rules::Board& m) { m.Destroy(m.piece(it->id), forced); });
  }
  static size_t sameColorList(itemGrid& g) { return g.model_.sameColorList_.size(); }
  static int sameColorListFirstColour(itemGrid& g) {
    const rules::Piece* p = g.model_.piece(g.model_.sameColorList_.front());
    return p ? p->color : -1;
  }
  static Item* ovenTouchItem(itemGrid& g) { return g.pictureOf(g.model_.ovenTouchItem()); }
  static void SaveLevelInfo(itemGrid& g) {
    step(g, [](rules::Board& m) { m.SaveLevelInfo(); });
  }
  static size_t GetAllSpecialItems(itemGrid& g) { return g.model_.GetAllSpecialItems().size(); }
};

namespace board_test {

// Every tile name of the map editor's tileset, in id order.
const std::vector<std::string>& tileNames();

// A level drawn as text, one string per row.
//   tiles: '.' light, ':' dark, '#' hole, '|' pass-through
//   items: '-' none, '?' random, 'b' 'g' 'o' 'p' 'r' 'y' plain pieces, 'B' 'G' 'O' 'P' 'R' 'Y' column breakers,
//          '*' rainbow, 'x' breakable, 'm' one-layer mine, 'l' generic lego box, 'k' generic rocket toy;
//          anything else: a tile name given in `names`.
//   waffle: '1' '2' '3' layers, lock: 'c' cage; other characters: nothing.
struct LevelSpec {
  std::vector<std::string> tiles;
  std::vector<std::string> items;
  std::vector<std::string> waffle;
  std::vector<std::string> lock;
  std::map<char, std::string> names;
  std::map<std::string, nlohmann::json> properties;  // over the defaults below
  bool oldLayout = false;                            // properties as an object and the tileset's tiles keyed by id
};

// Defaults: all six colours of weight 1, 20 moves, target 1 = 10 blue pieces, stars 100/200/300.
nlohmann::json levelJson(const LevelSpec& layout);
int tileValue(const std::string& tileName);  // layer value of a tile name (id + 1)

// An engine on the source resources with the board's prefabs, scene and managers.
std::unique_ptr<tc::Engine> makeEngine();

// Loads the level text (failing the test when it is refused) and opens the play scene on it.
itemGrid& play(tc::Engine& engine, const nlohmann::json& level);
itemGrid& play(tc::Engine& engine, const LevelSpec& layout);

// --- playing a board

constexpr float kFrame = 1.0f / 60;
// Runs frames until the opening ends and taps are taken.
void skipOpening(tc::Engine& engine, itemGrid& g);
// Like play(), and then waits for the opening to end.
itemGrid& ready(tc::Engine& engine, const LevelSpec& layout);
// A press on the centre of cell (i, j) for one frame, then the release, through the real input.
void tapCell(tc::Engine& engine, itemGrid& g, int i, int j);
// The board waits for the player again: nothing destroying, falling or locked.
bool settled(const itemGrid& g);
// The level was won or lost.
bool levelEnded(const itemGrid& g);
// Runs frames until settled (or a popup ended the level); false when `maxSeconds` ran out.
bool settle(tc::Engine& engine, itemGrid& g, float maxSeconds = 30);
// Frames until `pred` holds; false when `maxSeconds` ran out.
template <class Pred>
bool runUntil(tc::Engine& engine, Pred pred, float maxSeconds = 10) {
  for (float t = 0; t < maxSeconds; t += kFrame) {
    if (pred()) return true;
    engine.frame(kFrame);
  }
  return pred();
}

// Every event the board raises, one line each ("moveSpent 19", "sound SwapAudio", "levelWon"),
// from the moment it is made.
class EventLog {
 public:
  explicit EventLog(itemGrid& g);
  std::vector<std::string> lines;
  // The lines that start with `prefix`.
  std::vector<std::string> only(const std::string& prefix) const;

 private:
  std::vector<tc::Subscription> subs_;
};

// The kind in a cell by its name, "-" for an empty cell.
std::string kindAt(const itemGrid& g, int i, int j);
Item* pieceAt(const itemGrid& g, int i, int j);
// Cells ("i,j") whose piece is being destroyed, in board order.
std::vector<std::string> destroyingCells(const itemGrid& g);
// Number of cells holding a piece of this kind.
int countKind(const itemGrid& g, ITEM_TYPE kind);

}  // namespace board_test
