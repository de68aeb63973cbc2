// The MIDI thru's delay with the program idle at its main screen on the
// virtual instrument: the time from a byte arriving at MIDI in to the last
// byte the thru sends for it, over 12,000 bytes spaced as on the wire (one
// byte time, 320 us, apart). Traffic: notes on channel 1 (passed unchanged)
// and on channel 5 (moved onto channels 2 and 3, two bytes out for a note
// number). Prints the median, the 99th percentile and the worst case in
// microseconds and as a share of one MIDI byte time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "instrument/virtual_instrument.h"
#include "platform/headless/headless.h"
#include "platform/host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBytes = 12000;
constexpr double kByteMicros = 320.0;

std::atomic<int> gReceived{0};
std::atomic<Clock::rep> gLastReceived{0};

void OnReceived(uint8_t) {
  gLastReceived = Clock::now().time_since_epoch().count();
  gReceived.fetch_add(1);
}

struct Ended {};

// One byte of the traffic and how many bytes the thru sends for it.
struct Step {
  uint8_t in;
  int out;
};

std::vector<Step> Traffic() {
  std::vector<Step> steps;
  while (static_cast<int>(steps.size()) < kBytes) {
    for (uint8_t note : {0x30, 0x3C, 0x48}) {
      // Channel 1: 90 nn vv, nn 00, one byte out for each byte in.
      for (uint8_t b : {uint8_t{0x90}, note, uint8_t{0x64}, note, uint8_t{0x00}})
        steps.push_back({b, 1});
      // Channel 5: 94 becomes FE; each note number gets its own status.
      steps.push_back({0x94, 1});
      steps.push_back({note, 2});
      steps.push_back({0x64, 1});
      steps.push_back({note, 2});
      steps.push_back({0x00, 1});
    }
  }
  steps.resize(kBytes);
  return steps;
}

double Percentile(const std::vector<double>& sorted, double p) {
  return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))];
}

}  // namespace

int main() {
  SetHostBackend(&kHeadlessHost);
  SetHeadlessExit([](int) { throw Ended{}; });
  ResetVirtualInstrument();
  InstallVirtualInstrument();
  std::thread program([] {
    try {
      TavrelMain();
    } catch (const Ended&) {
    }
  });
  if (!HeadlessWaitUntilIdle(10000)) {
    std::fprintf(stderr, "thru latency: the program did not come to its main screen\n");
    return 1;
  }
  SetVirtualInstrumentReceiveHook(OnReceived);

  std::vector<double> micros;
  micros.reserve(kBytes);
  int expected = gReceived;
  for (const Step& step : Traffic()) {
    const auto sent = Clock::now();
    VirtualInstrumentSend(&step.in, 1);
    expected += step.out;
    // Sleep rather than spin: a spinning sender keeps the core that the
    // woken program thread is put on, which is no picture of a MIDI thread.
    std::this_thread::sleep_until(sent + std::chrono::microseconds(320));
    while (gReceived < expected) std::this_thread::sleep_for(std::chrono::microseconds(50));
    const Clock::time_point left{Clock::duration{gLastReceived.load()}};
    micros.push_back(std::chrono::duration<double, std::micro>(left - sent).count());
  }

  HeadlessAbort(0);
  program.join();
  std::sort(micros.begin(), micros.end());
  const double median = Percentile(micros, 0.5), p99 = Percentile(micros, 0.99);
  const double worst = micros.back();
  std::printf("MIDI thru latency, virtual instrument, %d bytes:\n", kBytes);
  std::printf("  median %.1f us (%.1f%% of a 320 us byte time)\n", median,
              100 * median / kByteMicros);
  std::printf("  p99    %.1f us (%.1f%%)  target below 100 us\n", p99, 100 * p99 / kByteMicros);
  std::printf("  worst  %.1f us (%.1f%%)\n", worst, 100 * worst / kByteMicros);
  return 0;
}
