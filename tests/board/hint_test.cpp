// Hints: which move the three searches find and in what order, the group's glow after idling, and a
// board without moves being recoloured (or given up when no colouring can help).
#include <gtest/gtest.h>

#include <algorithm>

#include "board_test_support.h"
#include "configuration.h"
#include "piece_motion.h"
#include "tc/components.h"
#include "tc/engine.h"

using board_test::LevelSpec;

namespace {
const std::map<char, std::string> kNames = {{'Q', "blue_bomb"}, {'W', "green_row"}};

// Red and green in a checkerboard: no two neighbours share a colour.
LevelSpec checkerboard(int rows = 5, int cols = 5) {
  LevelSpec s;
  for (int r = 0; r < rows; ++r) {
    s.tiles.emplace_back(static_cast<size_t>(cols), '.');
    std::string row;
    for (int c = 0; c < cols; ++c) row += (r + c) % 2 ? 'g' : 'r';
    s.items.push_back(row);
  }
  s.names = kNames;
  return s;
}

// The hint's cells as "i,j" in hint order.
std::vector<std::string> hintCells(const itemGrid& g) {
  std::vector<std::string> out;
  for (const auto& ref : g.hintItems)
    if (Item* p = ref.get()) out.push_back(std::to_string(p->node->i) + "," + std::to_string(p->node->j));
  return out;
}

// The searches are checked by hand: no search runs by itself meanwhile.
itemGrid& quietBoard(tc::Engine& engine, const LevelSpec& layout) {
  itemGrid& g = board_test::play(engine, layout);
  // The opening's turn goes to a tutorial page instead of the hint search.
  g.SetTutorial(true);
  board_test::skipOpening(engine, g);
  g.SetTutorial(false);
  BoardTestAccess::settings(g).showHint = true;
  return g;
}

// Runs the three searches in their order, as the hint step does.
std::vector<std::string> findHint(itemGrid& g) {
  BoardTestAccess::HideHint(g);
  if (!BoardTestAccess::FindHint(g)) return {};
  return hintCells(g);
}
}  // namespace

TEST(Hints, TheSearchesTakeRainbowThenBreakersThenAColourPair) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::pair<int, int>, char>> items;
    std::vector<std::pair<int, int>> cages;
    std::vector<std::string> hint;
  };
  const Case cases[] = {
      {"a rainbow piece next to a movable piece is hinted alone, before breakers and pairs",
       {{{4, 4}, '*'}, {{0, 0}, 'B'}, {{0, 1}, 'G'}, {{2, 2}, 'b'}, {{2, 3}, 'b'}},
       {},
       {"4,4"}},
      {"two breakers of different colours come before any colour pair",
       {{{1, 1}, 'Q'}, {{1, 2}, 'W'}, {{3, 0}, 'b'}, {{4, 0}, 'b'}},
       {},
       {"1,2", "1,1"}},
      {"a rainbow piece among unmovable pieces gives no rainbow hint",
       {{{0, 0}, '*'}, {{0, 1}, 'm'}, {{1, 0}, 'l'}, {{3, 3}, 'b'}, {{3, 4}, 'b'}},
       {},
       {"3,3", "3,4"}},
      {"a blue pair whose lower piece is caged is hinted from the upper one",
       {{{0, 2}, 'b'}, {{1, 2}, 'b'}},
       {{1, 2}},
       {"0,2", "1,2"}},
      {"two caged pieces are no move: the visited piece must be movable",
       {{{0, 2}, 'b'}, {{1, 2}, 'b'}},
       {{0, 2}, {1, 2}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelSpec s = checkerboard();
    s.lock = std::vector<std::string>(5, "-----");
    for (auto [at, kind] : c.items) s.items[static_cast<size_t>(at.first)][static_cast<size_t>(at.second)] = kind;
    for (auto [i, j] : c.cages) s.lock[static_cast<size_t>(i)][static_cast<size_t>(j)] = 'c';
    auto engine = board_test::makeEngine();
    itemGrid& g = quietBoard(*engine, s);
    EXPECT_EQ(findHint(g), c.hint);
  }
}

TEST(Hints, AnIdlePlayerSeesTheWholeGroupGlowAndBeatUntilTheNextSearch) {
  auto engine = board_test::makeEngine();
  LevelSpec s = checkerboard();
  s.items[2][2] = 'b';
  s.items[2][3] = 'b';
  s.items[2][4] = 'b';
  itemGrid& g = quietBoard(*engine, s);
  BoardTestAccess::settings(g).hintDelay = 1.0f;
  g.Hint();
  const std::vector<Item*> group = {board_test::pieceAt(g, 2, 2), board_test::pieceAt(g, 2, 3),
                                    board_test::pieceAt(g, 2, 4)};
  Item* other = board_test::pieceAt(g, 0, 0);
  auto drawScale = [](Item* p) { return p->gameObject()->getComponent<tc::SpriteRenderer>()->drawScale; };
  engine->runFor(0.9f);
  for (Item* p : group) EXPECT_FALSE(PieceHighlight::Showing(*p, PieceHighlight::Kind::HINT)) << "not before the delay";
  float most = 1;
  for (int f = 0; f < 60; ++f) {
    engine->frame(board_test::kFrame);
    most = std::max(most, drawScale(group[2]));
  }
  // The pair the search found and the piece beside them that one tap would clear with them.
  for (Item* p : group) EXPECT_TRUE(PieceHighlight::Showing(*p, PieceHighlight::Kind::HINT));
  EXPECT_FALSE(PieceHighlight::Showing(*other, PieceHighlight::Kind::HINT));
  EXPECT_GT(most, 1.1f) << "a beat a player sees, not a twitch";
  auto* halo = group[0]->gameObject()->getComponent<PieceHighlight>()->glow.get();
  ASSERT_TRUE(halo);
  EXPECT_TRUE(halo->activeInHierarchy());
  EXPECT_GT(halo->getComponent<tc::SpriteRenderer>()->color.a, 0.5f);
  // Another search running meanwhile collapses into the one already running.
  g.Hint();
  EXPECT_LE(g.checkHintCall, 1);
  // The next search takes the hint away, and every piece is drawn at rest again.
  engine->runFor(1.0f);
  for (Item* p : group) {
    EXPECT_FALSE(PieceHighlight::Showing(*p, PieceHighlight::Kind::HINT));
    EXPECT_FLOAT_EQ(drawScale(p), 1);
  }
  EXPECT_FALSE(halo->activeInHierarchy());
}

TEST(Hints, ABoardWithoutMovesIsRecolouredAndSlidesBack) {
  auto engine = board_test::makeEngine();
  LevelSpec s = checkerboard();
  s.items[0][0] = 'm';  // blockers and special pieces keep their kind
  s.items[4][4] = 'l';
  s.items[2][2] = 'Q';
  itemGrid& g = quietBoard(*engine, s);
  ASSERT_FALSE(BoardTestAccess::FindHint(g));
  g.Hint();
  EXPECT_EQ(g.state, GAME_STATE::NO_MATCHES_REGENERATING);
  EXPECT_TRUE(g.lockSwap);
  bool slidOut = false;
  ASSERT_TRUE(board_test::runUntil(
      *engine,
      [&] {
        slidOut = slidOut || g.transform().position().x < -5;
        return g.state == GAME_STATE::WAITING_USER_SWAP;
      },
      6));
  EXPECT_TRUE(slidOut);
  EXPECT_NEAR(g.transform().position().x, 0, 1e-3);
  EXPECT_EQ(board_test::kindAt(g, 0, 0), "MINE_1_LAYER");
  EXPECT_EQ(board_test::kindAt(g, 4, 4).rfind("ROCK_CANDY_", 0), 0u);
  EXPECT_EQ(board_test::kindAt(g, 2, 2), "BlueBox_BOMB");
  EXPECT_TRUE(BoardTestAccess::GetHintByColor(g)) << "the recoloured board has a move";
  ASSERT_TRUE(board_test::settle(*engine, g));
}

TEST(Hints, ABoardNoColouringCanHelpEndsTheLevelInsteadOfSpinning) {
  auto engine = board_test::makeEngine();
  LevelSpec s;
  s.tiles = {"...", "...", "..."};
  s.items = {"mmm", "mbm", "mmm"};  // one plain piece among mines: never a pair
  itemGrid& g = quietBoard(*engine, s);
  g.Hint();
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return g.state == GAME_STATE::OPENING_POPUP; }, 8));
  engine->runFor(0.5f);
  EXPECT_FALSE(g.lockSwap);
  EXPECT_EQ(g.checkHintCall, 0);
  EXPECT_NEAR(g.transform().position().x, 0, 1e-3);
}

TEST(Hints, WithHintsOffNothingIsHintedOrRecoloured) {
  auto engine = board_test::makeEngine();
  itemGrid& g = quietBoard(*engine, checkerboard());
  BoardTestAccess::settings(g).showHint = false;
  g.Hint();
  engine->runFor(3);
  EXPECT_TRUE(g.hintItems.empty());
  EXPECT_EQ(g.state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_EQ(board_test::kindAt(g, 0, 0), "REDBOX");
  EXPECT_EQ(board_test::kindAt(g, 0, 1), "GreenBox");
}
