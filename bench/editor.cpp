// The voice editor's drawing against one 60 Hz frame: the first draw (every
// value and the six graphs) and the redraw after one click, per kind of click.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/voice_bank.h"
#include "editor/editor_screen.h"
#include "editor/graphs.h"
#include "editor/parameter_map.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"

namespace {

// One frame at 60 Hz, 16,666.7 us; Report gives each figure as a share of it, so 167 us prints as
// about 1%.
constexpr double kFrameMicros = 1e6 / 60.0;
constexpr int kRuns = 2000;

struct Figures {
  double median, p99;  // microseconds
};

template <typename Work>
Figures Measure(Work work) {
  // Allocated at full size before timing, so that the loop only fills in elements and no vector
  // growth falls between the runs.
  std::vector<double> micros(kRuns);
  for (double& m : micros) {
    const auto start = std::chrono::steady_clock::now();
    work();
    m = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(micros.begin(), micros.end());
  // Ranks in the sorted runs: with 2000 runs the median is element 1000 and p99 element 1980,
  // which leaves 19 slower runs above it.
  return {micros[kRuns / 2], micros[kRuns * 99 / 100]};
}

// One line "what: figures" per measurement.
void Report(const char* what, Figures f) {
  std::printf("%s: median %.2f us (%.3f%% of a 60 Hz frame), p99 %.2f us (%.3f%%)\n", what,
              f.median, 100.0 * f.median / kFrameMicros, f.p99, 100.0 * f.p99 / kFrameMicros);
}

// Starts from a zone code already known: no mouse event is pushed, so finding the zone under the
// pointer is not in the figure.
void ClickRedraw(ZoneCode code) {
  ApplyParameterCode(code, false);
  RefreshGraphs(code, false);
}

}  // namespace

int main() {
  ResetSurface();
  ResetMouseDriver();
  ResetBanks();
  // The fixed seed gives the same voice bytes on every run, so figures from two builds compare the
  // same drawing. VoiceByte counts from 1.
  std::mt19937 random(1);
  for (int k = 1; k <= kVoiceBytes; ++k)
    VoiceByte(EditBuffer(), k) = static_cast<uint8_t>(random());
  // An untimed draw, so that one-time costs of the first drawing stay out of the figures below.
  DrawEditorScreen();

  Report("screen (frames, labels, 30 arrow boxes, 70 zones)", Measure([] { DrawEditorScreen(); }));
  Report("first draw (66 values and six graphs)", Measure([] { DrawParametersAndGraphs(); }));
  Report("click, value only (DELAY)", Measure([] { ClickRedraw(33); }));
  Report("click, value and waveform (FREQ)",
         Measure([] { ClickRedraw(kModulatorWaveCodes.first); }));
  Report("click, value and key scaling (LO)",
         Measure([] { ClickRedraw(kModulatorKeyScalingCodes.first); }));
  Report("click, value and envelope (AR)",
         Measure([] { ClickRedraw(kModulatorEnvelopeCodes.first); }));
  return 0;
}
