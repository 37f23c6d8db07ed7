#pragma once
// The tools' one seeded random generator (splitmix64): small, fast and the same on every
// platform and compiler, so a seed always draws the same pictures, sounds and hints.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarvok::tools {

class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [0, 1), 53 bits.
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  // In [-1, 1): one sample of white noise.
  double noise() { return 2 * unit() - 1; }
  double uniform(double a, double b) { return a + (b - a) * unit(); }
  // A whole number from lo to hi, both included. A plain modulo: the spans the tools draw
  // from are tiny, and changing the rule would redraw every picture.
  int between(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool chance(double p) { return unit() < p; }
  template <class T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[next() % i]);
  }

 private:
  std::uint64_t state_;
};

}  // namespace tarvok::tools
