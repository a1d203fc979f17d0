/*
 * Picks an index at random in proportion to its weight, taking each passed entry's weight off the
 * total before the next draw.
 */
#include "core_kit/n_random_weight.h"

#include "tc/engine.h"

int NRandomWeight::GetRandomWeightedIndex(const std::vector<int>& weights) {
  // An empty list also gives 0, so the caller must check before indexing with the result.
  if (weights.empty()) return 0;
  int sum = 0;
  for (int w : weights) sum += w;
  tc::Random& r = tc::Engine::current().random();
  const int count = static_cast<int>(weights.size());
  for (int i = 0; i < count - 1; ++i) {
    if (r.range(0, sum) < weights[static_cast<size_t>(i)]) return i;
    sum -= weights[static_cast<size_t>(i)];
  }
  // Needs no draw: with weights {1, 3}, failing the single draw for index 0 leaves index 1.
  return count - 1;
}
