/*
 * Routes each booster kind to its own getter and saver on the player data, so callers can treat
 * all kinds alike. Both functions look up the CoreData instance on each call and keep no state. A
 * new kind needs a case in both switches, or it reads as 0 and its writes are dropped silently.
 */
#include "booster_count.h"

#include "core_data.h"

// NONE and unknown numbers reach the default and count as 0, the same answer as without player
// data.
int BoosterCount(BOOSTER_TYPE kind) {
  CoreData* d = CoreData::instance.get();
  if (!d) return 0;
  switch (kind) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      return d->GetSingleBreaker();
    case BOOSTER_TYPE::COLUMN_BREAKER:
      return d->GetColumnBreaker();
    case BOOSTER_TYPE::ROW_BREAKER:
      return d->GetRowBreaker();
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      return d->GetRainbowBreaker();
    case BOOSTER_TYPE::OVEN_BREAKER:
      return d->GetOvenBreaker();
    case BOOSTER_TYPE::BEGIN_FIVE_MOVES:
      return d->GetBeginFiveMoves();
    case BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER:
      return d->GetBeginRainbow();
    case BOOSTER_TYPE::BEGIN_BOMB_BREAKER:
      return d->GetBeginBombBreaker();
    default:
      return 0;
  }
}

// Takes the new total, not a change, and passes it on without a range check. Without player data,
// or for NONE, nothing is stored.
void SetBoosterCount(BOOSTER_TYPE kind, int count) {
  CoreData* d = CoreData::instance.get();
  if (!d) return;
  switch (kind) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      d->SaveSingleBreaker(count);
      break;
    case BOOSTER_TYPE::COLUMN_BREAKER:
      d->SaveColumnBreaker(count);
      break;
    case BOOSTER_TYPE::ROW_BREAKER:
      d->SaveRowBreaker(count);
      break;
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      d->SaveRainbowBreaker(count);
      break;
    case BOOSTER_TYPE::OVEN_BREAKER:
      d->SaveOvenBreaker(count);
      break;
    case BOOSTER_TYPE::BEGIN_FIVE_MOVES:
      d->SaveBeginFiveMoves(count);
      break;
    case BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER:
      d->SaveBeginRainbow(count);
      break;
    case BOOSTER_TYPE::BEGIN_BOMB_BREAKER:
      d->SaveBeginBombBreaker(count);
      break;
    default:
      break;
  }
}
