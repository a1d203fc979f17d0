// The board's rules on their own: no engine, no frames drawn. Boards are drawn as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "board_model.h"
#include "first_twister.h"
#include "tc/random.h"

namespace rules {
// Refusals print as words in the failures.
void PrintTo(Refusal r, std::ostream* os) { *os << describe(r); }
}  // namespace rules

namespace {

// A level from a picture of its cells: '.' an empty playable cell, '#' a hole, 'b' 'g' 'o' 'p'
// 'r' 'y' plain pieces, 'B' 'G' ... column breakers, '*' a rainbow piece, 'x' a breakable box.
StageLevel levelOf(const std::vector<std::string>& rows, int moves = 20) {
  static const std::map<char, ITEM_TYPE> kinds = {
      {'b', ITEM_TYPE::BlueBox},        {'g', ITEM_TYPE::GreenBox},        {'o', ITEM_TYPE::ORANGEBOX},
      {'p', ITEM_TYPE::PURPLEBOX},      {'r', ITEM_TYPE::REDBOX},          {'y', ITEM_TYPE::YELLOWBOX},
      {'B', ITEM_TYPE::BlueBox_COLUMN}, {'G', ITEM_TYPE::GreenBox_COLUMN}, {'R', ITEM_TYPE::REDBOX_COLUMN},
      {'*', ITEM_TYPE::ITEM_COLORCONE}, {'x', ITEM_TYPE::BREAKABLE}};
  StageLevel l;
  l.Stage = 999;
  l.row = static_cast<int>(rows.size());
  l.column = static_cast<int>(rows[0].size());
  l.moves = moves;
  for (const std::string& row : rows)
    for (char c : row) {
      l.tileLayerData.push_back(c == '#' ? TILE_TYPE::NONE : TILE_TYPE::LIGHT_TILE);
      l.breakableLayerData.push_back(WAFFLE_TYPE::NONE);
      l.lockLayerData.push_back(LOCK_TYPE::NONE);
      auto k = kinds.find(c);
      l.itemLayerData.push_back(k == kinds.end() ? ITEM_TYPE::NONE : k->second);
    }
  for (int c = 1; c <= 6; ++c) {
    l.usingItems.push_back(rules::CookieOf(c));
    l.usingColors.push_back(c);
    l.itemWeight.push_back(1);
  }
  l.target1Type = TARGET_TYPE::ITEM;
  l.target1Amount = 30;
  l.target1Color = 1;
  l.score_Star_1 = 100;
  l.score_Star_2 = 200;
  l.score_Star_3 = 300;
  return l;
}

rules::Settings quiet() {
  rules::Settings s;
  s.showHint = false;  // boards drawn for tests hold colours the level does not deal
  return s;
}

// A board past its opening, waiting for a tap.
void ready(rules::Board& b, const StageLevel& level, uint64_t seed = 7) {
  b.start(level, quiet(), {}, rules::Random(seed).state());
  b.finishFrame();
  ASSERT_TRUE(b.RunUntilWaiting());
}

std::string kindAt(const rules::Board& b, int i, int j) {
  const rules::Piece* p = b.PieceAt(i, j);
  return p ? std::string(enumName(p->type)) : "-";
}

}  // namespace

TEST(RulesGenerator, DrawsWhatTheGamesGeneratorDraws) {
  for (uint64_t seed : {0ULL, 1ULL, 42ULL, 0x7c0ffee5eedULL}) {
    tc::Random game(seed);
    rules::Random board(seed);
    for (int k = 0; k < 2000; ++k) {
      const int span = 1 + k % 97;
      ASSERT_EQ(board.range(0, span), game.range(0, span)) << "seed " << seed << ", draw " << k;
    }
    // A board handed the game's state goes on where the game left off.
    rules::Random::State st{{game.state().s[0], game.state().s[1]}};
    rules::Random carried;
    carried.setState(st);
    EXPECT_EQ(carried.nextU32(), game.nextU32());
  }
}

TEST(RulesGenerator, TheHintShuffleDrawsAsTheStandardTwister) {
  // The quick twister must give a standard distribution the very numbers std::mt19937 gives,
  // for every list the hint search shuffles (a level's colours), and past its quick outputs.
  for (uint32_t seed = 0; seed < 3000; seed += 7) {
    std::mt19937 standard(seed);
    rules::FirstTwister quick(seed);
    for (int k = 0; k < 300; ++k) {
      std::uniform_int_distribution<size_t> pick(0, static_cast<size_t>(k % 6));
      ASSERT_EQ(pick(quick), pick(standard)) << "seed " << seed << ", draw " << k;
    }
  }
}

TEST(RulesGenerator, WeightedDrawsTakeOnlyEnabledColoursInProportion) {
  using T = ITEM_TYPE;
  StageLevel level;
  level.usingItems = {T::BlueBox, T::GreenBox, T::NONE, T::NONE, T::NONE, T::NONE};
  level.itemWeight = {3, 1, 0, 0, 0, 0};
  level.rocketToys = {T::NONE, T::NONE, T::ROCKET_3, T::NONE, T::NONE, T::ROCKET_6};
  level.rockettoysWeight = {0, 0, 1, 0, 0, 0};
  rules::Random random(12345);
  std::map<T, int> pieces, rockets;
  std::map<int, int> colours;
  const int n = 8000;
  for (int k = 0; k < n; ++k) {
    ++pieces[rules::RandomItems(level, random)];
    ++rockets[rules::RandomRockets(level, random)];
    ++colours[rules::RandomColor(level, random)];
  }
  EXPECT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[T::BlueBox] / double(n), 0.75, 0.03);
  EXPECT_NEAR(pieces[T::GreenBox] / double(n), 0.25, 0.03);
  EXPECT_EQ(rockets, (std::map<T, int>{{T::ROCKET_3, n}})) << "a weight of 0 removes a colour";
  EXPECT_EQ(colours.size(), 2u);
  EXPECT_NEAR(colours[1] / double(n), 0.75, 0.03);

  // The draws are the ones a list holding each colour once per unit of weight gives, so seeded
  // replays recorded before stay the same.
  const std::vector<T> pool = {T::BlueBox, T::BlueBox, T::BlueBox, T::GreenBox};
  rules::Random a(777), b(777);
  for (int k = 0; k < 200; ++k) ASSERT_EQ(rules::RandomItems(level, a), pool[b.range(0, 4)]) << "draw " << k;

  // A draw from an empty pool makes nothing (the board reports it as a problem).
  level.rocketToys.clear();
  EXPECT_EQ(rules::RandomRockets(level, a), T::NONE);
}

TEST(RulesTap, ClearsTheGroupSpendsAMoveAndLeavesWhatItsSizeEarns) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int i, j;
    int movesSpent;
    const char* leftInTappedCell;  // right after the tap's pass, before any refill lands there
  };
  const Case cases[] = {
      {"a pair", {"bbr", "gor", "pyg"}, 0, 0, 1, nullptr},
      {"a lone piece", {"bgr", "gor", "pyg"}, 0, 0, 0, "BlueBox"},
      {"five make a column breaker", {"bbbbb", "rgrgr"}, 0, 2, 1, "BlueBox_COLUMN"},
      {"six make a bomb", {"bbbbbb", "rgrgrg"}, 0, 2, 1, "BlueBox_BOMB"},
      {"seven make an X breaker", {"bbbbbbb", "rgrgrgr"}, 0, 6, 1, "BlueBox_Cross"},
  };
  for (const Case& c : cases) {
    rules::Board b;
    ready(b, levelOf(c.rows));
    const int moves = b.moveLeft;
    ASSERT_EQ(b.TapCell(c.i, c.j), rules::Refusal::NONE) << c.name;
    b.frame();  // the tap and its pass's first step
    EXPECT_EQ(moves - b.moveLeft, c.movesSpent) << c.name;
    if (c.leftInTappedCell) {
      // The special piece replaces the tapped one once its destruction completes.
      for (int k = 0; k < 30; ++k) b.frame();
      EXPECT_EQ(kindAt(b, c.i, c.j), c.leftInTappedCell) << c.name;
    }
    ASSERT_TRUE(b.RunUntilWaiting()) << c.name;
  }
}

TEST(RulesCommands, ARefusedCommandSaysWhyAndChangesNothing) {
  rules::Board b;
  b.start(levelOf({"bbr", "gor", "p#g"}), quiet(), {}, rules::Random(3).state());
  b.finishFrame();
  // The opening holds the board for its first two seconds.
  EXPECT_EQ(b.TapCell(0, 0), rules::Refusal::NOT_WAITING);
  ASSERT_TRUE(b.RunUntilWaiting());
  EXPECT_EQ(b.TapCell(5, 0), rules::Refusal::NO_SUCH_CELL);
  EXPECT_EQ(b.TapCell(2, 1), rules::Refusal::NO_PIECE) << "a hole";
  EXPECT_EQ(b.KeepPlaying(5), rules::Refusal::NOT_LOST);
  EXPECT_EQ(b.ArmBooster(BOOSTER_TYPE::BEGIN_FIVE_MOVES), rules::Refusal::NOT_IN_LEVEL_BOOSTER);
  EXPECT_EQ(b.moveLeft, 20);
  ASSERT_EQ(b.TapCell(0, 0), rules::Refusal::NONE);
  b.frame();
  EXPECT_EQ(b.TapCell(2, 0), rules::Refusal::LOCKED) << "the first tap still resolves";
  EXPECT_EQ(b.moveLeft, 19);
}

TEST(RulesResolve, ATapsEventsComeInTheOrderTheyHappen) {
  rules::Board b;
  ready(b, levelOf({"bbr", "gor", "pyg"}));
  b.clearEvents();
  const rules::Resolution r = b.Resolve(rules::Command::Tap(0, 1));
  ASSERT_EQ(r.refused, rules::Refusal::NONE);
  EXPECT_FALSE(r.ended);
  std::vector<rules::EventKind> kinds;
  for (const rules::Event& e : r.events)
    if (e.kind == rules::EventKind::MOVE_SPENT || e.kind == rules::EventKind::DESTROY_STARTED ||
        e.kind == rules::EventKind::TARGET_COLLECTED || e.kind == rules::EventKind::SCORE_CHANGED ||
        e.kind == rules::EventKind::MARKER_LANDED)
      kinds.push_back(e.kind);
  using K = rules::EventKind;
  // Both blue pieces: destroyed, counted toward the blue target, scored; then the markers land.
  const std::vector<K> expected = {K::MOVE_SPENT,      K::DESTROY_STARTED,  K::TARGET_COLLECTED,
                                   K::DESTROY_STARTED, K::TARGET_COLLECTED, K::SCORE_CHANGED,
                                   K::SCORE_CHANGED,   K::MARKER_LANDED,    K::MARKER_LANDED};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(b.score, 20);
  EXPECT_EQ(b.TargetLeft(1), 28);
  // Every event is stamped with a frame, in order.
  EXPECT_TRUE(std::is_sorted(r.events.begin(), r.events.end(),
                             [](const rules::Event& a, const rules::Event& c) { return a.frame < c.frame; }));
}

TEST(RulesResolve, TheSameStartAndTapsPlayTheSameGame) {
  auto play = [](uint64_t seed) {
    rules::Board b;
    StageLevel level = levelOf({"bbrgo", "gorry", "pygbb", "oopgr", "rrbyy"});
    level.itemLayerData.assign(level.itemLayerData.size(), ITEM_TYPE::ITEM_RAMDOM);
    b.start(level, rules::Settings{}, {}, rules::Random(seed).state());
    b.finishFrame();
    std::vector<int> trace;
    for (int tap = 0; tap < 12 && b.RunUntilWaiting() && !b.Ended(); ++tap) {
      auto groups = b.Groups();
      if (groups.empty()) break;
      const rules::Piece* p = groups.front().front();
      b.TapPiece(p->id);
      b.frame();
      trace.push_back(b.score);
      trace.push_back(static_cast<int>(b.clock().frame));
    }
    for (const rules::Cell& c : b.Cells())
      trace.push_back(b.PieceById(c.item) ? static_cast<int>(b.PieceById(c.item)->type) : 0);
    return trace;
  };
  EXPECT_EQ(play(11), play(11));
  EXPECT_NE(play(11), play(12));
}

TEST(RulesCommands, PreLevelBoostersAreTakenInTheFirstFrameOnlyAndOnceEach) {
  StageLevel level = levelOf({"bbrgo", "gorry", "pygbb", "oopgr", "rrbyy"});
  level.itemLayerData.assign(level.itemLayerData.size(), ITEM_TYPE::ITEM_RAMDOM);
  auto board = [](const rules::Board& b) {
    std::vector<int> kinds;
    for (const rules::Cell& c : b.Cells())
      kinds.push_back(b.PieceById(c.item) ? static_cast<int>(b.PieceById(c.item)->type) : 0);
    kinds.push_back(b.moveLeft);
    return kinds;
  };
  // As commands right after the start, or chosen with the start: the same board.
  rules::Board chosen, commanded;
  chosen.start(level, quiet(), {true, true, true}, rules::Random(5).state());
  commanded.start(level, quiet(), {}, rules::Random(5).state());
  EXPECT_EQ(commanded.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_FIVE_MOVES), rules::Refusal::NONE);
  EXPECT_EQ(commanded.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER), rules::Refusal::NONE);
  EXPECT_EQ(commanded.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_BOMB_BREAKER), rules::Refusal::NONE);
  EXPECT_EQ(board(commanded), board(chosen));
  EXPECT_EQ(commanded.moveLeft, 20 + rules::Settings{}.plusMoves);
  int rainbows = 0;
  for (const rules::Cell& c : commanded.Cells())
    if (const rules::Piece* p = commanded.PieceById(c.item); p && p->type == ITEM_TYPE::ITEM_COLORCONE) ++rainbows;
  EXPECT_EQ(rainbows, 1);

  const std::vector<int> before = board(commanded);
  EXPECT_EQ(commanded.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER), rules::Refusal::ALREADY_USED);
  EXPECT_EQ(commanded.UsePreLevelBooster(BOOSTER_TYPE::SINGLE_BREAKER), rules::Refusal::NOT_PRE_LEVEL_BOOSTER);
  commanded.finishFrame();
  commanded.frame();
  EXPECT_EQ(commanded.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_FIVE_MOVES), rules::Refusal::LEVEL_UNDER_WAY);
  EXPECT_EQ(chosen.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_FIVE_MOVES), rules::Refusal::ALREADY_USED);
  rules::Board late;
  late.start(level, quiet(), {}, rules::Random(5).state());
  late.finishFrame();
  late.frame();
  EXPECT_EQ(late.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_BOMB_BREAKER), rules::Refusal::LEVEL_UNDER_WAY);
  EXPECT_EQ(board(commanded), before) << "refused commands change nothing";
  EXPECT_EQ(rules::Board().UsePreLevelBooster(BOOSTER_TYPE::BEGIN_FIVE_MOVES), rules::Refusal::NOT_STARTED);
}
