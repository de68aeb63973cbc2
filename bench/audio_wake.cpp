// What the audio seam's idle policy costs and saves: the time from AudioWake
// on a device closed for silence to the renderer's first call (the part of a
// first note's delay that reopening adds), and how often an open device pulls
// while it only plays silence. SDL's audio with the desktop's driver (SDL's
// dummy driver when there is no device), and the own clock.
//   bench_audio_wake [cycles, default 30]
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl/sdl_audio.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::atomic<long long> gPulls{0};
std::atomic<long long> gFirstPullNs{0};  // steady clock of the first pull since a wake

void RenderSilence(void*, float* out, int frames) {
  for (int i = 0; i < frames * kAudioChannels; ++i) out[i] = 0;
  long long expected = 0;
  const long long now = Clock::now().time_since_epoch().count();
  gFirstPullNs.compare_exchange_strong(expected, now);
  ++gPulls;
}

// The measured backend, timing its open call.
const AudioBackend* gMeasured = nullptr;
std::atomic<long long> gOpenNs{0};
bool OpenTimed(char* reason, int reasonSize) {
  const auto start = Clock::now();
  const bool opened = gMeasured->open(reason, reasonSize);
  gOpenNs = (Clock::now() - start).count();
  return opened;
}
void CloseTimed() {
  gMeasured->close();
}
int TimedFrames() {
  return gMeasured->bufferFrames();
}
void ShutdownTimed() {
  if (gMeasured->shutdown) gMeasured->shutdown();
}
const AudioBackend kTimed = {"timed", OpenTimed, CloseTimed, TimedFrames, ShutdownTimed, nullptr};

template <typename Condition>
bool WaitUntil(Condition condition) {
  const auto end = Clock::now() + 3s;
  while (!condition())
    if (Clock::now() > end) return false;
  return true;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

// Returns false when the backend would not open.
bool MeasureBackend(const AudioBackend* backend, const char* what, int cycles) {
  gMeasured = backend;
  SetAudioBackend(&kTimed);
  SetAudioRenderer(RenderSilence, nullptr);
  SetAudioIdleClose(0);
  if (!AudioOpen()) return false;
  std::this_thread::sleep_for(200ms);
  const long long before = gPulls;
  const auto start = Clock::now();
  std::this_thread::sleep_for(2s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("pulls a second, open and silent (%s): %.0f\n", what,
              static_cast<double>(gPulls - before) / seconds);

  SetAudioIdleClose(20);
  std::vector<double> wakeMs, openMs;
  for (int i = 0; i < cycles; ++i) {
    if (!WaitUntil(AudioIsIdle)) break;
    gFirstPullNs = 0;
    const long long woken = Clock::now().time_since_epoch().count();
    AudioWake();
    if (!WaitUntil([] { return gFirstPullNs.load() != 0; })) break;
    wakeMs.push_back(static_cast<double>(gFirstPullNs - woken) / 1e6);
    openMs.push_back(static_cast<double>(gOpenNs) / 1e6);
  }
  AudioClose();
  if (wakeMs.empty()) {
    std::printf("wake of an idle device to its first pull (%s): FAILED\n", what);
    return true;
  }
  std::printf("wake of an idle device to its first pull (%s): median %.2f ms, p99 %.2f ms\n", what,
              Percentile(wakeMs, 0.5), Percentile(wakeMs, 0.99));
  std::printf("of it in the backend's open (%s): median %.2f ms, p99 %.2f ms\n", what,
              Percentile(openMs, 0.5), Percentile(openMs, 0.99));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  if (!MeasureBackend(&kSdlAudio, "SDL", cycles)) {
    std::fprintf(stderr, "%s; measuring SDL's dummy driver\n", AudioFailure());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!MeasureBackend(&kSdlAudio, "SDL dummy", cycles))
      std::printf("SDL audio: FAILED (%s)\n", AudioFailure());
  }
  MeasureBackend(&kClockAudio, "own clock", cycles);
  return 0;
}
