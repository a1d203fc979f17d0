/*
 * Sorts and converts piece kinds by arithmetic on the number behind ITEM_TYPE, so the ranges here
 * and the enum's values must change together. Numbers 3 to 26 hold four kinds per colour side by
 * side (cookie, column, row, bomb breaker), while the X breakers sit apart at 48 to 53. A
 * conversion goes through the colour: FamilyColor takes it out of one kind and an ...Of function
 * builds the other kind from it, with 0 and NONE standing for no colour and no kind.
 */
#include "item.h"

#include <cmath>

#include "item_grid.h"
#include "node.h"

namespace {
int v(ITEM_TYPE t) { return static_cast<int>(t); }
ITEM_TYPE kind(int value) { return static_cast<ITEM_TYPE>(value); }
}  // namespace

void Item::playSound(const char* operation) {
  if (itemGrid* g = board.get()) g->events.sound(operation);
}

// The kind must be movable and the cell must not hold a LOCK_1 cage; a piece without a node is
// judged by its kind alone.
bool Item::Movable() const {
  if (!Movable(type)) return false;
  Node* n = node.get();
  return !(n && n->cage && n->cage->type == LOCK_TYPE::LOCK_1);
}

bool Item::Movable(ITEM_TYPE check) { return !IsChocolate(check) && !IsRockCandy(check); }

bool Item::Matchable(ITEM_TYPE check) {
  int x = v(check);
  if (check == ITEM_TYPE::ITEM_COLORCONE || check == ITEM_TYPE::BREAKABLE) return false;
  if (IsChocolate(check) || IsRockCandy(check)) return false;
  return !(x >= v(ITEM_TYPE::COLLECTIBLE_1) && x <= v(ITEM_TYPE::COLLECTIBLE_9));
}

bool Item::Destroyable(ITEM_TYPE check) { return !IsCollectible(check); }

bool Item::IsCookie(ITEM_TYPE check) {
  int x = v(check);
  // Passes 3, 7, 11, 15, 19 and 23, the first number of each colour's block of four.
  return x >= 3 && x <= 23 && (x + 1) % 4 == 0;
}
bool Item::IsCollectible(ITEM_TYPE check) { return v(check) >= 54 && v(check) <= 73; }
bool Item::IsGingerbread(ITEM_TYPE check) { return v(check) >= 29 && v(check) <= 34; }
bool Item::IsMarshmallow(ITEM_TYPE check) { return check == ITEM_TYPE::BREAKABLE; }
bool Item::IsChocolate(ITEM_TYPE check) { return v(check) >= 35 && v(check) <= 40; }
bool Item::IsRockCandy(ITEM_TYPE check) { return v(check) >= 42 && v(check) <= 47; }
bool Item::IsColumnBreaker(ITEM_TYPE check) { return v(check) >= 4 && v(check) <= 24 && v(check) % 4 == 0; }
bool Item::IsRowBreaker(ITEM_TYPE check) { return v(check) >= 5 && v(check) <= 25 && v(check) % 4 == 1; }
bool Item::IsBombBreaker(ITEM_TYPE check) { return v(check) >= 6 && v(check) <= 26 && v(check) % 4 == 2; }
bool Item::IsXBreaker(ITEM_TYPE check) { return v(check) >= 48 && v(check) <= 53; }
bool Item::IsBreaker(ITEM_TYPE check) {
  return IsColumnBreaker(check) || IsRowBreaker(check) || IsBombBreaker(check) || IsXBreaker(check);
}

namespace {
// Colour c lies (c - 1) * step past the first kind: colour 3 with step 4 is 8 further on. A c
// outside 1..count gives NONE, so no stray number is cast to a kind.
ITEM_TYPE ofColour(int c, int first, int step = 1, int count = 6) {
  return c >= 1 && c <= count ? kind(first + (c - 1) * step) : ITEM_TYPE::NONE;
}
}  // namespace

ITEM_TYPE Item::CookieOf(int c) { return ofColour(c, v(ITEM_TYPE::BlueBox), 4); }
ITEM_TYPE Item::ColumnBreakerOf(int c) { return ofColour(c, v(ITEM_TYPE::BlueBox_COLUMN), 4); }
ITEM_TYPE Item::RowBreakerOf(int c) { return ofColour(c, v(ITEM_TYPE::BlueBox_ROW), 4); }
ITEM_TYPE Item::BombBreakerOf(int c) { return ofColour(c, v(ITEM_TYPE::BlueBox_BOMB), 4); }
ITEM_TYPE Item::XBreakerOf(int c) { return ofColour(c, v(ITEM_TYPE::BlueBox_Cross)); }
ITEM_TYPE Item::RocketOf(int c) { return ofColour(c, v(ITEM_TYPE::ROCKET_1)); }
ITEM_TYPE Item::RockCandyOf(int c) { return ofColour(c, v(ITEM_TYPE::ROCK_CANDY_1)); }
ITEM_TYPE Item::ToyMineOf(int layers) { return ofColour(layers, v(ITEM_TYPE::MINE_1_LAYER)); }
ITEM_TYPE Item::CollectibleOf(int n) { return ofColour(n, v(ITEM_TYPE::COLLECTIBLE_1), 1, 20); }
int Item::MineLayers(ITEM_TYPE check) { return IsChocolate(check) ? v(check) - v(ITEM_TYPE::MINE_1_LAYER) + 1 : 0; }

int Item::FamilyColor(ITEM_TYPE check) {
  int x = v(check);
  // Integer division puts each block of four on one colour: 3 to 6 give 1, 23 to 26 give 6.
  if (x >= 3 && x <= 26) return (x + 1) / 4;
  if (x >= 48 && x <= 53) return x - 47;
  return 0;
}

int Item::ColorOf(ITEM_TYPE check) {
  int x = v(check);
  // The coloured families are settled first; the other ranges count from 1, so 29, 42 and 54 each
  // give 1. Toy mines and the rainbow piece end at 0.
  if (int c = FamilyColor(check)) return c;
  if (IsGingerbread(check)) return x - 28;
  if (IsRockCandy(check)) return x - 41;
  if (IsCollectible(check)) return x - 53;
  return 0;
}

ITEM_TYPE Item::GetCookie(ITEM_TYPE check) {
  int c = FamilyColor(check);
  return CookieOf(c);
}
ITEM_TYPE Item::GetColumnBreaker(ITEM_TYPE check) {
  int c = FamilyColor(check);
  return ColumnBreakerOf(c);
}
ITEM_TYPE Item::GetRowBreaker(ITEM_TYPE check) {
  int c = FamilyColor(check);
  return RowBreakerOf(c);
}
ITEM_TYPE Item::GetBombBreaker(ITEM_TYPE check) {
  int c = FamilyColor(check);
  return BombBreakerOf(c);
}
ITEM_TYPE Item::GetXBreaker(ITEM_TYPE check) {
  int c = FamilyColor(check);
  return XBreakerOf(c);
}
ITEM_TYPE Item::GetColRowBreaker(ITEM_TYPE check, tc::Vec3 direction) {
  // The comparison is strict, so an exact diagonal or a zero direction gives the column breaker.
  return std::fabs(direction.x) > std::fabs(direction.y) ? GetRowBreaker(check) : GetColumnBreaker(check);
}
