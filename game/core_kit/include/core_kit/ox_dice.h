#pragma once
// Random rolls, ranges and list picks, either from the engine's one global generator or from a
// reproducible list of draws made from a seed.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core_kit/ox_kit_context.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace Ox::detail {

// The operations, with statics of their own for each class that derives from it.
template <class Self>
class DiceBase {
 public:
  static inline int index = 0;
  static inline int seed = 0;
  static inline std::vector<float> seedList;

  // The next float of the seeded list; the first after a rebuild is element 1, element 0 comes last.
  static float NextValue() {
    guard();
    if (seedList.empty()) SetListForSeed(99, 100);
    if (seedList.empty()) return 0;
    ++index;
    if (index >= static_cast<int>(seedList.size())) index = 0;
    return seedList[static_cast<size_t>(index)];
  }

  static void SetListForSeed(int newSeed, int poolSize) {
    guard();
    seed = newSeed;
    tc::Random& r = rng();
    r.setSeed(static_cast<uint64_t>(static_cast<int64_t>(newSeed)));
    index = 0;
    seedList.clear();
    for (int i = 0; i < poolSize; ++i) seedList.push_back(r.value());
    ResetGlobalSeed();
  }

  // Leaves the global generator unpredictable again.
  static void ResetGlobalSeed() {
    using namespace std::chrono;
    auto part = [](auto unit, int64_t mod) {
      auto now = system_clock::now().time_since_epoch();
      return static_cast<int64_t>(duration_cast<decltype(unit)>(now).count() % mod);
    };
    const int64_t minute = part(minutes(1), 60);
    const int64_t second = part(seconds(1), 60);
    const int64_t milli = part(milliseconds(1), 1000);
    tc::Random& r = rng();
    const int64_t s = minute * 10000 + second * 100 + milli + r.range(0, 10000);
    r.setSeed(static_cast<uint64_t>(s));
  }

  static bool SeededRoll(float probability) { return NextValue() < probability; }
  static bool SeededRoll(int probability) { return NextValue() * 100 < static_cast<float>(probability); }
  static bool Roll(float probability) { return rng().value() < probability; }
  static bool Roll(int probability) { return rng().range(0, 100) < probability; }

  // The 0.001 keeps a draw of exactly 1 below `end`: the result lies in [start, end - 1].
  static int Range(int startIndex, int endIndex, float randValue) {
    if (endIndex - startIndex <= 0) return startIndex;
    return startIndex + static_cast<int>(std::floor((static_cast<float>(endIndex - startIndex) - 0.001f) * randValue));
  }
  static float Range(float start, float end, float randValue) { return (end - start - 0.001f) * randValue + start; }
  static int RegularRange(int start, int end) { return Range(start, end, rng().value()); }
  static int SeededRange(int start, int end) { return Range(start, end, NextValue()); }
  static float SeededRange(float start, float end) { return Range(start, end, NextValue()); }

  template <class T>
  static int TrueRandomIndexOf(const std::vector<T>& list) {
    return list.size() == 1 ? 0 : RegularRange(0, static_cast<int>(list.size()));
  }
  template <class T>
  static int SeededRandomIndexOf(const std::vector<T>& list) {
    return list.size() == 1 ? 0 : SeededRange(0, static_cast<int>(list.size()));
  }
  // An empty list has no member: a default value comes back and a warning is logged.
  template <class T>
  static T TrueRandomMemberOf(std::vector<T>& list, bool removeAfterCheck) {
    return take(list, TrueRandomIndexOf(list), removeAfterCheck);
  }
  template <class T>
  static T SeededRandomMemberOf(std::vector<T>& list, bool removeAfterCheck) {
    return take(list, SeededRandomIndexOf(list), removeAfterCheck);
  }

  static void resetStatics() {
    index = 0;
    seed = 0;
    seedList.clear();
  }

 private:
  static void guard() {
    Ox::KitContext::onReset(&resetStatics);
    Ox::KitContext::check();
  }
  static tc::Random& rng() { return tc::Engine::current().random(); }
  template <class T>
  static T take(std::vector<T>& list, int i, bool remove) {
    if (list.empty()) {
      tc::logWarning("A random member of an empty list was asked for");
      return T{};
    }
    T value = list[static_cast<size_t>(i)];
    if (remove) list.erase(list.begin() + i);
    return value;
  }
};

}  // namespace Ox::detail

class OxDice : public Ox::detail::DiceBase<OxDice> {};

// The same operations with statics of its own.
class NDice : public Ox::detail::DiceBase<NDice> {};
