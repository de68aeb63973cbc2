// 16 notes playing for a minute on the built-in instrument while every core
// is kept busy: does the audio callback keep up? Notes are played through
// the instrument's MIDI front from this thread (a chord of 16 changed every
// half second), the sound pulled by SDL's audio with the desktop's driver
// (SDL's dummy driver when there is no device). An underrun is a callback
// whose rendering took longer than its buffer lasts, or that came more than
// one buffer late (the device would have played a gap).
//   bench_audio_load [seconds, default 60] [load threads, default one per core]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "instrument/virtual_instrument.h"
#include "platform/audio.h"
#include "platform/mpu_uart.h"
#include "platform/sdl/sdl_audio.h"
#include "program_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::atomic<long long> gCallbacks{0}, gUnderruns{0}, gWorstRenderNs{0}, gWorstGapNs{0};
Clock::time_point gLastCallback{};
std::atomic<int> gBufferFrames{256};

void Render(void*, float* out, int frames) {
  const Clock::time_point start = Clock::now();
  RenderVirtualInstrument(nullptr, out, frames);
  const Clock::time_point end = Clock::now();
  const long long budget = 1000000000LL * gBufferFrames / kAudioSampleRate;
  const long long render = (end - start).count();
  long long gap = 0;
  if (gLastCallback != Clock::time_point{}) gap = (start - gLastCallback).count();
  gLastCallback = start;
  if (render > budget || gap > 2 * budget) gUnderruns.fetch_add(1);
  gWorstRenderNs = std::max(gWorstRenderNs.load(), render);
  gWorstGapNs = std::max(gWorstGapNs.load(), gap);
  gCallbacks.fetch_add(1);
}

void Play(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) kVirtualInstrumentPort.writeData(b);
}

std::atomic<bool> gStop{false};
void Spin() {
  volatile unsigned long long x = 0;
  while (!gStop.load(std::memory_order_relaxed)) x = x + 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int threads = argc > 2 ? std::max(0, std::atoi(argv[2]))
                               : static_cast<int>(std::thread::hardware_concurrency());
  ResetVirtualInstrument();
  kVirtualInstrumentPort.writeCommand(kMpuEnterUart);
  SetAudioRenderer(Render, nullptr);
  SetAudioBackend(&kSdlAudio);
  if (!OpenAudioOrDummy()) {
    std::printf("16 notes at load: FAILED (%s)\n", AudioFailure());
    return 1;
  }
  gBufferFrames = AudioBufferFrames();
  const char* driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "SDL";
  std::vector<std::thread> load;
  for (int i = 0; i < threads; ++i) load.emplace_back(Spin);
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  int chord = 0;
  while (Clock::now() < end) {
    // Memories 0 to 4 on channels 1 to 5, 16 notes in all, the chord
    // moving every half second so notes start, release and are stolen.
    for (int n = 0; n < 16; ++n) {
      const auto ch = static_cast<uint8_t>(n % 5);
      const auto note = static_cast<uint8_t>(36 + (chord * 7 + n * 3) % 48);
      Play({static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(100 + ch)});
      Play({static_cast<uint8_t>(0x90 | ch), note, 100});
    }
    std::this_thread::sleep_for(500ms);
    Play({0xB0, 0x7B, 0, 0xB1, 0x7B, 0, 0xB2, 0x7B, 0, 0xB3, 0x7B, 0, 0xB4, 0x7B, 0});
    ++chord;
  }
  gStop = true;
  for (std::thread& t : load) t.join();
  AudioClose();
  const double budgetMs = 1000.0 * gBufferFrames / kAudioSampleRate;
  std::printf("16 notes for %d s at load (%s, %d busy threads, %d-frame buffers of %.2f ms):\n",
              seconds, driver, threads, gBufferFrames.load(), budgetMs);
  std::printf("  underruns: %lld of %lld callbacks  target 0\n", gUnderruns.load(),
              gCallbacks.load());
  std::printf("  slowest render: %.3f ms\n", static_cast<double>(gWorstRenderNs) / 1e6);
  std::printf("  longest gap between callbacks: %.3f ms\n", static_cast<double>(gWorstGapNs) / 1e6);
  return 0;
}
