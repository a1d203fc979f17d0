#pragma once
// One piece on screen: the picture of a piece of the board's rules, standing where the rules
// say it is. Its fields mirror the rules' piece after every frame, for screens that read them.
#include <cstdint>

#include "board_types.h"
#include "piece_kinds.h"
#include "rules_events.h"
#include "tc/object.h"
#include "tc/types.h"

class itemGrid;
class Node;

class Item : public tc::Component {
 public:
  tc::Ref<itemGrid> board;
  tc::Ref<Node> node;
  rules::PieceId id = 0;  // the rules' piece this is the picture of
  int color = 0;
  ITEM_TYPE type = ITEM_TYPE::NONE;
  ITEM_TYPE next = ITEM_TYPE::NONE;
  BREAKER_EFFECT effect = BREAKER_EFFECT::NORMAL;
  bool destroying = false;
  bool dropping = false;

  // Kind and picture of another kind, keeping the piece's cell (a board dressed by hand for a
  // test or a showcase; play changes kinds through the rules).
  void ChangeType(ITEM_TYPE to);
  void ChangeToRainbow();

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

  // --- the same on a kind (the rules' own predicates)
  static bool Movable(ITEM_TYPE check) { return rules::Movable(check); }  // the kind alone, cages aside
  static bool Matchable(ITEM_TYPE check) { return rules::Matchable(check); }
  static bool Destroyable(ITEM_TYPE check) { return rules::Destroyable(check); }
  static bool IsCookie(ITEM_TYPE check) { return rules::IsCookie(check); }
  static bool IsCollectible(ITEM_TYPE check) { return rules::IsCollectible(check); }
  static bool IsGingerbread(ITEM_TYPE check) { return rules::IsGingerbread(check); }
  static bool IsMarshmallow(ITEM_TYPE check) { return rules::IsMarshmallow(check); }
  static bool IsChocolate(ITEM_TYPE check) { return rules::IsChocolate(check); }
  static bool IsRockCandy(ITEM_TYPE check) { return rules::IsRockCandy(check); }
  static bool IsColumnBreaker(ITEM_TYPE check) { return rules::IsColumnBreaker(check); }
  static bool IsRowBreaker(ITEM_TYPE check) { return rules::IsRowBreaker(check); }
  static bool IsBombBreaker(ITEM_TYPE check) { return rules::IsBombBreaker(check); }
  static bool IsXBreaker(ITEM_TYPE check) { return rules::IsXBreaker(check); }
  static bool IsBreaker(ITEM_TYPE check) { return rules::IsBreaker(check); }

  // --- kind conversions within the five coloured families; NONE for every other kind
  static ITEM_TYPE GetCookie(ITEM_TYPE check) { return rules::GetCookie(check); }
  static ITEM_TYPE GetColumnBreaker(ITEM_TYPE check) { return rules::GetColumnBreaker(check); }
  static ITEM_TYPE GetRowBreaker(ITEM_TYPE check) { return rules::GetRowBreaker(check); }
  static ITEM_TYPE GetBombBreaker(ITEM_TYPE check) { return rules::GetBombBreaker(check); }
  static ITEM_TYPE GetXBreaker(ITEM_TYPE check) { return rules::GetXBreaker(check); }
  // Row breaker when the direction is more horizontal than vertical, else the column breaker.
  static ITEM_TYPE GetColRowBreaker(ITEM_TYPE check, tc::Vec3 direction) {
    return rules::GetColRowBreaker(check, direction.x, direction.y);
  }
  static ITEM_TYPE CookieOf(int color) { return rules::CookieOf(color); }
  static ITEM_TYPE ColumnBreakerOf(int color) { return rules::ColumnBreakerOf(color); }
  static ITEM_TYPE RowBreakerOf(int color) { return rules::RowBreakerOf(color); }
  static ITEM_TYPE BombBreakerOf(int color) { return rules::BombBreakerOf(color); }
  static ITEM_TYPE XBreakerOf(int color) { return rules::XBreakerOf(color); }
  static ITEM_TYPE RocketOf(int color) { return rules::RocketOf(color); }
  static ITEM_TYPE RockCandyOf(int color) { return rules::RockCandyOf(color); }
  static ITEM_TYPE ToyMineOf(int layers) { return rules::ToyMineOf(layers); }
  static ITEM_TYPE CollectibleOf(int number) { return rules::CollectibleOf(number); }
  static int MineLayers(ITEM_TYPE check) { return rules::MineLayers(check); }
  static int FamilyColor(ITEM_TYPE check) { return rules::FamilyColor(check); }
  static int ColorOf(ITEM_TYPE check) { return rules::ColorOf(check); }

  // The picture of a kind, from its resource, with the glow of a special piece.
  void ShowKind();
};
