// The shipped levels: each loads and builds without a word in the log, and each is content a
// player can finish (targets that the board can supply, sensible moves and star scores).
#include <gtest/gtest.h>

#include <set>

#include "board_test_support.h"
#include "configuration.h"
#include "stage_loader.h"
#include "tc/log.h"

namespace {

// What a built board offers at the start, to be compared with the level's targets. Waffles and
// mines are summed by layers, not by cells, because their targets are checked against layers.
struct Census {
  int playable = 0, holes = 0, passThrough = 0, waffleLayers = 0, cages = 0, mineLayers = 0, breakables = 0,
      legoBoxes = 0, collectibles = 0;
};

Census census(itemGrid& g) {
  Census c;
  for (auto& ref : g.nodes) {
    Node& n = *ref;
    if (n.CanStoreItem()) ++c.playable;
    if (n.tile->type == TILE_TYPE::NONE) ++c.holes;
    if (n.tile->type == TILE_TYPE::PASS_THROUGH) ++c.passThrough;
    // The enum's number is added as the layer count, so the waffle kinds must stay numbered by
    // their layers.
    if (n.waffle) c.waffleLayers += static_cast<int>(n.waffle->type);
    if (n.cage) ++c.cages;
    if (Item* p = n.item.get()) {
      // Mine kinds run in a row from one layer up, so the distance from the first plus one is the
      // layer count: MINE_3_LAYER is two past MINE_1_LAYER, which gives 3.
      if (p->IsChocolate()) c.mineLayers += static_cast<int>(p->type) - static_cast<int>(ITEM_TYPE::MINE_1_LAYER) + 1;
      if (p->IsMarshmallow()) ++c.breakables;
      if (p->IsRockCandy()) ++c.legoBoxes;
      if (p->IsCollectible()) ++c.collectibles;
    }
  }
  return c;
}

}  // namespace

TEST(ShippedLevels, LoadBuildAndCanBeFinished) {
  std::set<TARGET_TYPE> kinds;
  int withHoles = 0, withPassThrough = 0;
  std::set<std::vector<TILE_TYPE>> shapes;
  // Each level gets a new engine, so nothing carries over but the sets and counters above, which
  // are judged after the loop.
  for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999}) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto engine = board_test::makeEngine();
    // The capture starts before the level is read, so it sees messages from loading as well as
    // from building.
    tc::LogCapture log;
    StageLoader& s = *StageLoader::instance;
    s.Stage = level;
    ASSERT_TRUE(s.LoadLevel(false)) << s.lastError();
    engine->loadSceneNow("Play");
    engine->runFor(2.1f);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    itemGrid& g = *engine->find("Board")->getComponent<itemGrid>();
    EXPECT_EQ(g.state, GAME_STATE::WAITING_USER_SWAP);

    EXPECT_LE(s.row, 9);
    EXPECT_LE(s.column, 9);
    EXPECT_GE(s.moves, 10);
    EXPECT_LE(s.moves, 40);
    EXPECT_LT(0, s.score_Star_1);
    EXPECT_LT(s.score_Star_1, s.score_Star_2);
    EXPECT_LT(s.score_Star_2, s.score_Star_3);
    // The top star asks for about the score of a good game: no more than ten pieces' worth per
    // move, and for the moves left at the end, the bonus breakers' nine pieces each.
    const Configuration& cfg = *Configuration::instance;
    // With 20 moves and a scoreItem of 10, the first part allows 20 * 10 * 10 = 2000.
    EXPECT_LE(s.score_Star_3, s.moves * 10 * cfg.scoreItem + s.moves * 9 * cfg.finishedScoreItem);
    EXPECT_FALSE(s.targetlbl.empty());
    EXPECT_GE(s.usingColors.size(), 3u);

    Census c = census(g);
    EXPECT_GE(c.playable, 30);
    // Adds one for a level with holes, however many it has.
    withHoles += c.holes > 0;
    withPassThrough += c.passThrough > 0;
    shapes.insert(s.tileLayerData);
    int targets = 0;
    for (int slot = 1; slot <= 4; ++slot) {
      TARGET_TYPE t = s.targetType(slot);
      int amount = s.targetAmount(slot), color = s.targetColor(slot);
      if (t == TARGET_TYPE::NONE) continue;
      SCOPED_TRACE("target " + std::to_string(slot));
      ++targets;
      kinds.insert(t);
      EXPECT_GT(amount, 0);
      switch (t) {
        case TARGET_TYPE::ITEM: {
          auto& cs = s.usingColors;
          EXPECT_NE(std::find(cs.begin(), cs.end(), color), cs.end()) << "the colour must come onto the board";
          break;
        }
        case TARGET_TYPE::WAFFLE:
          EXPECT_LE(amount, c.waffleLayers);
          break;
        case TARGET_TYPE::LOCK:
          EXPECT_LE(amount, c.cages);
          break;
        case TARGET_TYPE::TOYMINE:
          EXPECT_LE(amount, c.mineLayers);
          break;
        case TARGET_TYPE::ROCK_CANDY:
          EXPECT_LE(amount, c.legoBoxes);
          break;
        case TARGET_TYPE::BREAKABLE:
          // The check runs the other way here: the board may start with fewer breakables than the
          // target, but not with more than the target plus the level's allowance. A target of 10
          // with an allowance of 2 permits 12.
          EXPECT_LE(c.breakables, amount + s.marshmallowMoreThanTarget);
          break;
        case TARGET_TYPE::ROCKET:
          EXPECT_FALSE(s.rocketToys.empty());
          EXPECT_GE(s.maxRockettoys, 1);
          // Markers are column numbers, and each must end in a bottom cell that can hold a piece.
          // An empty list would pass this loop unseen, hence the separate check after it.
          for (int col : s.rocketToysMarkers)
            EXPECT_TRUE(g.GetNode(s.row - 1, col) && g.GetNode(s.row - 1, col)->CanStoreItem());
          EXPECT_FALSE(s.rocketToysMarkers.empty());
          break;
        case TARGET_TYPE::COLLECTIBLE: {
          EXPECT_GE(color, 1);
          EXPECT_LE(color, 20);
          EXPECT_GE(s.collectibleMaxOnBoard, 1);
          // A column counts as an exit only when its bottom cell can hold a piece, while markers
          // for single cells count as listed. One exit of either sort is enough.
          int exits = 0;
          for (int col : s.collectibleCollectColumnMarkers)
            exits += g.GetNode(s.row - 1, col) && g.GetNode(s.row - 1, col)->CanStoreItem();
          EXPECT_GE(exits + static_cast<int>(s.collectibleCollectNodeMarkers.size()), 1);
          break;
        }
        case TARGET_TYPE::COLUMN_ROW_BREAKER:
        case TARGET_TYPE::BOMB_BREAKER:
        case TARGET_TYPE::X_BREAKER:
        case TARGET_TYPE::COLORCONE:
          break;
        // A new target kind fails here until it gets its own case.
        default:
          ADD_FAILURE() << "a target the board never counts down: " << enumName(t);
      }
    }
    EXPECT_GE(targets, 1);
  }
  EXPECT_GE(kinds.size(), 8u) << "the levels ask for many kinds of things";
  EXPECT_GE(withHoles, 5);
  EXPECT_GE(withPassThrough, 2);
  EXPECT_GE(shapes.size(), 8u);
}

TEST(ShippedLevels, OpenInTheMapEditorWithTheSharedTileset) {
  auto engine = board_test::makeEngine();
  auto tileset = engine->resources().text("Levels/tileset");
  ASSERT_TRUE(tileset);
  auto ts = nlohmann::json::parse(*tileset);
  EXPECT_EQ(ts["type"], "tileset");
  std::set<std::string> names;
  // Image paths are reduced to kind names by the loader's own rule. Extra names in the tileset are
  // allowed, missing ones are not.
  for (auto& t : ts["tiles"]) names.insert(StageLoader::TileNameOfImage(t["image"].get<std::string>()));
  // The tileset names every kind a level can hold.
  for (const std::string& n : board_test::tileNames()) EXPECT_TRUE(names.count(n)) << n;
  for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999}) {
    auto doc = nlohmann::json::parse(*engine->resources().text("Levels/" + std::to_string(level)));
    EXPECT_EQ(doc["type"], "map");
    EXPECT_EQ(doc["orientation"], "orthogonal");
    EXPECT_EQ(doc["tilesets"][0]["source"], "tileset.json");
    EXPECT_TRUE(doc["properties"].is_array());
  }
}
