#pragma once
// The one global random generator. Seedable and the same on every platform,
// so a seed and a list of inputs replay the same game.
#include <cstdint>

namespace tc {

class Random {
 public:
  explicit Random(uint64_t seed = 0x7c0ffee5eedULL) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t nextU32();
  // Uniform in [0, 1] with both ends possible.
  float value();
  // Uniform integer in [min, max); returns min when max <= min.
  int range(int min, int max);
  // Uniform float in [min, max], both ends possible.
  float range(float min, float max);

  struct State {
    uint64_t s[2];
  };
  State state() const { return {{s_[0], s_[1]}}; }
  void setState(State st) {
    s_[0] = st.s[0];
    s_[1] = st.s[1];
  }

 private:
  uint64_t seed_ = 0;
  uint64_t s_[2] = {0, 0};
};

}  // namespace tc
