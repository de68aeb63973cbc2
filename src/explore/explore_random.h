#pragma once
// The one source of chance for exploring voices: every draw of Randomize,
// Mutate and Evolve comes from it. Seeded once, from --seed N when given
// (reproducible sessions and tests), otherwise from the clock at first use.
#include <cstdint>
#include <random>

using ExploreRng = std::mt19937_64;

void SeedExploreRandom(uint64_t seed);
ExploreRng& ExploreRandom();

// Unseeded again: the next use seeds from the clock.
void ResetExploreRandom();
