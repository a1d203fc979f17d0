#pragma once
// Picks an index with probability weight / total, on the global generator.
#include <vector>

class NRandomWeight {
 public:
  static int GetRandomWeightedIndex(const std::vector<int>& weights);
};
