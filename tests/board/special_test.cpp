// Special pieces: what each one reaches when tapped, chains, the colour clear, the rainbow
// sweep and the effects they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board_test_support.h"
#include "effect_pool.h"
#include "item.h"
#include "node.h"
#include "tc/components.h"
#include "tc/engine.h"

using board_test::LevelSpec;

namespace {
using Cells = std::vector<std::string>;

// Layout letters that need a tile name of their own. 'B' and '*' are used in these layouts without
// an entry here.
const std::map<char, std::string> kSpecials = {
    {'H', "blue_row"}, {'M', "blue_bomb"}, {'X', "blue_cross"}, {'5', "collectible_5"}};

// A 9 x 9 board of red and green with one special piece in it.
LevelSpec nineByNine(char special, int i, int j) {
  // The colours alternate like a chessboard, so no two neighbours match and no plain group can
  // form by chance. What gets destroyed is then down to the special piece alone.
  LevelSpec s;
  for (int r = 0; r < 9; ++r) {
    s.tiles.push_back(".........");
    std::string row;
    for (int c = 0; c < 9; ++c) row += (r + c) % 2 ? 'g' : 'r';
    s.items.push_back(row);
  }
  // Indexing is unchecked, so i and j must lie between 0 and 8.
  s.items[static_cast<size_t>(i)][static_cast<size_t>(j)] = special;
  s.names = kSpecials;
  return s;
}

Cells cellList(std::initializer_list<std::pair<int, int>> cells) {
  // The set puts the cells in row-then-column order and drops repeats, which lets a test name them
  // in any order and still compare equal with destroyingCells. The second diagonal of the X
  // breaker relies on this.
  std::set<std::pair<int, int>> sorted(cells);
  Cells out;
  for (auto [i, j] : sorted) out.push_back(std::to_string(i) + "," + std::to_string(j));
  return out;
}
}  // namespace

// Each case taps one special piece on a fresh board, compares the cells it sets going, then lets
// the board settle to check moves, score, counters and refill.
TEST(SpecialPieces, EachBreakerReachesItsShapeAndSpendsNoMove) {
  struct Case {
    const char* what;
    LevelSpec layout;
    int i, j;
    Cells reached;
  };
  // Neither a hole nor a pass-through cell holds a piece, so their item letters are blanked too.
  // Rows 2 and 6 are then absent from the expected column, while rows 0, 1, 7 and 8 beyond them
  // are still reached.
  LevelSpec holes = nineByNine('B', 4, 0);
  holes.tiles[2][0] = '#';
  holes.items[2][0] = '-';
  holes.tiles[6][0] = '|';
  holes.items[6][0] = '-';
  const Case cases[] = {
      {"a column breaker in column 0", nineByNine('B', 4, 0), 4, 0,
       cellList({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}})},
      {"a column breaker passes over a hole and a pass-through cell", holes, 4, 0,
       cellList({{0, 0}, {1, 0}, {3, 0}, {4, 0}, {5, 0}, {7, 0}, {8, 0}})},
      {"a row breaker", nineByNine('H', 3, 5), 3, 5,
       cellList({{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}})},
      {"a bomb in a corner", nineByNine('M', 0, 0), 0, 0, cellList({{0, 0}, {0, 1}, {1, 0}, {1, 1}})},
      {"a bomb in the middle", nineByNine('M', 4, 4), 4, 4,
       cellList({{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 4}, {4, 5}, {5, 3}, {5, 4}, {5, 5}})},
      {"an X breaker at (2, 2)", nineByNine('X', 2, 2), 2, 2,
       cellList(
           {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {0, 4}, {1, 3}, {3, 1}, {4, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    itemGrid& g = board_test::ready(*engine, c.layout);
    board_test::tapCell(*engine, g, c.i, c.j);
    // Compared before settling, since afterwards the destroyed pieces are gone and their cells
    // refilled.
    EXPECT_EQ(board_test::destroyingCells(g), c.reached);
    ASSERT_TRUE(board_test::settle(*engine, g));
    EXPECT_EQ(g.moveLeft, 20);
    // Ten points a piece, the special one included: a full column gives 90, the column with two
    // gaps 70, the corner bomb 40 and the X breaker at (2, 2) 130 for its 13 cells.
    EXPECT_EQ(g.score, static_cast<int>(c.reached.size()) * 10);
    // Both counters must return to zero; a piece counted in but not out would leave the board
    // looking busy.
    EXPECT_EQ(g.destroyingItems(), 0);
    EXPECT_EQ(g.droppingItems(), 0);
    // Cells that cannot store a piece are exempt, which covers the hole and the pass-through cell.
    for (auto& n : g.nodes) {
      EXPECT_TRUE(!n->CanStoreItem() || n->item) << "cell " << n->i << "," << n->j << " refilled";
    }
  }
}

// The tapped column breaker reaches a row breaker at 7,0, which answers one frame later. The
// second half covers a breaker cleared as a member of a plain group.
TEST(SpecialPieces, ExplosionsChainOneLinkPerFrameAndABreakerInATappedGroupGoesOff) {
  auto engine = board_test::makeEngine();
  LevelSpec layout = nineByNine('B', 0, 0);
  layout.items[7][0] = 'H';
  itemGrid& g = board_test::ready(*engine, layout);
  // The tap is made by hand so that exactly one frame runs between the press and the first check.
  // The cell's position goes from board space to world space and then to the screen, where input
  // is given.
  tc::Vec2 screen = engine->worldToScreen(g.transform().transformPoint(g.NodeLocalPosition(0, 0)));
  engine->input().press(screen);
  engine->frame(board_test::kFrame);
  engine->input().release(screen);
  Cells col0 = cellList({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}});
  EXPECT_EQ(board_test::destroyingCells(g), col0) << "the column goes in the frame of the tap";
  engine->frame(board_test::kFrame);
  Cells both = col0;
  // Starts at column 1 because 7,0 is already in the first column's list; 9 and 8 cells make 17.
  for (int j = 1; j < 9; ++j) both.push_back("7," + std::to_string(j));
  // The new cells were appended at the end, but destroyingCells lists the board row by row. The
  // key is row times 9 plus column, so "7,3" becomes 66; it reads single digits, which is enough
  // on a 9 x 9 board.
  std::sort(both.begin(), both.end(), [](const std::string& a, const std::string& b) {
    auto key = [](const std::string& s) { return std::stoi(s.substr(0, 1)) * 9 + std::stoi(s.substr(2)); };
    return key(a) < key(b);
  });
  EXPECT_EQ(board_test::destroyingCells(g), both) << "the row breaker it reached goes in the next frame";
  ASSERT_TRUE(board_test::settle(*engine, g));
  EXPECT_EQ(g.moveLeft, 20);

  // A column breaker of the tapped group's colour is cleared with it and clears its column.
  itemGrid& grouped =
      board_test::ready(*engine, LevelSpec{.tiles = {"...", "...", "..."}, .items = {"rgr", "bbB", "grg"}});
  board_test::tapCell(*engine, grouped, 1, 0);
  // The blue row is the tapped group; its breaker at 1,2 adds the rest of column 2, which makes
  // five cells.
  EXPECT_EQ(board_test::destroyingCells(grouped), cellList({{0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 2}}));
  ASSERT_TRUE(board_test::settle(*engine, grouped));
  // The tap was on a plain piece, so it costs a move, unlike a tap on the breaker itself.
  EXPECT_EQ(grouped.moveLeft, 19);
}

// The sweep is caught at three moments: at the tap, after 0.2 s and after 0.6 s in all. The row
// breaker at 1,3 and the collectible at 4,1 stand in its way to show that one is set off and the
// other spared.
TEST(SpecialPieces, ATappedRainbowSweepsTheBoardAColumnAtATimeButLeavesCollectibles) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(*engine, LevelSpec{.tiles = {".....", ".....", ".....", ".....", "....."},
                                                     .items = {"rgrgr", "grgHg", "rg*gr", "grgrg", "r5rgr"},
                                                     .names = kSpecials});
  // A lone tap first, so passes keep running (and releasing the input) while the sweep goes on.
  board_test::tapCell(*engine, g, 0, 0);
  ASSERT_TRUE(board_test::settle(*engine, g));
  board_test::tapCell(*engine, g, 2, 2);
  // 2,2 is in the list although the sweep has not come to column 2, because the rainbow piece goes
  // with its own tap.
  EXPECT_EQ(board_test::destroyingCells(g), cellList({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 2}}))
      << "the first column at once, and the rainbow piece itself";
  engine->runFor(0.2f);
  for (int i = 0; i < 5; ++i) {
    // Row 4 is skipped because the collectible stands there. On the next line row 2 is skipped
    // because that cell held the rainbow piece. The skip comes first in each condition, so those
    // cells are not even looked up.
    EXPECT_TRUE(i == 4 || board_test::pieceAt(g, i, 1)->destroying) << "the second column after 0.2 s, row " << i;
    EXPECT_TRUE(i == 2 || !board_test::pieceAt(g, i, 2)->destroying) << "the third one waits, row " << i;
  }
  EXPECT_EQ(board_test::kindAt(g, 4, 1), "COLLECTIBLE_5");
  EXPECT_FALSE(board_test::pieceAt(g, 4, 1)->destroying);
  engine->runFor(0.4f);
  // 1,4 lies to the right of the row breaker at 1,3, so it goes with that breaker's row.
  EXPECT_TRUE(board_test::pieceAt(g, 1, 4)->destroying) << "the row breaker caught in column 3 went off";
  ASSERT_TRUE(board_test::settle(*engine, g));
  EXPECT_EQ(g.moveLeft, 20);
  EXPECT_EQ(board_test::countKind(g, ITEM_TYPE::COLLECTIBLE_5), 1) << "collectibles are never swept";
  // All 25 pieces but the collectible score, the rainbow piece included: 24 times 10 is 240.
  EXPECT_EQ(g.score, 24 * 10);
  for (auto& n : g.nodes) EXPECT_TRUE(n->item) << "settled means refilled: " << n->i << "," << n->j;
}

// The tapped row breaker hits one rainbow piece in the first layout and two in the second, so the
// second has two clears running at once.
TEST(SpecialPieces, AColourClearHoldsTheBoardAndOverlappingClearsGiveItBack) {
  for (const char* row : {"H*rgrb", "H*r*gb"}) {
    SCOPED_TRACE(row);
    auto engine = board_test::makeEngine();
    // The flags enable blue and red only, and the two lower rows hold six of each. Whichever of
    // the two is picked, six pieces are due to go.
    itemGrid& g = board_test::ready(*engine, LevelSpec{.tiles = {"......", "......", "......"},
                                                       .items = {row, "rbrbrb", "brbrbr"},
                                                       .names = kSpecials,
                                                       .properties = {{"items", "1,0,0,0,1,0"}}});
    board_test::tapCell(*engine, g, 0, 0);
    ASSERT_NE(BoardTestAccess::sameColorList(g), 0u) << "the row breaker reached the rainbow piece";
    // Read from the board rather than assumed, since the layout does not settle which colour is
    // cleared.
    const int colour = BoardTestAccess::sameColorListFirstColour(g);
    // References are held because pieces vanish during the clear; one that tests false later
    // counts as gone. Row 0 is left out, as the row breaker clears it by itself.
    std::vector<tc::Ref<Item>> toGo;
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < 6; ++j)
        if (board_test::pieceAt(g, i, j)->color == colour) toGo.push_back(board_test::pieceAt(g, i, j));
    ASSERT_EQ(toGo.size(), 6u);
    EXPECT_EQ(g.state, GAME_STATE::DESTROYING_ITEMS);

    const int moves = g.moveLeft;
    board_test::tapCell(*engine, g, 2, 0);
    EXPECT_EQ(g.moveLeft, moves) << "no taps while a colour clear runs";

    // One piece every 0.1 s: after 0.35 s at most four of the six have started to go.
    engine->runFor(0.35f);
    int going = 0;
    for (auto& p : toGo) going += !p || p->destroying;  // going, or already gone
    EXPECT_GE(going, 2);
    // A single clear can have started at most four pieces by 0.35 s, about one each at 0, 0.1, 0.2
    // and 0.3 s. Two clears work at twice that pace, so at least five are expected.
    if (row[3] != '*') {
      EXPECT_LE(going, 4);
    } else {
      EXPECT_GE(going, 5) << "two clears run side by side";
    }
    ASSERT_TRUE(board_test::settle(*engine, g, 10));
    // A second clear can begin when the state is already DESTROYING_ITEMS. If it put back the
    // state it found itself, the board would not return to taking taps.
    EXPECT_EQ(g.state, GAME_STATE::WAITING_USER_SWAP) << "the state the first clear found";
    EXPECT_EQ(g.runningColorClears, 0);
    EXPECT_EQ(BoardTestAccess::sameColorList(g), 0u);
  }
}

// Follows one column explosion: where its stripe is drawn, how long it lasts, and whether the
// shards it used are handed out again.
TEST(SpecialPieces, EffectsComeFromThePoolAndStripesLastOneSecond) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(*engine, nineByNine('B', 4, 4));
  ASSERT_TRUE(EffectPool::instance);
  board_test::tapCell(*engine, g, 4, 4);
  tc::GameObject* beam = engine->find("Board/StripeAnim1(Clone)");
  ASSERT_TRUE(beam) << "the blue stripe runs along the column";
  // Long enough to cross the board, and cut off at its edges rather than the screen's.
  auto* sr = beam->getComponent<tc::SpriteRenderer>();
  // Size and clip rectangle can each be unset, so both are checked before they are dereferenced
  // below.
  ASSERT_TRUE(sr && sr->size && sr->clipWorld);
  EXPECT_GE(sr->size->y, g.BoardWorldRect().h);
  EXPECT_EQ(sr->clipWorld->y, g.BoardWorldRect().y);
  EXPECT_EQ(sr->clipWorld->h, g.BoardWorldRect().h);
  EXPECT_EQ(EffectPool::instance->instances("Effects/Blue Striped"), 1u);
  const size_t shards = EffectPool::instance->instances("Effects/Redbox Explosion");
  // Column 4 is red in the even rows 0, 2, 4, 6 and 8, but the breaker replaced the one in row 4,
  // which leaves four.
  EXPECT_EQ(shards, 4u) << "one per red piece of the column";
  engine->runFor(1.1f);
  EXPECT_FALSE(engine->find("Board/StripeAnim1(Clone)")) << "removed after its second";
  ASSERT_TRUE(board_test::settle(*engine, g));

  // A second explosion reuses the instances whose flipbook has played.
  tc::GameObject* again = EffectPool::instance->GetNew("Effects/Redbox Explosion");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->activeSelf());
  // An unchanged count shows that GetNew handed back a finished instance instead of adding a
  // fifth.
  EXPECT_EQ(EffectPool::instance->instances("Effects/Redbox Explosion"), shards);
  EXPECT_EQ(EffectPool::instance->GetNew("Effects/no such effect"), nullptr);
}

// One tap sets off three specials. The count has to build up over the move, be reported once when
// the pass settles, and then start again from zero.
TEST(SpecialPieces, ATapWhoseBreakersSetEachOtherOffEarnsPraise) {
  auto engine = board_test::makeEngine();
  LevelSpec layout = nineByNine('B', 0, 0);
  layout.items[3][0] = 'H';
  layout.items[6][0] = 'H';
  itemGrid& g = board_test::ready(*engine, layout);
  board_test::EventLog log(g);
  board_test::tapCell(*engine, g, 0, 0);
  int most = 0;
  board_test::runUntil(
      *engine,
      [&] {
        // The count is cleared when the pass is reported, so its peak is sampled on each check.
        // Returning false keeps the run going for its full time instead of stopping at the first
        // special.
        most = std::max(most, g.specialsFiredThisMove);
        return false;
      },
      1);
  ASSERT_EQ(most, 3) << "the column breaker and the two row breakers it reached";
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return !log.only("passSettled").empty(); }, 5));
  EXPECT_EQ(log.only("passSettled"), std::vector<std::string>{"passSettled 3"})
      << "the settled tap is reported with the three specials, which earn \"Great\"";
  EXPECT_EQ(log.only("specialFired").size(), 3u);
  EXPECT_EQ(g.specialsFiredThisMove, 0) << "reported once";

  // A plain group sets nothing off.
  itemGrid& plain =
      board_test::ready(*engine, LevelSpec{.tiles = {"...", "...", "..."}, .items = {"rgr", "bbg", "grg"}});
  board_test::EventLog plainLog(plain);
  board_test::tapCell(*engine, plain, 1, 0);
  ASSERT_TRUE(board_test::settle(*engine, plain));
  // The board may be settled before the report arrives, so the event is waited for separately.
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return !plainLog.only("passSettled").empty(); }, 2));
  // More than one pass may report for a plain tap; each of them has to say zero.
  for (const std::string& pass : plainLog.only("passSettled")) EXPECT_EQ(pass, "passSettled 0");
}

// The pulse lives in the renderer's drawScale, not in the transform, so a piece can breathe while
// its position stays exactly where the board put it.
TEST(SpecialPieces, SpecialPiecesGlowAndBreatheWithoutMovingPlainOnesDoNot) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(*engine, nineByNine('B', 4, 4));
  Item* breaker = g.GetNode(4, 4)->item.get();
  Item* plain = g.GetNode(0, 0)->item.get();
  ASSERT_TRUE(breaker && plain);
  EXPECT_EQ(plain->gameObject()->transform().find("Glow"), nullptr);
  tc::GameObject* glow = breaker->gameObject()->transform().find("Glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->activeSelf());
  auto* sr = breaker->gameObject()->getComponent<tc::SpriteRenderer>();
  const tc::Vec3 rest = breaker->transform().position();
  // Starting values lie outside the expected range on the wrong side, so the first frame replaces
  // both.
  float low = 2, high = 0;
  for (int frame = 0; frame < 80; ++frame) {
    engine->runFor(board_test::kFrame);
    low = std::min(low, sr->drawScale);
    high = std::max(high, sr->drawScale);
    EXPECT_EQ(breaker->transform().position(), rest);
  }
  // The pulse only swells: it may not shrink a piece below its normal size of 1.
  EXPECT_GE(low, 1.0f);
  EXPECT_GT(high - low, 0.03f) << "the breaker does not pulse";
  EXPECT_EQ(plain->gameObject()->getComponent<tc::SpriteRenderer>()->drawScale, 1.0f);

  // Turned plain, it loses the glow and stops breathing.
  breaker->ChangeType(Item::CookieOf(1));
  // The glow child is switched off rather than taken away, which is why the pointer fetched
  // earlier is still used here.
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_EQ(sr->drawScale, 1.0f);
}
