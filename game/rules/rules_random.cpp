/*
 * Expands one seed into two 64-bit words of state and advances them on each nextU32(), which
 * returns the top half of their sum. range() draws from nextU32() until a value fits, so one call
 * may advance the state more than once.
 */
#include "rules_random.h"

namespace rules {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
  uint64_t x = seed;
  s_[0] = splitmix(x);
  s_[1] = splitmix(x);
  // From two zero words the xors and rotations yield zero again, so the state must not start
  // there.
  if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

uint32_t Random::nextU32() {
  const uint64_t s0 = s_[0];
  uint64_t s1 = s_[1];
  const uint64_t result = s0 + s1;
  s1 ^= s0;
  s_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
  s_[1] = rotl(s1, 37);
  return static_cast<uint32_t>(result >> 32);
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  // A span of 10 gives the limit 4294967290, so the top six values are drawn again.
  do {
    r = nextU32();
  } while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

}  // namespace rules
