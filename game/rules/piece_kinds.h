#pragma once
// What each kind of piece is and does, by its kind alone: the predicates every rule tests and
// the conversions between the five coloured families (plain, column, row, bomb and X breaker).
#include <cstddef>

#include "board_types.h"

namespace rules {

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

// The kind alone, cages aside (a caged piece never moves).
namespace kinds_detail {
constexpr int v(ITEM_TYPE t) { return static_cast<int>(t); }
constexpr ITEM_TYPE ofColour(int c, int first, int step = 1, int count = 6) {
  return c >= 1 && c <= count ? static_cast<ITEM_TYPE>(first + (c - 1) * step) : ITEM_TYPE::NONE;
}
}  // namespace kinds_detail

constexpr bool IsCookie(ITEM_TYPE check) {
  const int x = kinds_detail::v(check);
  return x >= 3 && x <= 23 && (x + 1) % 4 == 0;
}
constexpr bool IsCollectible(ITEM_TYPE check) { return kinds_detail::v(check) >= 54 && kinds_detail::v(check) <= 73; }
constexpr bool IsGingerbread(ITEM_TYPE check) { return kinds_detail::v(check) >= 29 && kinds_detail::v(check) <= 34; }
constexpr bool IsMarshmallow(ITEM_TYPE check) { return check == ITEM_TYPE::BREAKABLE; }
constexpr bool IsChocolate(ITEM_TYPE check) { return kinds_detail::v(check) >= 35 && kinds_detail::v(check) <= 40; }
constexpr bool IsRockCandy(ITEM_TYPE check) { return kinds_detail::v(check) >= 42 && kinds_detail::v(check) <= 47; }
constexpr bool IsColumnBreaker(ITEM_TYPE check) {
  return kinds_detail::v(check) >= 4 && kinds_detail::v(check) <= 24 && kinds_detail::v(check) % 4 == 0;
}
constexpr bool IsRowBreaker(ITEM_TYPE check) {
  return kinds_detail::v(check) >= 5 && kinds_detail::v(check) <= 25 && kinds_detail::v(check) % 4 == 1;
}
constexpr bool IsBombBreaker(ITEM_TYPE check) {
  return kinds_detail::v(check) >= 6 && kinds_detail::v(check) <= 26 && kinds_detail::v(check) % 4 == 2;
}
constexpr bool IsXBreaker(ITEM_TYPE check) { return kinds_detail::v(check) >= 48 && kinds_detail::v(check) <= 53; }
constexpr bool IsBreaker(ITEM_TYPE check) {
  return IsColumnBreaker(check) || IsRowBreaker(check) || IsBombBreaker(check) || IsXBreaker(check);
}
// A breaker or the rainbow piece.
constexpr bool IsSpecial(ITEM_TYPE check) { return IsBreaker(check) || check == ITEM_TYPE::ITEM_COLORCONE; }
constexpr bool Movable(ITEM_TYPE check) { return !IsChocolate(check) && !IsRockCandy(check); }
constexpr bool Matchable(ITEM_TYPE check) {
  const int x = kinds_detail::v(check);
  if (check == ITEM_TYPE::ITEM_COLORCONE || check == ITEM_TYPE::BREAKABLE) return false;
  if (IsChocolate(check) || IsRockCandy(check)) return false;
  return !(x >= kinds_detail::v(ITEM_TYPE::COLLECTIBLE_1) && x <= kinds_detail::v(ITEM_TYPE::COLLECTIBLE_9));
}
constexpr bool Destroyable(ITEM_TYPE check) { return !IsCollectible(check); }

// The kind of a colour 1..6 (of a collectible number 1..20, of a mine's layers 1..6); NONE
// outside. Every place that makes a kind from a number goes through these.
constexpr ITEM_TYPE CookieOf(int c) { return kinds_detail::ofColour(c, 3, 4); }
constexpr ITEM_TYPE ColumnBreakerOf(int c) { return kinds_detail::ofColour(c, 4, 4); }
constexpr ITEM_TYPE RowBreakerOf(int c) { return kinds_detail::ofColour(c, 5, 4); }
constexpr ITEM_TYPE BombBreakerOf(int c) { return kinds_detail::ofColour(c, 6, 4); }
constexpr ITEM_TYPE XBreakerOf(int c) { return kinds_detail::ofColour(c, 48); }
constexpr ITEM_TYPE RocketOf(int c) { return kinds_detail::ofColour(c, 29); }
constexpr ITEM_TYPE RockCandyOf(int c) { return kinds_detail::ofColour(c, 42); }
constexpr ITEM_TYPE ToyMineOf(int layers) { return kinds_detail::ofColour(layers, 35); }
constexpr ITEM_TYPE CollectibleOf(int n) { return kinds_detail::ofColour(n, 54, 1, 20); }
// Layers left on a toy mine (1..6), else 0.
constexpr int MineLayers(ITEM_TYPE check) { return IsChocolate(check) ? kinds_detail::v(check) - 34 : 0; }
// Colour 1..6 of a kind in the five coloured families, else 0.
constexpr int FamilyColor(ITEM_TYPE check) {
  const int x = kinds_detail::v(check);
  if (x >= 3 && x <= 26) return (x + 1) / 4;
  if (x >= 48 && x <= 53) return x - 47;
  return 0;
}
// The colour number a piece of this kind carries (collectible n carries n).
constexpr int ColorOf(ITEM_TYPE check) {
  const int x = kinds_detail::v(check);
  if (const int c = FamilyColor(check)) return c;
  if (IsGingerbread(check)) return x - 28;
  if (IsRockCandy(check)) return x - 41;
  if (IsCollectible(check)) return x - 53;
  return 0;
}

// Conversions within the five coloured families; NONE for every other kind.
constexpr ITEM_TYPE GetCookie(ITEM_TYPE check) { return CookieOf(FamilyColor(check)); }
constexpr ITEM_TYPE GetColumnBreaker(ITEM_TYPE check) { return ColumnBreakerOf(FamilyColor(check)); }
constexpr ITEM_TYPE GetRowBreaker(ITEM_TYPE check) { return RowBreakerOf(FamilyColor(check)); }
constexpr ITEM_TYPE GetBombBreaker(ITEM_TYPE check) { return BombBreakerOf(FamilyColor(check)); }
constexpr ITEM_TYPE GetXBreaker(ITEM_TYPE check) { return XBreakerOf(FamilyColor(check)); }
// Row breaker when the direction (x, y) is more horizontal than vertical, else the column breaker.
ITEM_TYPE GetColRowBreaker(ITEM_TYPE check, float directionX, float directionY);

}  // namespace rules
