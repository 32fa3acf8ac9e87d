// The program's random number generator: xoshiro128** seeded through splitmix64. Headless runs
// draw from a fixed seed, and the tests and scenario pictures count on the sequences it gives:
// a change here that alters a draw changes what they show.
#include "platform/numbers/random_numbers.h"

#include <algorithm>
#include <cmath>

namespace {

struct Generator {
  uint32_t s[4];
  int32_t seed = 0;

  void Seed(int32_t value) {
    seed = value;
    uint64_t x = static_cast<uint32_t>(value);
    for (uint32_t& word : s) {
      x += 0x9e3779b97f4a7c15ull;
      uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      z ^= z >> 31;
      word = static_cast<uint32_t>(z);
    }
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
  }

  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

  uint32_t Next() {
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
  }

  // Evenly from 0 to range - 1 (range 0 means the whole 32 bits).
  uint32_t Below(uint64_t range) {
    if (range == 0 || range > 0xffffffffull) return Next();
    const uint32_t r = static_cast<uint32_t>(range);
    const uint32_t limit = static_cast<uint32_t>(-r) % r;  // 2^32 mod r: the biased low values
    for (;;) {
      uint64_t m = static_cast<uint64_t>(Next()) * r;
      if (static_cast<uint32_t>(m) >= limit) return static_cast<uint32_t>(m >> 32);
    }
  }

  double Unit() {  // [0, 1) with 53 random bits
    uint64_t hi = Next() >> 5, lo = Next() >> 6;
    return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
  }
};

Generator& Rng() {
  static Generator g = [] {
    Generator gen;
    gen.Seed(0x2f6b1c3d);
    return gen;
  }();
  return g;
}

}  // namespace

void SeedRnd(int32_t seed) { Rng().Seed(seed); }
int32_t RndSeed() { return Rng().seed; }

int32_t Rand(int32_t a, int32_t b) {
  int64_t lo = a, hi = b;
  if (lo > hi) std::swap(lo, hi);
  const uint64_t range = static_cast<uint64_t>(hi - lo) + 1;
  return static_cast<int32_t>(lo + static_cast<int64_t>(Rng().Below(range)));
}

double Rnd(double a, double b) {
  double r = a + (b - a) * Rng().Unit();
  // Rounding may land on b itself, which is never drawn.
  if (r == b && a != b) r = std::nextafter(b, a);
  return r;
}

float RndFloat() {
  return static_cast<float>(Rng().Next() >> 8) * (1.0f / 16777216.0f);
}
