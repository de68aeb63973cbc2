// Times a full draw of the main screen with four full banks, as a share of
// one 60 Hz frame. Prints the median over many runs.
#include "window/main_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "full_banks.h"
#include "platform/headless/headless.h"
#include "platform/surface.h"

int main() {
  SetHostBackend(&kHeadlessHost);
  ResetBanks();
  ResetSurface();
  FillBanksForBenchmark();
  SetSelection(2, 7);
  constexpr int kRuns = 500;
  std::vector<double> micros;
  for (int i = 0; i < kRuns; ++i) {
    ClearScreen();
    const auto start = std::chrono::steady_clock::now();
    DrawMainScreen();
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  const double median = micros[kRuns / 2];
  const double p99 = micros[kRuns * 99 / 100];
  constexpr double kFrameMicros = 1e6 / 60.0;
  std::printf("main screen draw: median %.1f us (%.2f%% of a 60 Hz frame), p99 %.1f us (%.2f%%)\n",
              median, 100.0 * median / kFrameMicros, p99, 100.0 * p99 / kFrameMicros);
  return 0;
}
