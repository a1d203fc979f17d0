#include "tc/engine_statics.h"

#include <algorithm>
#include <vector>

namespace tc {
namespace {
// Filled while the program's statics are initialised, so it is made on first use.
std::vector<StaticsReset>& resets() {
  static std::vector<StaticsReset> list;
  return list;
}
}  // namespace

bool resetWithEachEngine(StaticsReset fn) {
  auto& list = resets();
  if (fn && std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
  return true;
}

void resetEngineStatics() {
  for (StaticsReset fn : resets()) fn();
}

}  // namespace tc
