// Kind numbers, predicates, conversions, resource paths, tunables and the two managers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "board_test_support.h"
#include "configuration.h"
#include "item.h"
#include "stage_loader.h"
#include "tc/log.h"

using T = ITEM_TYPE;

// Pins the numbers behind the kinds, because kinds are reached by arithmetic on a colour. For red,
// colour 5, the plain box is 4 * 5 - 1 = 19, the column 20, the row 21, the bomb 22 and the cross
// 47 + 5 = 52.
TEST(BoardModel, ColouredFamiliesFollowTheirArithmetic) {
  const char* plain[] = {"BlueBox", "GreenBox", "ORANGEBOX", "PURPLEBOX", "REDBOX", "YELLOWBOX"};
  for (int c = 1; c <= 6; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(enumName(static_cast<T>(4 * c - 1)), plain[c - 1]);
    EXPECT_EQ(enumName(static_cast<T>(4 * c)), std::string(plain[c - 1]) + "_COLUMN");
    EXPECT_EQ(enumName(static_cast<T>(4 * c + 1)), std::string(plain[c - 1]) + "_ROW");
    EXPECT_EQ(enumName(static_cast<T>(4 * c + 2)), std::string(plain[c - 1]) + "_BOMB");
    EXPECT_EQ(enumName(static_cast<T>(47 + c)), std::string(plain[c - 1]) + "_Cross");
    EXPECT_EQ(enumName(static_cast<T>(28 + c)), "ROCKET_" + std::to_string(c));
    EXPECT_EQ(enumName(static_cast<T>(41 + c)), "ROCK_CANDY_" + std::to_string(c));
    EXPECT_EQ(enumName(static_cast<T>(34 + c)), "MINE_" + std::to_string(c) + "_LAYER");
  }
  // These close the gaps between the families: 27 follows the yellow bomb at 26, 28 and 41 stand
  // right before the rocket and lego families, and 54 follows the last cross at 53. A kind
  // inserted among them would break the formulas above.
  EXPECT_EQ(static_cast<int>(T::BREAKABLE), 27);
  EXPECT_EQ(static_cast<int>(T::ROCKET_RANDOM), 28);
  EXPECT_EQ(static_cast<int>(T::ROCK_CANDY_RANDOM), 41);
  EXPECT_EQ(static_cast<int>(T::COLLECTIBLE_1), 54);
  EXPECT_EQ(static_cast<int>(T::COLLECTIBLE_20), 73);
  EXPECT_EQ(enumName(TILE_TYPE::DARD_TILE), "DARD_TILE");
  EXPECT_EQ(enumName(BREAKER_EFFECT::NONE), "NONE");
  EXPECT_EQ(static_cast<int>(BREAKER_EFFECT::NONE), 8);
  EXPECT_EQ(enumName(TARGET_TYPE::ROCK_CANDY), "ROCK_CANDY");
  EXPECT_EQ(enumName(GAME_STATE::DESTROYING_ITEMS), "DESTROYING_ITEMS");
  // 74 is one past the last kind, and a number without a name gives a question mark.
  EXPECT_EQ(enumName(static_cast<T>(74)), "?");
  // Name and number must convert back and forth without loss, which also means that no two kinds
  // share a name.
  for (int v = 0; v < kItemTypeCount; ++v) EXPECT_EQ(itemTypeFromName(enumName(static_cast<T>(v))), static_cast<T>(v));
}

// The predicates used here take a bare kind, so they answer by kind alone and know nothing of a
// cage or a piece being destroyed.
TEST(BoardModel, KindPredicates) {
  struct Case {
    T type;
    bool movable, matchable, destroyable, cookie, breaker;
    int color;
  };
  // The placeholder kinds and NONE come out as movable, matchable and destroyable, so a yes does
  // not prove that there is a piece. Collectibles split at 10: from there on they match, below
  // they only move. Lego boxes have a colour but neither move nor match.
  const Case cases[] = {
      {T::BlueBox, true, true, true, true, false, 1},
      {T::YELLOWBOX, true, true, true, true, false, 6},
      {T::GreenBox_COLUMN, true, true, true, false, true, 2},
      {T::REDBOX_ROW, true, true, true, false, true, 5},
      {T::ORANGEBOX_BOMB, true, true, true, false, true, 3},
      {T::PURPLEBOX_Cross, true, true, true, false, true, 4},
      {T::ITEM_COLORCONE, true, false, true, false, false, 0},
      {T::BREAKABLE, true, false, true, false, false, 0},
      {T::ROCKET_1, true, true, true, false, false, 1},
      {T::ROCKET_6, true, true, true, false, false, 6},
      {T::MINE_1_LAYER, false, false, true, false, false, 0},
      {T::MINE_6_LAYER, false, false, true, false, false, 0},
      {T::ROCK_CANDY_3, false, false, true, false, false, 3},
      {T::COLLECTIBLE_1, true, false, false, false, false, 1},
      {T::COLLECTIBLE_9, true, false, false, false, false, 9},
      {T::COLLECTIBLE_10, true, true, false, false, false, 10},
      {T::COLLECTIBLE_20, true, true, false, false, false, 20},
      {T::ITEM_RAMDOM, true, true, true, false, false, 0},
      {T::ROCK_CANDY_RANDOM, true, true, true, false, false, 0},
      {T::NONE, true, true, true, false, false, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(enumName(c.type));
    EXPECT_EQ(Item::Movable(c.type), c.movable);
    EXPECT_EQ(Item::Matchable(c.type), c.matchable);
    EXPECT_EQ(Item::Destroyable(c.type), c.destroyable);
    EXPECT_EQ(Item::IsCookie(c.type), c.cookie);
    EXPECT_EQ(Item::IsBreaker(c.type), c.breaker);
    EXPECT_EQ(Item::ColorOf(c.type), c.color);
  }
  // Each family predicate is true for exactly its own kinds.
  std::multiset<std::string> seen;
  for (int v = 0; v < kItemTypeCount; ++v) {
    T t = static_cast<T>(v);
    if (Item::IsColumnBreaker(t)) seen.insert("column");
    if (Item::IsRowBreaker(t)) seen.insert("row");
    if (Item::IsBombBreaker(t)) seen.insert("bomb");
    if (Item::IsXBreaker(t)) seen.insert("x");
    if (Item::IsGingerbread(t)) seen.insert("rocket");
    if (Item::IsChocolate(t)) seen.insert("mine");
    if (Item::IsRockCandy(t)) seen.insert("lego");
    if (Item::IsCollectible(t)) seen.insert("collectible");
    if (Item::IsMarshmallow(t)) seen.insert("breakable");
  }
  // A total of six says how many kinds pass, not which. The test of kinds made from a number shows
  // that the right six pass; together they rule out an extra kind.
  for (const char* family : {"column", "row", "bomb", "x", "rocket", "mine", "lego"}) EXPECT_EQ(seen.count(family), 6u);
  EXPECT_EQ(seen.count("collectible"), 20u);
  EXPECT_EQ(seen.count("breakable"), 1u);
}

// Each conversion keeps the colour and changes the shape, so a red row asked for a bomb gives the
// red bomb. It works for plain boxes and their breakers; kinds outside those families give NONE,
// even a rocket toy, which has a colour.
TEST(BoardModel, KindConversions) {
  struct Case {
    T check, cookie, column, row, bomb, cross;
  };
  const Case cases[] = {
      {T::BlueBox, T::BlueBox, T::BlueBox_COLUMN, T::BlueBox_ROW, T::BlueBox_BOMB, T::BlueBox_Cross},
      {T::REDBOX_ROW, T::REDBOX, T::REDBOX_COLUMN, T::REDBOX_ROW, T::REDBOX_BOMB, T::REDBOX_Cross},
      {T::YELLOWBOX_Cross, T::YELLOWBOX, T::YELLOWBOX_COLUMN, T::YELLOWBOX_ROW, T::YELLOWBOX_BOMB, T::YELLOWBOX_Cross},
      {T::GreenBox_BOMB, T::GreenBox, T::GreenBox_COLUMN, T::GreenBox_ROW, T::GreenBox_BOMB, T::GreenBox_Cross},
      {T::ITEM_COLORCONE, T::NONE, T::NONE, T::NONE, T::NONE, T::NONE},
      {T::ROCKET_3, T::NONE, T::NONE, T::NONE, T::NONE, T::NONE},
      {T::ROCK_CANDY_2, T::NONE, T::NONE, T::NONE, T::NONE, T::NONE},
      {T::BREAKABLE, T::NONE, T::NONE, T::NONE, T::NONE, T::NONE},
      {T::COLLECTIBLE_12, T::NONE, T::NONE, T::NONE, T::NONE, T::NONE},
      {T::ITEM_RAMDOM, T::NONE, T::NONE, T::NONE, T::NONE, T::NONE},
      {T::NONE, T::NONE, T::NONE, T::NONE, T::NONE, T::NONE},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(enumName(c.check));
    EXPECT_EQ(Item::GetCookie(c.check), c.cookie);
    EXPECT_EQ(Item::GetColumnBreaker(c.check), c.column);
    EXPECT_EQ(Item::GetRowBreaker(c.check), c.row);
    EXPECT_EQ(Item::GetBombBreaker(c.check), c.bomb);
    EXPECT_EQ(Item::GetXBreaker(c.check), c.cross);
  }
  // The direction is compared by size, without sign: x must be larger than y for a row. So (-2, 1)
  // is a row, while a tie such as (1, 1) or no movement at all falls to a column.
  EXPECT_EQ(Item::GetColRowBreaker(T::BlueBox, {0, 0, 0}), T::BlueBox_COLUMN);
  EXPECT_EQ(Item::GetColRowBreaker(T::BlueBox, {1, 0.5f, 0}), T::BlueBox_ROW);
  EXPECT_EQ(Item::GetColRowBreaker(T::BlueBox, {1, 1, 0}), T::BlueBox_COLUMN);
  EXPECT_EQ(Item::GetColRowBreaker(T::BlueBox, {-2, 1, 0}), T::BlueBox_ROW);
  EXPECT_EQ(Item::GetColRowBreaker(T::ROCKET_1, {1, 0, 0}), T::NONE);
}

TEST(BoardModel, KindsMadeFromANumberAreTheOnesThatNumberNames) {
  // Pairs the function that makes a kind from a number with the predicate that recognises it, so
  // one loop can check families of different sizes.
  struct Case {
    const char* family;
    ITEM_TYPE (*make)(int);
    bool (*is)(ITEM_TYPE);
    int count;
    T first, last;
  };
  const Case cases[] = {
      {"piece", Item::CookieOf, Item::IsCookie, 6, T::BlueBox, T::YELLOWBOX},
      {"column breaker", Item::ColumnBreakerOf, Item::IsColumnBreaker, 6, T::BlueBox_COLUMN, T::YELLOWBOX_COLUMN},
      {"row breaker", Item::RowBreakerOf, Item::IsRowBreaker, 6, T::BlueBox_ROW, T::YELLOWBOX_ROW},
      {"bomb breaker", Item::BombBreakerOf, Item::IsBombBreaker, 6, T::BlueBox_BOMB, T::YELLOWBOX_BOMB},
      {"X breaker", Item::XBreakerOf, Item::IsXBreaker, 6, T::BlueBox_Cross, T::YELLOWBOX_Cross},
      {"rocket toy", Item::RocketOf, Item::IsGingerbread, 6, T::ROCKET_1, T::ROCKET_6},
      {"lego box", Item::RockCandyOf, Item::IsRockCandy, 6, T::ROCK_CANDY_1, T::ROCK_CANDY_6},
      {"toy mine", Item::ToyMineOf, Item::IsChocolate, 6, T::MINE_1_LAYER, T::MINE_6_LAYER},
      {"collectible", Item::CollectibleOf, Item::IsCollectible, 20, T::COLLECTIBLE_1, T::COLLECTIBLE_20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(c.make(1), c.first);
    EXPECT_EQ(c.make(c.count), c.last);
    EXPECT_EQ(c.make(0), T::NONE);
    // Out-of-range numbers must be refused and not computed: a seventh column breaker would be 4 *
    // 7 = 28, which is the random rocket kind.
    EXPECT_EQ(c.make(c.count + 1), T::NONE);
    for (int n = 1; n <= c.count; ++n) {
      EXPECT_TRUE(c.is(c.make(n))) << n;
      // A mine's number is its layers; every other number is the colour the piece carries.
      EXPECT_EQ(c.make == Item::ToyMineOf ? Item::MineLayers(c.make(n)) : Item::ColorOf(c.make(n)), n);
    }
  }
  // Zero means not a mine, since a mine has at least one layer.
  EXPECT_EQ(Item::MineLayers(T::BlueBox), 0);
}

TEST(BoardModel, ResourcePaths) {
  struct Case {
    std::string path, expected;
  };
  // File names do not follow the enum names: the ROCK_CANDY kinds are lego boxes and the
  // COLLECTIBLE ones toys. Random kinds and NONE give an empty path, so a caller can tell that
  // there is no prefab to load.
  const Case cases[] = {
      {Configuration::PathForItem(T::BlueBox), "Prefabs/items/bluebox"},
      {Configuration::PathForItem(T::ORANGEBOX_ROW), "Prefabs/items/orange_row"},
      {Configuration::PathForItem(T::REDBOX_BOMB), "Prefabs/items/red_bomb"},
      {Configuration::PathForItem(T::YELLOWBOX_Cross), "Prefabs/items/yellow_cross"},
      {Configuration::PathForItem(T::GreenBox_COLUMN), "Prefabs/items/green_column"},
      {Configuration::PathForItem(T::ITEM_COLORCONE), "Prefabs/items/colorcone"},
      {Configuration::PathForItem(T::BREAKABLE), "Prefabs/Collectable Items/breakable"},
      {Configuration::PathForItem(T::ROCKET_4), "Prefabs/Collectable Items/rocket_4"},
      {Configuration::PathForItem(T::MINE_6_LAYER), "Prefabs/Collectable Items/toymine_6"},
      {Configuration::PathForItem(T::ROCK_CANDY_1), "Prefabs/Collectable Items/lego_box_1"},
      {Configuration::PathForItem(T::COLLECTIBLE_20), "Prefabs/Collectable Items/toy_20"},
      {Configuration::PathForItem(T::ITEM_RAMDOM), ""},
      {Configuration::PathForItem(T::ROCKET_RANDOM), ""},
      {Configuration::PathForItem(T::NONE), ""},
      {Configuration::Item3Row(), "Prefabs/items/orange_row"},
      {Configuration::Item6Column(), "Prefabs/items/yellow_column"},
      {Configuration::BreakerExplosion4(), "Effects/Purple Bomb Explosion"},
      {Configuration::OrangeCookieExplosion(), "Effects/Orangebox Explosion"},
      {Configuration::ColRowBreaker2(), "Effects/Green Striped"},
      {Configuration::ColumnBreakerAnimation2(), "Stripes/StripeAnim2"},
      {Configuration::BigColumnBreakerAnimation6(), "Stripes/BigStripeAnim6"},
      {Configuration::Waffle3(), "Prefabs/Collectable Items/waffle_3"},
      {Configuration::TileBorderLeft(), "Prefabs/Play/TileLayer/LeftBorder/"},
      {Configuration::ProgressGoldStar(), "Prefabs/Play/UI/StarGold"},
      {Configuration::Level10BeginStep1(), "Prefabs/Play/Help/Level10BeginStep1"},
      {Configuration::Level3Step5(), "Prefabs/Play/Help/Level3Step5"},
      {Configuration::Doll("doll_3_big"), "Doll/doll_3_big"},
  };
  for (auto& c : cases) EXPECT_EQ(c.path, c.expected);
}

TEST(BoardModel, TunablesKeepTheirTypesAndTheShippedFileCoversThemAll) {
  auto engine = board_test::makeEngine();
  Configuration& cfg = *Configuration::instance;
  EXPECT_EQ(cfg.plusMoves, 5);
  EXPECT_EQ(cfg.maxLevel, 100);
  EXPECT_EQ(Configuration::maxItems, 6);

  std::string why;
  EXPECT_TRUE(cfg.SetTunable("swapTime", 0.1, &why)) << why;
  // The value arrives as a double and is stored as a float, hence the comparison with float
  // tolerance.
  EXPECT_FLOAT_EQ(cfg.swapTime, 0.1f);
  EXPECT_TRUE(cfg.SetTunable("scoreItem", 7));
  EXPECT_EQ(cfg.scoreItem, 7);
  EXPECT_TRUE(cfg.SetTunable("showHint", false));
  EXPECT_FALSE(cfg.showHint);
  struct Bad {
    const char* name;
    nlohmann::json value;
  };
  // Values are not converted: an integer refuses a fraction or text, and a flag refuses 1. Unknown
  // names are refused too, and so is autoPopup, although code can assign it directly.
  const Bad bad[] = {{"scoreItem", 2.5}, {"scoreItem", "10"},      {"showHint", 1}, {"swapTime", "fast"},
                     {"noSuchField", 1}, {"beginFiveMoves", true}, {"autoPopup", 3}};
  for (auto& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(cfg.SetTunable(b.name, b.value, &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(cfg.scoreItem, 7) << "a refused value changes nothing";

  // A bad tunables text is refused whole.
  EXPECT_FALSE(cfg.ApplyTunables(R"({"scoreItem": 3, "showHint": "yes"})", &why));
  EXPECT_EQ(cfg.scoreItem, 7);
  // Undoes the accepted changes too: scoreItem goes from 7 back to 10.
  cfg.ResetTunables();
  EXPECT_EQ(cfg.scoreItem, 10);
  EXPECT_TRUE(cfg.showHint);

  auto text = engine->resources().text(Configuration::tunablesResource);
  ASSERT_TRUE(text);
  auto doc = nlohmann::json::parse(*text);
  std::set<std::string> inFile;
  for (auto& [k, v] : doc.items()) inFile.insert(k);
  auto names = cfg.TunableNames();
  // Equality works both ways: a tunable missing from the shipped file fails, and so does a key in
  // the file that no tunable answers to.
  EXPECT_EQ(inFile, std::set<std::string>(names.begin(), names.end()));
}

TEST(BoardModel, ManagersAreSingleAndSurviveSceneLoads) {
  auto engine = board_test::makeEngine();
  Configuration* first = Configuration::instance.get();
  StageLoader* loader = StageLoader::instance.get();
  ASSERT_TRUE(first && loader);
  // A marker value to be read back after the scene loads, which shows that the object survived and
  // was not rebuilt or reset.
  first->autoPopup = 7;
  loader->Stage = 3;

  // A second copy of either manager turns inert as soon as it is added and is gone after the next
  // frame, so the first one stays in charge.
  auto* copy = engine->createObject("Configuration")->addComponent<Configuration>();
  auto* loaderCopy = engine->createObject("StageLoader")->addComponent<StageLoader>();
  EXPECT_TRUE(copy->inert());
  EXPECT_TRUE(loaderCopy->inert());
  engine->frame(1.0f / 60);
  EXPECT_EQ(engine->findObjectsOfType<Configuration>().size(), 1u);
  EXPECT_EQ(engine->findObjectsOfType<StageLoader>().size(), 1u);

  // Played twice, so that a scene load is also survived by managers that have already been through
  // one.
  board_test::play(*engine, board_test::LevelSpec{.tiles = {"..", ".."}, .items = {"bb", "gg"}});
  board_test::play(*engine, board_test::LevelSpec{.tiles = {"..", ".."}, .items = {"bb", "gg"}});
  EXPECT_EQ(Configuration::instance.get(), first);
  EXPECT_EQ(first->autoPopup, 7);
  EXPECT_EQ(StageLoader::instance.get(), loader);

  // The managers live no longer than the engine. Once it is destroyed the static references read
  // null, so first and loader must not be used after this point.
  engine.reset();
  EXPECT_FALSE(Configuration::instance);
  EXPECT_FALSE(StageLoader::instance);
}
