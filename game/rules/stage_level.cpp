/*
 * Looks up a level's targets by slot, grades a score in stars and draws weighted random pieces.
 * Both kinds of piece come from weightedDraw(), which reads a list of kinds beside a list of
 * weights and takes a filter for the kinds allowed. RandomColor() draws through RandomItems(), so
 * it moves the generator on just as that does.
 */
#include "stage_level.h"

#include <cstdint>
#include <limits>

#include "piece_kinds.h"
#include "rules_random.h"

TARGET_TYPE StageLevel::targetType(int slot) const {
  switch (slot) {
    case 1:
      return target1Type;
    case 2:
      return target2Type;
    case 3:
      return target3Type;
    case 4:
      return target4Type;
    default:
      return TARGET_TYPE::NONE;
  }
}

int StageLevel::targetAmount(int slot) const {
  switch (slot) {
    case 1:
      return target1Amount;
    case 2:
      return target2Amount;
    case 3:
      return target3Amount;
    case 4:
      return target4Amount;
    default:
      return 0;
  }
}

int StageLevel::targetColor(int slot) const {
  switch (slot) {
    case 1:
      return target1Color;
    case 2:
      return target2Color;
    case 3:
      return target3Color;
    case 4:
      return target4Color;
    default:
      return 0;
  }
}

namespace rules {

// A score equal to a threshold earns its star. The thresholds must ascend: with 100, 200 and 300,
// a score of 200 gives 2.
int StarsForScore(int score, int star1, int star2, int star3) {
  if (score < star1) return 0;
  if (score < star2) return 1;
  if (score < star3) return 2;
  return 3;
}

namespace {
ITEM_TYPE weightedDraw(Random& random, const std::vector<ITEM_TYPE>& kinds, const std::vector<int>& weights,
                       bool (*accept)(ITEM_TYPE)) {
  // One draw over the sum of the weights, walked back to its kind: the same draw as picking from
  // a list holding each kind once per unit of weight, without building that list.
  auto counts = [&](size_t k) { return accept(kinds[k]) && weights[k] > 0; };
  int64_t total = 0;
  // Stops at the shorter list, so a kind without a weight is left out.
  for (size_t k = 0; k < kinds.size() && k < weights.size(); ++k)
    if (counts(k)) total += weights[k];
  // Returns before drawing, so a table with nothing to pick leaves the generator's state as it
  // was.
  if (total <= 0 || total > std::numeric_limits<int>::max()) return ITEM_TYPE::NONE;
  int64_t r = random.range(0, static_cast<int>(total));
  for (size_t k = 0; k < kinds.size() && k < weights.size(); ++k) {
    if (!counts(k)) continue;
    // With accepted kinds weighted 3, 0 and 2, r = 3 passes the first, drops to 0, skips the
    // second and picks the third.
    if (r < weights[k]) return kinds[k];
    r -= weights[k];
  }
  return ITEM_TYPE::NONE;  // not reached: r < total
}
}  // namespace

ITEM_TYPE RandomItems(const StageLevel& level, Random& random) {
  return weightedDraw(random, level.usingItems, level.itemWeight, &IsCookie);
}

int RandomColor(const StageLevel& level, Random& random) { return FamilyColor(RandomItems(level, random)); }

ITEM_TYPE RandomRockets(const StageLevel& level, Random& random) {
  return weightedDraw(random, level.rocketToys, level.rockettoysWeight, &IsGingerbread);
}

}  // namespace rules
