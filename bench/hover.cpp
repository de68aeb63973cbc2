// Times one hover change on the main screen with four full banks: the pointer
// moves from one voice row to the next, so the old row is inverted back and
// the new one inverted (one InvertZone pair). Also one pass's hit test over a
// full table of 99 zones. Prints medians, as shares of one 60 Hz frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "full_banks.h"
#include "platform/headless/headless.h"
#include "platform/surface.h"
#include "ui/zones.h"
#include "window/main_screen.h"

namespace {

constexpr int kRuns = 2000;
constexpr double kFrameMicros = 1e6 / 60.0;

template <typename Step>
double MedianMicros(Step step) {
  std::vector<double> micros;
  micros.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  return micros[kRuns / 2];
}

void Report(const char* what, double median) {
  std::printf("%s: median %.2f us (%.3f%% of a 60 Hz frame)\n", what, median,
              100.0 * median / kFrameMicros);
}

}  // namespace

int main() {
  SetHostBackend(&kHeadlessHost);
  ResetBanks();
  ResetZoneTable();
  ResetSurface();
  FillBanksForBenchmark();
  DrawMainScreen();
  ResetZones();
  RegisterMainZones();  // rows of bank 1 are codes 17 to 32

  InvertZone(17);  // the pointer rests on the first row
  ZoneCode shown = 17;
  const double hover = MedianMicros([&shown] {
    const ZoneCode next = shown == 17 ? 18 : 17;
    InvertZone(shown);
    InvertZone(next);
    shown = next;
  });
  InvertZone(shown);
  Report("hover change between two voice rows (148 x 16)", hover);

  ResetZones();
  for (int i = 0; i < 99; ++i)
    AddZone(static_cast<int16_t>(6 * i), 0, static_cast<int16_t>(6 * i + 5), 20);
  volatile ZoneCode sink = 0;
  const double hit = MedianMicros([&sink] { sink = HitTest(300, 10); });
  Report("hit test over 99 zones", hit);
  return 0;
}
