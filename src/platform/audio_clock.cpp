// The clock of its own: with no device, a thread pulls the renderer at real
// time so a recording hears what a device would have played.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/audio.h"

namespace {

using Clock = std::chrono::steady_clock;

// Later than this, the clock starts again instead of catching up in a burst.
constexpr auto kMaxLateness = std::chrono::seconds(1);

struct ClockState {
  std::thread thread;
  std::atomic<bool> stop{false};
};

ClockState gClock;

void RunClock() {
  float block[kAudioMaxFrames * kAudioChannels];
  Clock::time_point start = Clock::now();
  int64_t blocks = 0;
  while (!gClock.stop.load(std::memory_order_relaxed)) {
    AudioPull(block, kAudioMaxFrames);
    ++blocks;
    // Block n is due n * 256 / 48000 s after the start: no drift.
    const auto due = start + std::chrono::nanoseconds(blocks * kAudioMaxFrames * 1'000'000'000LL /
                                                      kAudioSampleRate);
    const auto now = Clock::now();
    if (now - due > kMaxLateness) {
      start = now;
      blocks = 0;
      continue;
    }
    std::this_thread::sleep_until(due);
  }
}

bool OpenClock(char*, int) {
  gClock.stop = false;
  gClock.thread = std::thread(RunClock);
  return true;
}

void CloseClock() {
  if (!gClock.thread.joinable()) return;
  gClock.stop = true;
  gClock.thread.join();
}

int ClockFrames() {
  return kAudioMaxFrames;
}

}  // namespace

const AudioBackend kClockAudio = {"clock", OpenClock, CloseClock, ClockFrames, nullptr, nullptr};
