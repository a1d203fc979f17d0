#pragma once
// The first numbers of std::mt19937 seeded with one number, made without twisting the whole
// state: each of the first 227 outputs needs three words of the seeded state, and the seeding
// runs only as far as those. Same type, range and numbers as std::mt19937, so a standard
// distribution draws from it exactly what it would draw from std::mt19937.
#include <cstdint>
#include <optional>
#include <random>

namespace rules {

class FirstTwister {
 public:
  using result_type = std::mt19937::result_type;
  static constexpr result_type min() { return std::mt19937::min(); }
  static constexpr result_type max() { return std::mt19937::max(); }

  explicit FirstTwister(uint32_t seed) {
    state_[0] = seed;
    seeded_ = 1;
  }

  result_type operator()() {
    if (next_ >= kQuick) return fallback()();
    const int k = next_++;
    const uint32_t y = (word(k) & 0x80000000u) | (word(k + 1) & 0x7fffffffu);
    uint32_t v = word(k + 397) ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    v ^= v >> 11;
    v ^= (v << 7) & 0x9d2c5680u;
    v ^= (v << 15) & 0xefc60000u;
    v ^= v >> 18;
    return v;
  }

 private:
  static constexpr int kQuick = 227;  // outputs whose words are all still as seeded
  uint32_t word(int i) {
    while (seeded_ <= i) {
      const uint32_t x = state_[seeded_ - 1];
      state_[seeded_] = 1812433253u * (x ^ (x >> 30)) + static_cast<uint32_t>(seeded_);
      ++seeded_;
    }
    return state_[i];
  }
  // Past the quick outputs: the standard engine, fast-forwarded to the same place.
  std::mt19937& fallback() {
    if (!engine_) {
      engine_.emplace(state_[0]);
      engine_->discard(kQuick);
    }
    return *engine_;
  }
  uint32_t state_[624];
  int seeded_ = 0;
  int next_ = 0;
  std::optional<std::mt19937> engine_;
};

}  // namespace rules
