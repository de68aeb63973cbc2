#pragma once
// Draws made from the generator's raw 64-bit output only, so that a seed
// gives the same voices with any standard library.
#include <cstdint>

#include "explore/explore_random.h"

// Uniform in [0, 1).
inline double DrawUnit(ExploreRng& rng) {
  return static_cast<double>(rng() >> 11) * 0x1.0p-53;
}

// Uniform in 0..n-1 (n >= 1).
inline int DrawIndex(ExploreRng& rng, int n) {
  return static_cast<int>(DrawUnit(rng) * n);
}
