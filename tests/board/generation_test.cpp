// Board generation: nodes and geometry, tiles and border names, layers, pieces, masks, exit boxes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board_test_support.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/log.h"

using board_test::LevelSpec;
using T = ITEM_TYPE;

namespace {

// Direct children only, in the order the transform keeps them.
std::vector<std::string> childNames(tc::GameObject* go) {
  std::vector<std::string> out;
  for (tc::GameObject* c : go->transform().children()) out.push_back(c->name);
  return out;
}

// Finds each border piece's side from where it sits, not from its name, so a wrong name cannot
// hide a wrong place. Pieces sit 0.55 out, just past the 0.5 threshold, and whatever is neither
// above nor below is told apart by the sign of x. Two pieces on one side would share a key, and
// the later one would win.
std::map<std::string, std::string> borders(Node& n) {
  std::map<std::string, std::string> out;
  for (tc::GameObject* b : n.tile->gameObject()->transform().children()) {
    tc::Vec3 d = b->transform().position() - n.tile->transform().position();
    std::string side = d.y > 0.5f ? "top" : d.y < -0.5f ? "bottom" : d.x < 0 ? "left" : "right";
    out[side] = b->name;
  }
  return out;
}

void expectNear(tc::Vec3 a, tc::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(BoardGeneration, NodesAndGeometry) {
  auto engine = board_test::makeEngine();
  std::vector<std::string> rows(9, std::string(9, '.')), items(9, std::string(9, '?'));
  rows[4][4] = '#';
  // Together with the hole beneath it, this empty cell makes the column search below pass over two
  // cells before it meets a piece.
  items[3][4] = '-';
  itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = rows, .items = items});
  ASSERT_EQ(g.nodes.size(), 81u);
  // Cells are 0.96 apart. Column 4 is the middle of nine, so column 0 lies at -4 x 0.96 = -3.84.
  // Row 0 lies at 4 x 0.96 - 1 = 2.84, as the board's centre is one unit below the origin.
  expectNear(g.NodeLocalPosition(0, 0), {-3.84f, 2.84f, 0});
  expectNear(g.NodeLocalPosition(0, 4), {0, 2.84f, 0});
  expectNear(g.NodeLocalPosition(8, 8), {3.84f, 2.84f - 8 * 0.96f, 0});
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      Node* n = g.GetNode(i, j);
      ASSERT_TRUE(n);
      // Nodes are stored row by row, so the index is i * columns + j.
      EXPECT_EQ(n, g.nodes[i * 9 + j].get());
      EXPECT_EQ(n->i, i);
      EXPECT_EQ(n->j, j);
      EXPECT_EQ(n->OrderOnBoard(), i * 9 + j);
      EXPECT_EQ(n->gameObject()->name, "Node " + std::to_string(i * 9 + j));
      EXPECT_EQ(n->gameObject()->transform().parentObject(), g.gameObject());
      // The tile's local position is the cell's full offset on the board, not an offset from its
      // node.
      expectNear(n->tile->transform().localPosition(), g.NodeLocalPosition(i, j));
      // The hole and the cell above it have no piece.
      if (Item* piece = n->item.get()) {
        EXPECT_EQ(piece->gameObject()->name, "Item");
        expectNear(piece->transform().localPosition(), g.NodeLocalPosition(i, j));
      }
    }
  // The hole is still a node, with a none tile and nothing on it.
  Node* hole = g.GetNode(4, 4);
  EXPECT_EQ(hole->tile->type, TILE_TYPE::NONE);
  EXPECT_FALSE(hole->item);
  EXPECT_FALSE(hole->CanStoreItem());
  EXPECT_FALSE(hole->CanGoThrough());

  struct Out {
    int i, j;
  };
  // Row and column must each be checked. The flat index of (0,9) is 9, which is a real node at
  // (1,0), so a check of the index alone would let it through.
  for (Out o : {Out{-1, 0}, Out{9, 0}, Out{0, -1}, Out{0, 9}, Out{9, 9}, Out{-1, -1}})
    EXPECT_FALSE(g.GetNode(o.i, o.j));
  Node* corner = g.GetNode(0, 0);
  EXPECT_FALSE(corner->TopNeighbor());
  EXPECT_FALSE(corner->LeftNeighbor());
  EXPECT_FALSE(corner->TopLeftNeighbor());
  EXPECT_FALSE(corner->TopRightNeighbor());
  // The cell (1,-1) would have the flat index 8, the far end of the top row, so this also guards
  // against wrapping around the edge.
  EXPECT_FALSE(corner->BottomLeftNeighbor());
  EXPECT_EQ(corner->RightNeighbor(), g.GetNode(0, 1));
  EXPECT_EQ(corner->BottomNeighbor(), g.GetNode(1, 0));
  EXPECT_EQ(corner->BottomRightNeighbor(), g.GetNode(1, 1));
  Node* mid = g.GetNode(3, 5);
  EXPECT_EQ(mid->TopLeftNeighbor(), g.GetNode(2, 4));
  EXPECT_EQ(mid->BottomRightNeighbor(), g.GetNode(4, 6));
  EXPECT_EQ(mid->TopRightNeighbor(), g.GetNode(2, 6));
  EXPECT_EQ(mid->BottomLeftNeighbor(), g.GetNode(4, 4));

  // The first piece down a column, in world units; none below the last row.
  tc::Vec3 first = g.ColumnFirstItemPosition(3, 4);
  // The search starts at row 3 and finds the piece at row 5. Its local position goes through the
  // board's transform, because the result is in world units.
  expectNear(first, g.transform().transformPoint(g.NodeLocalPosition(5, 4)));
  // The zero vector means that nothing was found.
  EXPECT_EQ(g.ColumnFirstItemPosition(9, 4), tc::Vec3::zero());
}

TEST(BoardGeneration, EvenBoardsAreCentredToo) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = {"....", "...."}, .items = {"bbbb", "gggg"}});
  // With four columns the middle falls between two cells, so column 0 lies at -1.5 x 0.96 = -1.44.
  // With two rows, row 0 lies at 0.5 x 0.96 - 1 = -0.52.
  expectNear(g.NodeLocalPosition(0, 0), {-1.44f, -0.52f, 0});
  expectNear(g.NodeLocalPosition(1, 3), {1.44f, -1.48f, 0});
}

TEST(BoardGeneration, BorderPiecesAreNamedByTheirNeighbours) {
  auto engine = board_test::makeEngine();
  {
    // Captures the log for the lone tile only. The block ends before the second board is built.
    tc::LogCapture log;
    itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = {"."}, .items = {"b"}});
    // A tile without neighbours has a border on all four sides, and each border ends in a corner
    // at both ends.
    EXPECT_EQ(borders(*g.GetNode(0, 0)),
              (std::map<std::string, std::string>{{"top", "top_left_corner_right_corner"},
                                                  {"bottom", "bottom_left_corner_right_corner"},
                                                  {"left", "left_top_corner_bottom_corner"},
                                                  {"right", "right_top_corner_bottom_corner"}}));
    EXPECT_TRUE(log.lines().empty()) << "every built name has its prefab";
  }
  // .  .  .  #
  // .  |  .  .
  // #  .  .  .
  itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = {"...#", ".|..", "#..."}, .items = {"---", "----"}});
  using M = std::map<std::string, std::string>;
  struct Case {
    int i, j;
    M expected;
  };
  // A name gives the side and then how the border ends in each direction. It is a corner where the
  // board stops, a bevel where a diagonal tile juts out, and the side's own name where the next
  // tile carries the border on. Under (0,1) lies the pass-through cell, which counts as open, and
  // the tiles (1,0) and (1,2) beside it give two bevels. Right of (0,2) is a hole with nothing
  // above and (1,3) below, so that border has a top corner and a bottom bevel.
  const Case cases[] = {
      {0, 1, M{{"top", "top_top_top"}, {"bottom", "bottom_left_bevel_right_bevel"}}},
      {0, 2, M{{"top", "top_top_right_corner"}, {"right", "right_top_corner_bottom_bevel"}}},
      {1, 0,
       M{{"left", "left_left_bottom_corner"},
         {"right", "right_top_bevel_bottom_bevel"},
         {"bottom", "bottom_left_corner_right_bevel"}}},
      {1, 3, M{{"top", "top_left_bevel_right_corner"}, {"right", "right_top_corner_right"}}},
      {2, 1,
       M{{"top", "top_left_bevel_right_bevel"},
         {"left", "left_top_bevel_bottom_corner"},
         {"bottom", "bottom_left_corner_bottom"}}},
      {1, 1, M{}},  // the pass-through cell has none of its own
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
    EXPECT_EQ(borders(*g.GetNode(c.i, c.j)), c.expected);
  }
  Node* pass = g.GetNode(1, 1);
  EXPECT_EQ(pass->tile->type, TILE_TYPE::PASS_THROUGH);
  // The pass-through cell has a sprite of its own even though it gets no borders.
  EXPECT_EQ(pass->tile->gameObject()->getComponent<tc::SpriteRenderer>() != nullptr, true);
  EXPECT_TRUE(pass->CanGoThrough());
  EXPECT_FALSE(pass->CanStoreItem());
  EXPECT_TRUE(childNames(pass->gameObject()) == std::vector<std::string>{"Tile"}) << "no piece, no mask";
  // A border piece sits 0.55 out from its tile.
  tc::GameObject* top = g.GetNode(0, 1)->tile->gameObject()->transform().find("top_top_top");
  // Stops here if the piece is missing, since the next line dereferences it.
  ASSERT_TRUE(top);
  expectNear(top->transform().position() - g.GetNode(0, 1)->tile->transform().position(), {0, 0.55f, 0});
}

// One layout mixes fixed, random and named pieces with waffles, cages and special tiles, so the
// layers are checked together on the same cells.
TEST(BoardGeneration, LayersPiecesAndMasks) {
  auto engine = board_test::makeEngine();
  LevelSpec layout;
  layout.tiles = {".....", "..#..", ":|:::"};
  layout.items = {"?kl*x", "mB-P?", "1-2b3"};
  // Digits in the item rows stand for the full names given here. The waffle rows use digits too,
  // but there they select the waffle's type.
  layout.names = {{'1', "collectible_12"}, {'2', "red_lego_box"}, {'3', "toymine_6"}};
  layout.waffle = {"123--", "-----", "--1--"};
  layout.lock = {"c----", "-----", "----c"};
  // Only the fifth colour is enabled, so the random pieces, rockets and rock candies each have one
  // possible result and can be compared exactly.
  layout.properties = {{"items", "0,0,0,0,1,0"}, {"items_weight", "0,0,0,0,1,0"}};
  // Set up before the board is built, so that anything logged while building it is caught.
  tc::LogCapture log;
  itemGrid& g = board_test::play(*engine, layout);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();

  struct Case {
    int i, j;
    T type;
    int color;
  };
  // Coloured kinds carry their colour's number and a collectible its own number, here 12. The
  // cone, the breakable box and the mines have colour 0.
  const Case pieces[] = {
      {0, 0, T::REDBOX, 5},    // random piece of the only colour
      {0, 1, T::ROCKET_5, 5},  // random rocket toy from the piece colours
      {0, 2, T::ROCK_CANDY_5, 5},    {0, 3, T::ITEM_COLORCONE, 0}, {0, 4, T::BREAKABLE, 0},
      {1, 0, T::MINE_1_LAYER, 0},    {1, 1, T::BlueBox_COLUMN, 1}, {1, 3, T::PURPLEBOX_COLUMN, 4},
      {2, 0, T::COLLECTIBLE_12, 12}, {2, 2, T::ROCK_CANDY_5, 5},   {2, 3, T::BlueBox, 1},
      {2, 4, T::MINE_6_LAYER, 0},
  };
  // Fifteen cells less the hole and the pass-through cell make 13. The table lists twelve of them
  // and leaves out the random piece at (1,4).
  int made = 0;
  for (auto& ref : g.nodes)
    if (ref->item) ++made;
  EXPECT_EQ(made, 13) << "a piece on every playable cell";
  for (auto& c : pieces) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
    Item* piece = g.GetNode(c.i, c.j)->item.get();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->type, c.type);
    EXPECT_EQ(piece->color, c.color);
    EXPECT_EQ(piece->node.get(), g.GetNode(c.i, c.j));
    EXPECT_EQ(piece->board.get(), &g);
    // A new piece has no kind waiting to replace it.
    EXPECT_EQ(piece->next, T::NONE);
    EXPECT_TRUE(BoardTestAccess::piece(g, piece).nextSound);
    EXPECT_TRUE(piece->gameObject()->getComponent<tc::BoxCollider2D>());
    EXPECT_EQ(piece->gameObject()->getComponent<tc::SpriteRenderer>()->sortingOrder, 10);
  }

  // One mask per cell that can hold a piece, the empty one included; none on the hole or pass-through.
  int masks = 0;
  for (auto& ref : g.nodes) {
    auto names = childNames(ref->gameObject());
    // Counting the name, instead of looking for it, also catches a cell that was given two masks.
    int here = static_cast<int>(std::count(names.begin(), names.end(), "Mask"));
    EXPECT_EQ(here, ref->CanStoreItem() ? 1 : 0) << ref->gameObject()->name;
    masks += here;
  }
  EXPECT_EQ(masks, 13);
  EXPECT_EQ(g.GetNode(1, 2)->tile->type, TILE_TYPE::NONE);
  EXPECT_EQ(g.GetNode(2, 0)->tile->type, TILE_TYPE::DARD_TILE);

  EXPECT_EQ(g.GetNode(0, 0)->waffle->type, WAFFLE_TYPE::WAFFLE_1);
  EXPECT_EQ(g.GetNode(0, 1)->waffle->type, WAFFLE_TYPE::WAFFLE_2);
  EXPECT_EQ(g.GetNode(0, 2)->waffle->type, WAFFLE_TYPE::WAFFLE_3);
  // The waffle points back to its node, as pieces and cages do.
  EXPECT_EQ(g.GetNode(0, 2)->waffle->node.get(), g.GetNode(0, 2));
  EXPECT_EQ(g.GetNode(0, 2)->waffle->gameObject()->name, "Waffle");
  EXPECT_FALSE(g.GetNode(0, 3)->waffle);
  Cage* cage = g.GetNode(0, 0)->cage.get();
  ASSERT_TRUE(cage);
  EXPECT_EQ(cage->type, LOCK_TYPE::LOCK_1);
  EXPECT_EQ(cage->gameObject()->name, "Lock");
  EXPECT_EQ(cage->node.get(), g.GetNode(0, 0));

  // A cage holds its piece; once it is gone the piece moves again.
  Item* caged = g.GetNode(0, 0)->item.get();
  EXPECT_FALSE(caged->Movable());
  EXPECT_TRUE(g.GetNode(0, 3)->item->Movable());
  EXPECT_FALSE(g.GetNode(1, 0)->item->Movable()) << "mines never move";
  // A frame runs before the cage is looked for again, so that the destroy has been carried out by
  // then.
  engine->destroy(cage->gameObject());
  engine->frame(1.0f / 60);
  EXPECT_FALSE(g.GetNode(0, 0)->cage);
  EXPECT_TRUE(caged->Movable());
}

TEST(BoardGeneration, InstantiateItemMakesConcreteKindsOnlyAndCellsTakeTheOvenHighlight) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = {".."}, .items = {"--"}});
  Node* n = g.GetNode(0, 1);
  // These kinds stand for a choice still to be made, or for nothing. They have to be resolved to a
  // concrete kind first, so no piece is made from them.
  for (T t : {T::NONE, T::ITEM_RAMDOM, T::ROCKET_RANDOM, T::ROCK_CANDY_RANDOM})
    EXPECT_FALSE(BoardTestAccess::InstantiateItem(g, 0, 1, t));
  EXPECT_FALSE(n->item);
  // Numbers that give no piece must leave the cell empty instead of failing.
  BoardTestAccess::GenerateItem(g, 0, 1, static_cast<T>(74));
  BoardTestAccess::GenerateItem(g, 0, 1, static_cast<T>(-3));
  EXPECT_FALSE(n->item);
  n->AddOvenBoosterActive();
  ASSERT_TRUE(n->ovenActive);
  expectNear(n->ovenActive->transform().position(), g.transform().transformPoint(g.NodeLocalPosition(0, 1)));
  // A second reference is kept because the node lets go of its own at once. This one shows that
  // the object itself is gone after the next frame.
  tc::Ref<tc::GameObject> highlight = n->ovenActive;
  n->RemoveOvenBoosterActive();
  EXPECT_FALSE(n->ovenActive);
  engine->frame(1.0f / 60);
  EXPECT_FALSE(highlight);

  // The same cell takes a concrete kind after all the refusals, so none of them left anything
  // behind in it.
  ASSERT_TRUE(BoardTestAccess::InstantiateItem(g, 0, 1, T::GreenBox_BOMB));
  Item* made = n->item.get();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->color, 2);
  EXPECT_EQ(made->gameObject()->transform().parentObject(), n->gameObject());
  expectNear(made->transform().localPosition(), g.NodeLocalPosition(0, 1));
}

TEST(BoardGeneration, CollectibleExitBoxesOnlyWithACollectibleTarget) {
  struct Case {
    const char* what;
    std::map<std::string, nlohmann::json> props;
    // Expected in rising order, because the nodes are scanned in board order and not in the order
    // of the property.
    std::vector<int> boxedOrders;
  };
  // A column number leads to the bottom row, so column 3 gives 8 x 9 + 3 = 75. In the third case
  // column 0 ends in a hole, and 20 and -1 lie outside the board, which leaves only column 5. A
  // cell number is taken as it is: 72 is that same hole and still gets its box, while 999 is
  // beyond the 81 cells and is dropped.
  const Case cases[] = {
      {"by column, under the bottom cell", {{"target_2", "5,2,1"}, {"collectible_signs", "3"}}, {8 * 9 + 3}},
      {"no collectible target, no box", {{"collectible_signs", "3"}, {"collectible_node", "10"}}, {}},
      {"by column skips a hole at the bottom and columns off the board",
       {{"target_4", "5,1,2"}, {"collectible_signs", "0,20,-1,5"}},
       {8 * 9 + 5}},
      {"by cell, whatever the tile", {{"target_1", "5,1,3"}, {"collectible_node", "72,13,999"}}, {13, 72}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    std::vector<std::string> tiles(9, std::string(9, '.'));
    // The hole at the bottom of column 0 is what separates the two ways of naming an exit.
    tiles[8][0] = '#';
    itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = tiles, .items = tiles, .properties = c.props});
    std::vector<int> boxed;
    for (auto& ref : g.nodes)
      for (tc::GameObject* child : ref->gameObject()->transform().children())
        if (child->name == "Box") {
          boxed.push_back(ref->OrderOnBoard());
          // The box hangs 0.76 below the centre of its cell, less than the 0.96 to the next row.
          expectNear(child->transform().localPosition(), g.NodeLocalPosition(ref->i, ref->j) + tc::Vec3(0, -0.76f, 0));
        }
    EXPECT_EQ(boxed, c.boxedOrders);
  }
}
