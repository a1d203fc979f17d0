// Prints every game of the balancing bot as one JSON line per level and player model, with
// everything but the CPU time: the same levels and seeds print the same lines on every build
// that plays the same games. Compare two builds with
//   balance_parity 1 100 3 > before.jsonl ... balance_parity 1 100 3 > after.jsonl; diff before.jsonl after.jsonl
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "measure.h"
#include "players.h"

int main(int argc, char** argv) try {
  if (argc < 4) {
    std::fprintf(stderr, "usage: balance_parity FIRST LAST SEEDS [SEED_BASE]\n");
    return 2;
  }
  const int first = std::atoi(argv[1]), last = std::atoi(argv[2]);
  balance::MeasureOptions o;
  o.levelsDir = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";
  o.resourceRoots = {TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR};
  o.seeds = std::atoi(argv[3]);
  o.seedBase = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  o.quiet = true;
  for (int level = first; level <= last; ++level)
    for (balance::Model m : balance::kModels) {
      nlohmann::json j = balance::runJob({level, m, 0}, o).toJson();
      j.erase("cpuSeconds");
      std::printf("%s\n", j.dump().c_str());
      std::fflush(stdout);
    }
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "balance_parity: %s\n", e.what());
  return 1;
}
