/*
 * Chooses between a row and a column breaker by direction, and checks at compile time that the
 * header's number arithmetic still matches the enumeration, so renumbering a checked kind stops
 * the build.
 */
#include "piece_kinds.h"

#include <cmath>

namespace rules {

// A tie goes to the column, so a tap's (0, 0) gives one; (-2, 1) gives a row.
ITEM_TYPE GetColRowBreaker(ITEM_TYPE check, float directionX, float directionY) {
  return std::fabs(directionX) > std::fabs(directionY) ? GetRowBreaker(check) : GetColumnBreaker(check);
}

}  // namespace rules

// The arithmetic above against the enumeration's own numbers.
static_assert(rules::CookieOf(1) == ITEM_TYPE::BlueBox && rules::CookieOf(6) == ITEM_TYPE::YELLOWBOX);
static_assert(rules::ColumnBreakerOf(2) == ITEM_TYPE::GreenBox_COLUMN &&
              rules::RowBreakerOf(3) == ITEM_TYPE::ORANGEBOX_ROW);
static_assert(rules::BombBreakerOf(5) == ITEM_TYPE::REDBOX_BOMB && rules::XBreakerOf(1) == ITEM_TYPE::BlueBox_Cross);
static_assert(rules::RocketOf(1) == ITEM_TYPE::ROCKET_1 && rules::RockCandyOf(6) == ITEM_TYPE::ROCK_CANDY_6);
static_assert(rules::ToyMineOf(6) == ITEM_TYPE::MINE_6_LAYER && rules::CollectibleOf(20) == ITEM_TYPE::COLLECTIBLE_20);
static_assert(rules::MineLayers(ITEM_TYPE::MINE_1_LAYER) == 1 && rules::ColorOf(ITEM_TYPE::COLLECTIBLE_12) == 12);
