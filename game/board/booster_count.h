#pragma once
// How many of each booster the player owns, in the player data (0 without player data).
#include "board_types.h"

int BoosterCount(BOOSTER_TYPE kind);
// Saved at once.
void SetBoosterCount(BOOSTER_TYPE kind, int count);
// The five in-level kinds in the bar's order.
inline constexpr BOOSTER_TYPE kInLevelBoosters[5] = {BOOSTER_TYPE::SINGLE_BREAKER, BOOSTER_TYPE::ROW_BREAKER,
                                                     BOOSTER_TYPE::COLUMN_BREAKER, BOOSTER_TYPE::RAINBOW_BREAKER,
                                                     BOOSTER_TYPE::OVEN_BREAKER};
inline constexpr bool IsInLevelBooster(BOOSTER_TYPE kind) {
  for (BOOSTER_TYPE k : kInLevelBoosters)
    if (k == kind) return true;
  return false;
}
