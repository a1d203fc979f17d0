// How the marker of a counted piece looks: its name and picture by the piece's kind.
#include "board_events.h"
#include "configuration.h"
#include "piece_kinds.h"

// The families are tested from top to bottom and the first that fits decides the marker, so a new
// test must not sit below one that already covers its types.
std::optional<MarkerKind> MarkerKindFor(ITEM_TYPE type) {
  using C = Configuration;
  // Only cookies get a picture per colour; each family below shares one picture whatever the
  // piece's colour.
  if (rules::IsCookie(type)) return MarkerKind{TARGET_TYPE::ITEM, "Flying Cookie", C::itemPath(rules::ColorOf(type))};
  if (rules::IsGingerbread(type)) return MarkerKind{TARGET_TYPE::ROCKET, "Flying Gingerbread", C::RocketGeneric()};
  if (rules::IsMarshmallow(type)) return MarkerKind{TARGET_TYPE::BREAKABLE, "Flying Marshmallow", C::Breakable()};
  if (rules::IsColumnBreaker(type) || rules::IsRowBreaker(type))
    return MarkerKind{TARGET_TYPE::COLUMN_ROW_BREAKER, "Flying Column Row Breaker", C::ColumnRowBreaker()};
  if (rules::IsBombBreaker(type))
    return MarkerKind{TARGET_TYPE::BOMB_BREAKER, "Flying Bomb Breaker", C::GenericBombBreaker()};
  if (rules::IsXBreaker(type)) return MarkerKind{TARGET_TYPE::X_BREAKER, "Flying X Breaker", C::GenericXBreaker()};
  if (type == ITEM_TYPE::ITEM_COLORCONE)
    return MarkerKind{TARGET_TYPE::COLORCONE, "Flying Rainbow", C::ItemColorCone()};
  if (rules::IsRockCandy(type)) return MarkerKind{TARGET_TYPE::ROCK_CANDY, "Flying Rock Candy", C::LegoBoxGeneric()};
  if (rules::IsChocolate(type)) return MarkerKind{TARGET_TYPE::TOYMINE, "Flying Chocolate", C::toyMinePath(1)};
  // No marker exists for the remaining kinds, so callers must check the result before using it.
  return std::nullopt;
}
