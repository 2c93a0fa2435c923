// The generator's own deterministic numbers: SplitMix64 over the seed. The
// standard library's distributions differ between implementations, so every
// choice is made here from raw 64-bit outputs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sample_store {

class SampleRandom {
 public:
  explicit SampleRandom(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, bound); 0 when bound is 0. The tiny modulo bias does
  // not matter for sample data.
  uint64_t below(uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <class T>
  const T& pick(std::span<const T> items) {
    return items[below(items.size())];
  }

 private:
  uint64_t state_;
};

}  // namespace sample_store
