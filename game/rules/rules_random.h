#pragma once
// The rules' random generator: the game's own generator (xoroshiro128+), so a board seeded from
// the game's generator draws exactly what the game would, and hands its state back.
#include <cstdint>

namespace rules {

class Random {
 public:
  struct State {
    uint64_t s[2];
  };
  explicit Random(uint64_t seed = 0x7c0ffee5eedULL) { setSeed(seed); }
  void setSeed(uint64_t seed);
  State state() const { return {{s_[0], s_[1]}}; }
  void setState(State st) {
    s_[0] = st.s[0];
    s_[1] = st.s[1];
  }

  uint32_t nextU32();
  // Uniform integer in [min, max); returns min when max <= min.
  int range(int min, int max);

 private:
  uint64_t s_[2] = {0, 0};
};

}  // namespace rules
