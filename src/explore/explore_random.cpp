/*
 * The generator and its seeded flag share one static object that a reset assigns over in place, so
 * references already handed out stay valid but yield the default-seeded sequence until
 * ExploreRandom is called again.
 */
#include "explore/explore_random.h"

#include <chrono>

namespace {

struct RandomState {
  bool seeded = false;
  ExploreRng rng;
};

RandomState gRandom;

}  // namespace

void SeedExploreRandom(uint64_t seed) {
  gRandom.rng.seed(seed);
  gRandom.seeded = true;
}

ExploreRng& ExploreRandom() {
  if (!gRandom.seeded)
    SeedExploreRandom(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return gRandom.rng;
}

void ResetExploreRandom() {
  gRandom = RandomState{};
}
