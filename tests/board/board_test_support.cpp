/*
 * Builds a small level from text pictures, plays it in an engine and reads the board back for
 * tests. A LevelSpec goes through levelJson, which turns characters into tile values by way of
 * tileNames, and play hands the resulting text to the StageLoader before it loads the scene. From
 * there tapCell sends input, settle runs frames until the board rests or the level ends, and
 * pieceAt and kindAt look into cells. makeEngine must come first, because play loads the scene
 * registered there. EventLog listens beside this path and records events as text.
 */
#include "board_test_support.h"

#include <gtest/gtest.h>

#include "board_prefabs.h"
#include "board_scene.h"
#include "configuration.h"
#include "stage_loader.h"

using nlohmann::json;

namespace board_test {

// The position in this list is the tile's id, so inserting or reordering a name shifts the values
// of those after it. The 13 general names take ids 0 to 12, the six colours with seven kinds each
// 13 to 54, the mines 55 to 60 and the collectibles 61 to 80.
const std::vector<std::string>& tileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"none_tile",       "pass_through_tile", "light_tile", "dark_tile",
                                  "waffle_1",        "waffle_2",          "waffle_3",   "Lock",
                                  "random_item",     "colorcone",         "breakable",  "generic_CollectableToy",
                                  "generic_lego_box"};
    // Colour by colour, not kind by kind: bluebox is id 13, blue_column 14, and greenbox comes
    // seven after bluebox at 20.
    const char* words[] = {"blue", "green", "orange", "purple", "red", "yellow"};
    for (const char* w : words)
      for (const char* suffix : {"box", "_column", "_row", "_bomb", "_cross", "_CollectableToy", "_lego_box"})
        n.push_back(std::string(w) + suffix);
    for (int k = 1; k <= 6; ++k) n.push_back("toymine_" + std::to_string(k));
    for (int k = 1; k <= 20; ++k) n.push_back("collectible_" + std::to_string(k));
    return n;
  }();
  return names;
}

// Ids start at 0 but layer values at 1, since 0 means an empty cell: bluebox, id 13, gives 14. An
// unknown name fails the test and still returns 0, so the caller goes on with an empty cell.
int tileValue(const std::string& name) {
  const auto& names = tileNames();
  for (size_t k = 0; k < names.size(); ++k)
    if (names[k] == name) return static_cast<int>(k) + 1;
  ADD_FAILURE() << "no tile named " << name;
  return 0;
}

namespace {

// The level's own names are looked up first, so a spec can give a table character another meaning.
// A character found in neither place gives an empty string, which levelJson writes as 0.
std::string itemName(char c, const LevelSpec& layout) {
  static const std::map<char, std::string> table = {
      {'?', "random_item"},   {'b', "bluebox"},          {'g', "greenbox"},
      {'o', "orangebox"},     {'p', "purplebox"},        {'r', "redbox"},
      {'y', "yellowbox"},     {'B', "blue_column"},      {'G', "green_column"},
      {'O', "orange_column"}, {'P', "purple_column"},    {'R', "red_column"},
      {'Y', "yellow_column"}, {'*', "colorcone"},        {'x', "breakable"},
      {'m', "toymine_1"},     {'l', "generic_lego_box"}, {'k', "generic_CollectableToy"}};
  if (auto it = layout.names.find(c); it != layout.names.end()) return it->second;
  if (auto it = table.find(c); it != table.end()) return it->second;
  return "";
}

}  // namespace

json levelJson(const LevelSpec& layout) {
  // The first row sets the width. The tiles rows are indexed directly up to that width, so none
  // may be shorter than the first.
  const int rows = static_cast<int>(layout.tiles.size());
  const int cols = rows ? static_cast<int>(layout.tiles[0].size()) : 0;
  // Lets the other layers be left out or have short rows: a cell outside the picture reads as '-'.
  auto at = [](const std::vector<std::string>& layer, int i, int j) {
    return static_cast<size_t>(i) < layer.size() && static_cast<size_t>(j) < layer[i].size() ? layer[i][j] : '-';
  };
  json tiles = json::array(), waffles = json::array(), items = json::array(), locks = json::array();
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      char t = layout.tiles[i][j];
      // Any character other than the three listed becomes a light tile, so a typing slip in the
      // tiles picture goes unnoticed.
      tiles.push_back(tileValue(t == '#'   ? "none_tile"
                                : t == '|' ? "pass_through_tile"
                                : t == ':' ? "dark_tile"
                                           : "light_tile"));
      char w = at(layout.waffle, i, j);
      waffles.push_back(w >= '1' && w <= '3' ? tileValue(std::string("waffle_") + w) : 0);
      std::string n = itemName(at(layout.items, i, j), layout);
      items.push_back(n.empty() ? 0 : tileValue(n));
      locks.push_back(at(layout.lock, i, j) == 'c' ? tileValue("Lock") : 0);
    }
  // The arrays were filled row by row, so cell (i, j) sits at index i * cols + j of the data.
  auto layer = [&](const char* name, json data) {
    return json{{"name", name}, {"type", "tilelayer"}, {"width", cols}, {"height", rows}, {"data", std::move(data)}};
  };
  std::map<std::string, json> props = {{"items", "1,1,1,1,1,1"},
                                       {"items_weight", "1,1,1,1,1,1"},
                                       {"moves", 20},
                                       {"target_1", "2,10,1"},
                                       {"target_2", ""},
                                       {"target_3", ""},
                                       {"target_4", ""},
                                       {"score_star_1", 100},
                                       {"score_star_2", 200},
                                       {"score_star_3", 300},
                                       {"doll", 1},
                                       {"target_lbl", "test"}};
  // A null value removes a default altogether, which lets a test describe a level that lacks the
  // property; any other value replaces the default or adds a new key.
  for (auto& [k, v] : layout.properties) {
    if (v.is_null())
      props.erase(k);
    else
      props[k] = v;
  }
  json level = {{"width", cols}, {"height", rows}, {"type", "map"}};
  level["layers"] =
      json::array({layer("Tiles", tiles), layer("breakable", waffles), layer("items", items), layer("Lock", locks)});
  // With firstgid 1, a layer value minus 1 is the tile's id, which agrees with tileValue.
  json tileset = {{"firstgid", 1}, {"name", "test"}};
  const auto& names = tileNames();
  // Both forms carry the same ids and properties. Here ids are object keys written as text and the
  // properties are plain members; in the other form each is an array entry, and a property also
  // states its type.
  if (layout.oldLayout) {
    json t = json::object();
    for (size_t k = 0; k < names.size(); ++k) t[std::to_string(k)] = {{"image", "../art/" + names[k] + ".png"}};
    tileset["tiles"] = t;
    json p = json::object();
    for (auto& [k, v] : props) p[k] = v;
    level["properties"] = p;
  } else {
    json t = json::array();
    for (size_t k = 0; k < names.size(); ++k) t.push_back({{"id", k}, {"image", "tiles/" + names[k] + ".png"}});
    tileset["tiles"] = t;
    json p = json::array();
    for (auto& [k, v] : props) p.push_back({{"name", k}, {"type", v.is_number() ? "int" : "string"}, {"value", v}});
    level["properties"] = p;
  }
  level["tilesets"] = json::array({tileset});
  return level;
}

std::unique_ptr<tc::Engine> makeEngine() {
  tc::EngineConfig cfg;
  cfg.resourceRoots = {TC_SOURCE_DIR "/resources"};
  auto e = std::make_unique<tc::Engine>(std::move(cfg));
  registerBoardPrefabs(*e);
  // The board alone: its tests see it through its state and its events.
  e->registerScene(kPlaySceneName, [](tc::Engine& engine) { buildBoardScene(engine); });
  // Comes before the use of Configuration::instance below, which has to exist by then.
  ensureBoardManagers(*e);
  // Boards drawn for tests hold colours their level does not deal, which the hint search would
  // take for a board without moves and recolour; the hint tests switch it back on.
  Configuration::instance->showHint = false;
  return e;
}

// The level text has to be loaded before the scene, whose board is made from it. One frame is run,
// so the opening is still going on when this returns; use ready() for a board that takes taps. A
// refused level is recorded as a failure but does not stop the function.
itemGrid& play(tc::Engine& engine, const json& level) {
  StageLoader* sl = StageLoader::instance.get();
  sl->Stage = StageLoader::kTestLevel;
  EXPECT_TRUE(sl->LoadLevelText(level.dump(), "test level", nullptr)) << sl->lastError();
  engine.loadSceneNow(kPlaySceneName);
  engine.frame(1.0f / 60);
  return *engine.find("Board")->getComponent<itemGrid>();
}

itemGrid& play(tc::Engine& engine, const LevelSpec& layout) { return play(engine, levelJson(layout)); }

// Gives the opening 5 seconds of game time. A timeout is recorded as a failure and the test goes
// on.
void skipOpening(tc::Engine& engine, itemGrid& g) {
  EXPECT_TRUE(runUntil(
      engine, [&] { return g.state == GAME_STATE::WAITING_USER_SWAP; }, 5))
      << "the opening never ended";
}

itemGrid& ready(tc::Engine& engine, const LevelSpec& layout) {
  itemGrid& g = play(engine, layout);
  skipOpening(engine, g);
  return g;
}

// Goes from the cell's local position to world and then to screen, so the tap takes the same way
// as a player's. Two frames have passed on return and the effects of the tap may still be running;
// call settle before checking a final state.
void tapCell(tc::Engine& engine, itemGrid& g, int i, int j) {
  tc::Vec3 world = g.transform().transformPoint(g.NodeLocalPosition(i, j));
  tc::Vec2 screen = engine.worldToScreen(world);
  engine.input().press(screen);
  engine.frame(kFrame);
  engine.input().release(screen);
  engine.frame(kFrame);
}

// The state alone is not enough: pieces may still be moving or taps queued while the board already
// reports that it waits. Nodes and pieces may be null and are passed over.
bool settled(const itemGrid& g) {
  if (g.state != GAME_STATE::WAITING_USER_SWAP || g.lockSwap) return false;
  if (g.Settling() || g.TapsWaiting() > 0) return false;
  for (auto& n : g.nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && (p->destroying || p->dropping)) return false;
  return true;
}

bool levelEnded(const itemGrid& g) { return g.Won() || g.Lost(); }

// True also means a won or lost level, so a test that cares must ask which. The condition is
// tested before the first frame, so a board already at rest returns at once without running one.
bool settle(tc::Engine& engine, itemGrid& g, float maxSeconds) {
  // The bonus phase of a win holds the board in other states until the level is won.
  return runUntil(
      engine, [&] { return settled(g) || levelEnded(g); }, maxSeconds);
}

// The handlers keep a pointer to this log through add, so it must stay at the address where it was
// built for as long as they can be called.
EventLog::EventLog(itemGrid& g) {
  auto& ev = g.events;
  auto add = [this](std::string line) { lines.push_back(std::move(line)); };
  // Makes a handler for events that carry one number, giving lines such as "moveSpent 19".
  auto number = [add](const char* what) {
    return [add, what](int n) { add(std::string(what) + " " + std::to_string(n)); };
  };
  // There is no default case, so a compiler that checks enum switches can point out a new notice;
  // the "?" covers a value outside the list.
  auto notice = [](BoardNotice n) {
    switch (n) {
      case BoardNotice::TARGETS:
        return "TARGETS";
      case BoardNotice::PLUS_5_MOVES:
        return "PLUS_5_MOVES";
      case BoardNotice::COMPLETED:
        return "COMPLETED";
      case BoardNotice::NO_MATCHES:
        return "NO_MATCHES";
    }
    return "?";
  };
  subs_.push_back(ev.sound.subscribe([add](const char* op) { add(std::string("sound ") + op); }));
  subs_.push_back(ev.moveSpent.subscribe(number("moveSpent")));
  subs_.push_back(ev.movesGranted.subscribe(number("movesGranted")));
  subs_.push_back(ev.scoreChanged.subscribe(number("scoreChanged")));
  subs_.push_back(ev.passSettled.subscribe(number("passSettled")));
  subs_.push_back(ev.targetCollected.subscribe(
      [add](const TargetCollected& t) { add("targetCollected " + std::to_string(t.slot) + " " + t.name); }));
  subs_.push_back(ev.specialFired.subscribe([add](ITEM_TYPE t) { add("specialFired " + std::string(enumName(t))); }));
  subs_.push_back(
      ev.noticeShown.subscribe([add, notice](BoardNotice n) { add(std::string("noticeShown ") + notice(n)); }));
  subs_.push_back(
      ev.noticeHidden.subscribe([add, notice](BoardNotice n) { add(std::string("noticeHidden ") + notice(n)); }));
  subs_.push_back(ev.tutorialTurn.subscribe([add] { add("tutorialTurn"); }));
  subs_.push_back(ev.boosterUsed.subscribe([add](BOOSTER_TYPE b) { add("boosterUsed " + std::string(enumName(b))); }));
  subs_.push_back(
      ev.boosterFired.subscribe([add](BOOSTER_TYPE b) { add("boosterFired " + std::string(enumName(b))); }));
  subs_.push_back(ev.levelWon.subscribe([add] { add("levelWon"); }));
  subs_.push_back(ev.levelLost.subscribe([add] { add("levelLost"); }));
  subs_.push_back(ev.levelResult.subscribe(
      [add](int level, int score) { add("levelResult " + std::to_string(level) + " " + std::to_string(score)); }));
}

// Matches at the start of a line only and keeps the order of arrival: "booster" picks both
// "boosterUsed ..." and "boosterFired ...".
std::vector<std::string> EventLog::only(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Null stands both for a cell without a node and for a node without a piece; kindAt shows both as
// "-".
Item* pieceAt(const itemGrid& g, int i, int j) {
  Node* n = g.GetNode(i, j);
  return n ? n->item.get() : nullptr;
}

std::string kindAt(const itemGrid& g, int i, int j) {
  Item* p = pieceAt(g, i, j);
  return p ? std::string(enumName(p->type)) : "-";
}

std::vector<std::string> destroyingCells(const itemGrid& g) {
  std::vector<std::string> out;
  for (auto& n : g.nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && p->destroying)
      out.push_back(std::to_string(n->i) + "," + std::to_string(n->j));
  return out;
}

// Compares the exact type, so a red bomb is not counted as a red box, nor together with a green
// bomb.
int countKind(const itemGrid& g, ITEM_TYPE kind) {
  int count = 0;
  for (auto& n : g.nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && p->type == kind) ++count;
  return count;
}

}  // namespace board_test
