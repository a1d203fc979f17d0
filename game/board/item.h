#pragma once
// One piece on the board: its kind, colour and the flags the tap, fall and destruction read.
#include <cstdint>
#include <vector>

#include "board_events.h"
#include "board_types.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

class itemGrid;
class Node;

// What a group earns by its size. The tapped group: exactly 5 a column (or row) breaker, exactly
// 6 a bomb breaker, 7 or more an X breaker. A group left standing on the board when the pass
// starts: exactly 6 a column or row breaker, 10 or more a rainbow piece.
namespace group_size {
inline constexpr int kColRowBreaker = 5;
inline constexpr int kBombBreaker = 6;
inline constexpr int kXBreaker = 7;
inline constexpr size_t kStandingColRowBreaker = 6;
inline constexpr size_t kStandingRainbow = 10;
}  // namespace group_size

class Item : public tc::Component {
 public:
  tc::Ref<itemGrid> board;
  tc::Ref<Node> node;
  int color = 0;
  ITEM_TYPE type = ITEM_TYPE::NONE;
  ITEM_TYPE next = ITEM_TYPE::NONE;
  BREAKER_EFFECT effect = BREAKER_EFFECT::NORMAL;
  bool drag = false;
  bool nextSound = true;
  bool destroying = false;
  bool dropping = false;
  // The group being built that last took this piece (see MatchMap): membership in one test.
  uint64_t matchStamp = 0;
  bool changing = false;
  tc::Vec3 mousePostion{};
  tc::Vec3 deltaPosition{};
  tc::Vec3 swapDirection{};
  tc::Ref<Node> neighborNodeLeft, neighborNodeRight, neighborNodeTop, neighborNodeBottom;
  tc::Ref<Node> neighborNodeTopLeft, neighborNodeTopRight, neighborNodeBottomLeft, neighborNodeBottomRight;
  tc::Ref<Node> neighborNode;
  tc::Ref<Item> swapItem;
  std::vector<tc::Vec3> dropPath;

  // Refreshes the neighbour fields and, while `drag` is set, runs the tap.
  void update() override;

  // --- the tap: the piece is its own swap partner
  void getNeighbor();
  void refreshNeighbors();
  void clearSwap();
  void OnStartSwap();
  void OnCompleteSwap();

  // --- destruction
  void Destroy(bool forced = false);
  void OnStartDestroy();
  void OnCompleteDestroy();
  tc::Task ResetDestroying();
  void CookieExplosion();
  void GingerbreadExplosion();
  void ChocolateExplosion();
  void MarshmallowExplosion();
  void RockCandyExplosion();
  void CollectibleExplosion();

  // --- in-place kind changes
  void ChangeSpriteAndType(int itemColor);
  void ChangeToRainbow();
  void ChangeToBombBreaker();
  void SetRandomNextType();
  // Kind and picture of another kind, keeping the piece's cell and object.
  void ChangeType(ITEM_TYPE to);
  // Turns this piece into the rocket toy `check` (ROCKET_1 .. ROCKET_6).
  void ChangeToGingerbread(ITEM_TYPE check);

  // --- falling
  void Drop();
  void OnStartDrop() {}
  void OnCompleteDrop();

  // --- the special tap, called in this order with the tapped piece as both pieces
  void RainbowDestroy(Item* thisItem, Item* otherItem);
  void TwoColRowBreakerDestroy(Item* thisItem, Item* otherItem);
  void TwoBombBreakerDestroy(Item* thisItem, Item* otherItem);
  void TwoXBreakerDestory(Item* thisItem, Item* otherItem);
  void ColRowBreakerAndBombBreakerDestroy(Item* thisItem, Item* otherItem);
  void ColRowBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem);
  void BombBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem);
  void simpleColumnBreaderDestroy(Item* thisItem, Item* otherItem);
  void simpleRowBreakerDestroy(Item* thisItem, Item* otherItem);

  // --- explosions and their shapes
  void ColumnBreakerExplosion();
  void RowBreakerExplosion();
  void BombBreakerExplosion();
  void XBreakerExplosion();
  void RainbowExplosion();
  void ColumnDestroy(int col = -1);  // -1: this piece's own column
  void RowDestroy(int row = -1);     // -1: this piece's own row
  void BombBreakerDestroy();
  void XBreakerDestroy();
  void DestroyItemsSameColor(int color);

  // --- kind predicates of this piece
  bool Movable() const;
  bool Matchable() const { return Matchable(type); }
  bool Destroyable() const { return Destroyable(type); }
  bool IsCookie() const { return IsCookie(type); }
  bool IsCollectible() const { return IsCollectible(type); }
  bool IsGingerbread() const { return IsGingerbread(type); }
  bool IsMarshmallow() const { return IsMarshmallow(type); }
  bool IsChocolate() const { return IsChocolate(type); }
  bool IsRockCandy() const { return IsRockCandy(type); }

  // --- the same on a kind
  static bool Movable(ITEM_TYPE check);  // the kind alone, cages aside
  static bool Matchable(ITEM_TYPE check);
  static bool Destroyable(ITEM_TYPE check);
  static bool IsCookie(ITEM_TYPE check);
  static bool IsCollectible(ITEM_TYPE check);
  static bool IsGingerbread(ITEM_TYPE check);
  static bool IsMarshmallow(ITEM_TYPE check);
  static bool IsChocolate(ITEM_TYPE check);
  static bool IsRockCandy(ITEM_TYPE check);
  static bool IsColumnBreaker(ITEM_TYPE check);
  static bool IsRowBreaker(ITEM_TYPE check);
  static bool IsBombBreaker(ITEM_TYPE check);
  static bool IsXBreaker(ITEM_TYPE check);
  static bool IsBreaker(ITEM_TYPE check);

  // --- kind conversions within the five coloured families; NONE for every other kind
  static ITEM_TYPE GetCookie(ITEM_TYPE check);
  static ITEM_TYPE GetColumnBreaker(ITEM_TYPE check);
  static ITEM_TYPE GetRowBreaker(ITEM_TYPE check);
  static ITEM_TYPE GetBombBreaker(ITEM_TYPE check);
  static ITEM_TYPE GetXBreaker(ITEM_TYPE check);
  // Row breaker when the direction is more horizontal than vertical, else the column breaker.
  static ITEM_TYPE GetColRowBreaker(ITEM_TYPE check, tc::Vec3 direction);

  // The kind of a colour 1..6 (of a collectible number 1..20, of a mine's layers 1..6); NONE
  // outside. Every place that makes a kind from a number goes through these.
  static ITEM_TYPE CookieOf(int color);
  static ITEM_TYPE ColumnBreakerOf(int color);
  static ITEM_TYPE RowBreakerOf(int color);
  static ITEM_TYPE BombBreakerOf(int color);
  static ITEM_TYPE XBreakerOf(int color);
  static ITEM_TYPE RocketOf(int color);
  static ITEM_TYPE RockCandyOf(int color);
  static ITEM_TYPE ToyMineOf(int layers);
  static ITEM_TYPE CollectibleOf(int number);
  // Layers left on a toy mine (1..6), else 0.
  static int MineLayers(ITEM_TYPE check);

  // Colour 1..6 of a kind in the five coloured families, else 0.
  static int FamilyColor(ITEM_TYPE check);
  // The colour number a piece of this kind carries (collectible n carries n).
  static int ColorOf(ITEM_TYPE check);

 private:
  // Sent through the board's events.
  void playSound(const char* operation);
  tc::Vec3 dropEnd_{};  // where the running fall ends
  // Held while the destroy animation runs and while the piece falls.
  WorkToken destroyWork_, dropWork_;
};
