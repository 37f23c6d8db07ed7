#pragma once
// The game's one random generator: seeded once at start-up and passed by reference to every
// module that draws (level order, shuffles, wheel, chances, scrambled letters). splitmix64,
// so that a seed gives the same draws on every platform and compiler.
#include <cstdint>

namespace tarvok::game {

class GameRandom {
 public:
  explicit GameRandom(uint64_t seed = 0) : state_(seed) {}
  GameRandom(const GameRandom&) = delete;
  GameRandom& operator=(const GameRandom&) = delete;

  void seed(uint64_t s) { state_ = s; }

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A whole number from lo to hi, both included, each equally likely (no modulo bias).
  int64_t between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    const uint64_t limit = span == 0 ? 0 : (~uint64_t{0} / span) * span;
    uint64_t x = next();
    while (limit != 0 && x >= limit) x = next();
    return lo + static_cast<int64_t>(span == 0 ? x : x % span);
  }

  // In [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

}  // namespace tarvok::game
