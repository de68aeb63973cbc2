// The voice editor's drawing against one 60 Hz frame: the first draw (every
// value and the six graphs) and the redraw after one click, per kind of click.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "app/voice_bank.h"
#include "editor/editor_screen.h"
#include "editor/graphs.h"
#include "editor/parameter_map.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kRuns = 2000;

template <typename Work>
double MedianMs(Work work) {
  std::vector<double> ms(kRuns);
  for (double& m : ms) {
    const auto start = std::chrono::steady_clock::now();
    work();
    m = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
  return ms[kRuns / 2];
}

void Report(const char* what, double ms) {
  std::printf("%-44s %9.2f us  %6.3f %% of a 60 Hz frame\n", what, 1000.0 * ms,
              100.0 * ms / kFrameMs);
}

void ClickRedraw(ZoneCode code) {
  ApplyParameterCode(code, false);
  RefreshGraphs(code, false);
}

}  // namespace

int main() {
  ResetSurface();
  ResetMouseDriver();
  ResetVoiceLibraryForTests();
  std::mt19937 random(1);
  for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(gEditBuffer, k) = static_cast<uint8_t>(random());
  DrawEditorScreen();

  std::printf("median of %d runs each\n", kRuns);
  Report("screen: frames, labels, arrow boxes, zones", MedianMs([] { DrawEditorScreen(); }));
  Report("first draw: 66 values and six graphs", MedianMs([] { DrawParametersAndGraphs(); }));
  Report("click: value only (DELAY, code 33)", MedianMs([] { ClickRedraw(33); }));
  Report("click: value + waveform (FREQ, code 1)", MedianMs([] { ClickRedraw(1); }));
  Report("click: value + key scaling (LO, code 9)", MedianMs([] { ClickRedraw(9); }));
  Report("click: value + envelope (AR, code 43)", MedianMs([] { ClickRedraw(43); }));
  Report("click: value + carrier envelope (SRR, 66)", MedianMs([] { ClickRedraw(66); }));
  return 0;
}
