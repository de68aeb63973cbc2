// The recorder's playback timing at the virtual instrument, with the program
// idle at its main screen: a phrase of 200 events (note on and off pairs on
// channel 1, 15 to 60 ms apart, about 8 s) is played, and each event's first
// byte is timed where the instrument receives it. Prints the median, the
// 99th percentile and the worst of each event's distance from its due time
// (counted from the first event), beside the 1 ms target.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "instrument/virtual_instrument.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "program_thread.h"
#include "state/audition.h"
#include "window/main_loop.h"
#include "window/recorder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEvents = 200;

std::mutex gMutex;
std::vector<Clock::time_point> gArrivals;  // status bytes only

void OnReceived(uint8_t byte) {
  if (!(byte & 0x80)) return;
  std::lock_guard lock(gMutex);
  gArrivals.push_back(Clock::now());
}

double Percentile(const std::vector<double>& sorted, double p) {
  return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))];
}

}  // namespace

int main() {
  SetHostBackend(&kHeadlessHost);
  EndProgramByException();
  ResetVirtualInstrument();
  InstallVirtualInstrument();
  std::thread program = StartProgramThread();
  if (!HeadlessWaitUntilIdle(10000)) {
    std::fprintf(stderr, "phrase timing: the program did not come to its main screen\n");
    return 1;
  }
  std::vector<PhraseEvent> phrase;
  uint32_t ms = 0;
  for (int i = 0; i < kEvents; ++i) {
    const uint8_t note = static_cast<uint8_t>(48 + i % 24);
    phrase.push_back({ms, {static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), note, 100}, 3});
    ms += 15 + static_cast<uint32_t>((i * 37) % 46);
  }
  struct Task {
    std::vector<PhraseEvent>* phrase;
  } task{&phrase};
  HeadlessRunOnProgramThread(
      [](void* context) {
        SetRecordedPhrase(*static_cast<Task*>(context)->phrase);
        SetVirtualInstrumentReceiveHook(OnReceived);
        PlayPhrase();
      },
      &task);
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms + 5000);
  for (;;) {
    {
      std::lock_guard lock(gMutex);
      if (static_cast<int>(gArrivals.size()) >= kEvents) break;
    }
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "phrase timing: the phrase did not arrive whole\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  HeadlessAbort(0);
  program.join();
  std::vector<double> late;
  for (int i = 0; i < kEvents; ++i) {
    const double at =
        std::chrono::duration<double, std::milli>(gArrivals[i] - gArrivals[0]).count();
    late.push_back(std::abs(at - phrase[i].ms));
  }
  std::sort(late.begin(), late.end());
  std::printf("Recorder playback timing, virtual instrument, %d events over %.1f s:\n", kEvents,
              ms / 1000.0);
  std::printf("  median %.3f ms from its time\n", Percentile(late, 0.5));
  std::printf("  p99    %.3f ms  target within 1 ms per event\n", Percentile(late, 0.99));
  std::printf("  worst  %.3f ms\n", late.back());
  return 0;
}
