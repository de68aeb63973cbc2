// The MIDI thru on the built-in instrument, with the program idle at its
// main screen: bytes come in at MIDI's wire rate (one byte time, 320 us,
// apart; the sender keeps to the rate whatever the program does), and every
// byte the thru sends is counted and timed from the arrival of the byte it
// was sent for to the last byte sent for it. Traffic: notes on channel 1
// (passed unchanged) and on channel 5 (moved onto channels 2 and 3, two bytes
// out for a note number).
//   bench_thru_latency                 12,000 bytes: the latency figures
//   bench_thru_latency --soak SECONDS  the soak: latency, every byte counted,
//                                      resident memory, processor share
//   bench_thru_latency --window        12,000 bytes with the program in an SDL
//                                      window (needs a display)
// Beside the program's figures: the machine's own floor, the same wake-ups
// between two bare threads (a condition variable, nothing else), since no
// thru can answer sooner than the system wakes its thread.
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "instrument/virtual_instrument.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/sdl/sdl_host.h"
#include "program_thread.h"
#include "resident_memory.h"
#include "window/main_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLatencyBytes = 12000;
constexpr auto kByteTime = std::chrono::microseconds(320);
constexpr double kByteMicros = 320.0;
constexpr double kTargetP99Micros = 30, kTargetWorstMicros = 1000;

// One byte of the traffic and how many bytes the thru sends for it.
struct Step {
  uint8_t in;
  int out;
};

// One period of the traffic, repeated.
std::vector<Step> TrafficPeriod() {
  std::vector<Step> steps;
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
  return steps;
}

// Latencies in whole microseconds, to 100 ms; the rest in the last bin.
constexpr int kBins = 100000;
struct Histogram {
  std::vector<long> bins = std::vector<long>(kBins, 0);
  long count = 0;
  long worst = 0;
  void Add(long micros) {
    ++bins[static_cast<size_t>(std::clamp<long>(micros, 0, kBins - 1))];
    ++count;
    worst = std::max(worst, micros);
  }
  long Percentile(double p) const {
    const long rank = static_cast<long>(p * static_cast<double>(count - 1));
    long seen = 0;
    for (int i = 0; i < kBins; ++i)
      if ((seen += bins[static_cast<size_t>(i)]) > rank) return i;
    return kBins - 1;
  }
};

// What the receive hook (on the program's thread) keeps: where the output
// stands in the traffic, and when each byte in flight was sent.
constexpr size_t kRing = 1 << 16;
struct Run {
  std::vector<Step> period = TrafficPeriod();
  std::vector<Clock::rep> sentAt = std::vector<Clock::rep>(kRing, 0);
  std::atomic<long> stepsSent{0};
  long stepOut = 0;  // the step whose output the hook awaits
  int outOfStep = 0;
  std::atomic<long> bytesOut{0};
  std::atomic<long> stray{0};  // bytes out beyond what the steps sent call for
  Histogram latency;
};
Run gRun;

void OnReceived(uint8_t) {
  Run& r = gRun;
  ++r.bytesOut;
  if (r.stepOut >= r.stepsSent) {
    ++r.stray;
    return;
  }
  const Step& step = r.period[static_cast<size_t>(r.stepOut) % r.period.size()];
  if (++r.outOfStep < step.out) return;
  const Clock::time_point sent{Clock::duration{r.sentAt[static_cast<size_t>(r.stepOut) % kRing]}};
  r.latency.Add(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count());
  r.outOfStep = 0;
  ++r.stepOut;
}

long ExpectedOut(const std::vector<Step>& period, long steps) {
  long out = 0;
  for (long i = 0; i < steps; ++i) out += period[static_cast<size_t>(i) % period.size()].out;
  return out;
}

double ThreadSeconds(std::thread& thread) {
  clockid_t clock;
  timespec t{};
  if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0)
    return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The calling thread's own time: the sender's, on the benchmark's main thread.
double SenderSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// The floor: one thread wakes another through a condition variable at the
// same spacing, and the wake-up is timed.
Histogram MeasureBareWakes(long count) {
  std::mutex mutex;
  std::condition_variable due;
  bool woken = false;
  std::atomic<Clock::rep> sentAt{0};
  std::atomic<long> done{0};
  Histogram h;
  std::thread waiter([&] {
    for (long i = 0; i < count; ++i) {
      std::unique_lock lock(mutex);
      due.wait(lock, [&] { return woken; });
      woken = false;
      const Clock::time_point sent{Clock::duration{sentAt.load()}};
      h.Add(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count());
      ++done;
    }
  });
  for (long i = 0; i < count; ++i) {
    const Clock::time_point sent = Clock::now();
    sentAt = sent.time_since_epoch().count();
    {
      std::lock_guard lock(mutex);
      woken = true;
    }
    due.notify_one();
    std::this_thread::sleep_until(sent + kByteTime);
    while (done <= i) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  waiter.join();
  return h;
}

void PrintLatency(const char* heading, const Histogram& h, bool targets) {
  std::printf("%s:\n", heading);
  const long median = h.Percentile(0.5), p99 = h.Percentile(0.99);
  std::printf("  median: %ld us (%.1f%% of a byte time)\n", median, 100 * median / kByteMicros);
  if (targets) {
    std::printf("  p99: %ld us (target <= %.0f us)\n", p99, kTargetP99Micros);
    std::printf("  worst: %ld us (target <= %.0f us)\n", h.worst, kTargetWorstMicros);
  } else {
    std::printf("  p99: %ld us\n", p99);
    std::printf("  worst: %ld us\n", h.worst);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool soak = argc > 2 && std::strcmp(argv[1], "--soak") == 0;
  const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
  const double soakSeconds = soak ? std::atof(argv[2]) : 0;
  const long steps = soak ? static_cast<long>(soakSeconds * 1e6 / kByteMicros) : kLatencyBytes;

  SetHostBackend(window ? &kSdlHost : &kHeadlessHost);
  EndProgramByException();
  ResetVirtualInstrument();
  InstallVirtualInstrument();
  std::thread program = StartProgramThread();
  if (window) {
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the window up, the program idle
  } else if (!HeadlessWaitUntilIdle(10000)) {
    std::fprintf(stderr, "thru latency: the program did not come to its main screen\n");
    return 1;
  }
  SetVirtualInstrumentReceiveHook(OnReceived);

  const double load0 = LoadAverage();
  const long rss0 = ResidentKiB();
  long rssMost = rss0;
  const double thread0 = ThreadSeconds(program), process0 = ProcessSeconds();
  const double sender0 = SenderSeconds();
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < steps; ++i) {
    // Sleep rather than spin: a spinning sender keeps the core that the
    // woken program thread is put on, which is no picture of a MIDI thread.
    std::this_thread::sleep_until(start + i * kByteTime);
    const Step& step = gRun.period[static_cast<size_t>(i) % gRun.period.size()];
    gRun.sentAt[static_cast<size_t>(i) % kRing] = Clock::now().time_since_epoch().count();
    gRun.stepsSent = i + 1;
    VirtualInstrumentSend(&step.in, 1);
    if (i % 31250 == 0) rssMost = std::max(rssMost, ResidentKiB());  // every 10 s
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double threadUsed = ThreadSeconds(program) - thread0;
  const double processUsed = ProcessSeconds() - process0;
  const double senderUsed = SenderSeconds() - sender0;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last bytes in flight
  const long rss1 = ResidentKiB();
  const long expected = ExpectedOut(gRun.period, steps);
  const long forwarded = gRun.bytesOut;
  if (!window) {
    HeadlessAbort(0);
    program.join();
  }

  char heading[160];
  std::snprintf(heading, sizeof heading,
                "MIDI thru, built-in instrument%s (%ld bytes at the wire rate, load %.1f to %.1f)",
                window ? ", in a window" : "", steps, load0, LoadAverage());
  PrintLatency(heading, gRun.latency, true);
  PrintLatency("bare thread wake-ups on this machine (the floor, same spacing, 12000)",
               MeasureBareWakes(kLatencyBytes), false);
  if (soak) {
    std::printf("MIDI soak, built-in instrument (%.0f s of notes at the wire rate):\n", wall);
    std::printf("  forwarded: %ld of %ld bytes due (%s)\n", forwarded, expected,
                forwarded == expected && gRun.stray == 0 ? "every byte" : "LOST OR STRAY BYTES");
    std::printf("  resident memory: start %ld KiB, most %ld KiB, end %ld KiB (target flat)\n", rss0,
                std::max(rssMost, rss1), rss1);
    // The sender is this benchmark's own thread, standing in for the MIDI
    // interface: its 3,125 sleeps a second are no part of the program.
    std::printf("  processor, program thread: %.2f%% of one core\n", 100 * threadUsed / wall);
    std::printf("  processor, the program's threads: %.2f%% of one core (target <= 5 %%)\n",
                100 * (processUsed - senderUsed) / wall);
    std::printf("  processor, whole process with the sender: %.2f%% of one core (sender %.2f%%)\n",
                100 * processUsed / wall, 100 * senderUsed / wall);
  }
  const int status = forwarded == expected ? 0 : 1;
  if (window) {
    std::fflush(stdout);
    std::_Exit(status);  // the program's thread still holds the window
  }
  return status;
}
