// Seeded, deterministic random numbers (xoshiro128**): the same seed replays the same run.
#pragma once
#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed) {
    std::uint64_t z = seed;
    for (auto& s : state_) {  // splitmix64 spreads the seed over the state
      z += 0x9E3779B97F4A7C15ull;
      std::uint64_t x = z;
      x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
      x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
      s = static_cast<std::uint32_t>(x ^ (x >> 31));
    }
  }
  std::uint32_t next_u32() {
    const std::uint32_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 11);
    return result;
  }
  // Uniform integer in [min, max_exclusive); min when the range is empty.
  int range_int(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>((static_cast<std::uint64_t>(next_u32()) * span) >> 32));
  }
  // Uniform float in [0, 1).
  float value01() { return static_cast<float>(next_u32() >> 8) * (1.0f / 16777216.0f); }
  // Uniform float in [min, max].
  float range_float(float min, float max) { return min + (max - min) * value01(); }

 private:
  static std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  std::uint32_t state_[4]{};
};

}  // namespace eng
