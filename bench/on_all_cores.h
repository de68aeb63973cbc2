#pragma once
// Work over count items on every core, each worker with a feature renderer
// of its own, as the library's scan measures sounds.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "library/sound_features.h"

template <typename Work>
void OnAllCores(size_t count, Work work) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < cores; ++w)
    workers.emplace_back([&] {
      FeatureRenderer* r = MakeFeatureRenderer();
      for (size_t i; (i = next++) < count;) work(*r, i);
      FreeFeatureRenderer(r);
    });
  for (std::thread& t : workers) t.join();
}
