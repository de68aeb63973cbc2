// From the mouse event of a click on a voice to the first audible sample of
// its audition note leaving the audio callback: the whole program headless on
// the built-in instrument, SDL's audio with the desktop's driver (SDL's dummy
// driver when there is no device). Once with the device open, once with the
// device closed for silence before each click (the idle policy's reopening
// included). Median and 99th percentile in milliseconds.
//   bench_click_to_sound [clicks, default 40]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/voice_bank.h"
#include "instrument/virtual_instrument.h"
#include "midi/audition_note.h"
#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/sdl/sdl_audio.h"
#include "program_thread.h"
#include "window/main_loop.h"
#include "window/main_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr float kAudible = 1.0f / 32768;  // one 16-bit step: the first sample a device plays
constexpr int kVoices = 8;

std::atomic<bool> gArmed{false};
std::atomic<Clock::rep> gFirstAudible{0};
std::atomic<Clock::rep> gLastAudible{0};

void Render(void*, float* out, int frames) {
  RenderVirtualInstrument(nullptr, out, frames);
  bool audible = false;
  for (int i = 0; i < 2 * frames && !audible; ++i) audible = std::fabs(out[i]) >= kAudible;
  if (!audible) return;
  const Clock::rep now = Clock::now().time_since_epoch().count();
  gLastAudible = now;
  if (gArmed.exchange(false)) gFirstAudible = now;
}

void Push(uint16_t buttons, int x, int y) {
  struct State {
    uint16_t buttons;
    int16_t x, y;
  } state{buttons, static_cast<int16_t>(x), static_cast<int16_t>(y)};
  HeadlessDeliver(
      [](void* c) {
        auto* s = static_cast<State*>(c);
        PushMouseState(s->buttons, s->x, s->y);
      },
      &state);
}

void FillBank(void*) {
  for (int s = 1; s <= kVoices; ++s) {
    SlotAt(1, s).name.Assign("Factory");
    SlotAt(1, s).data = kFactoryVoices[(s - 1) % kVoiceMemoryCount];
  }
  BankAt(1).count = kVoices;
  DrawBanks();
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

bool WaitFor(bool (*done)(), std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!done())
    if (Clock::now() > end)
      return false;
    else
      std::this_thread::sleep_for(200us);
  return true;
}

bool QuietFor100Ms() {
  const Clock::time_point last{Clock::duration{gLastAudible.load()}};
  return Clock::now() - last > 100ms;
}

std::vector<double> Measure(int clicks, bool closeFirst) {
  std::vector<double> ms;
  SetAudioIdleClose(closeFirst ? 50 : 0);
  for (int i = 0; i < clicks; ++i) {
    if (!WaitFor(QuietFor100Ms, 3000ms)) break;
    if (closeFirst && !WaitFor(AudioIsIdle, 3000ms)) break;
    HeadlessWaitUntilIdle(1000);
    const int y = 16 * (1 + i % kVoices) + 44;
    Push(0, 76, y);
    gFirstAudible = 0;
    gArmed = true;
    const Clock::time_point clicked = Clock::now();
    Push(1, 76, y);
    Push(0, 76, y);
    if (!WaitFor([] { return gFirstAudible.load() != 0; }, 2000ms)) break;
    const Clock::time_point heard{Clock::duration{gFirstAudible.load()}};
    ms.push_back(std::chrono::duration<double, std::milli>(heard - clicked).count());
  }
  return ms;
}

void Report(const char* what, const char* driver, const std::vector<double>& ms) {
  if (ms.empty()) {
    std::printf("click to first audible sample, %s (%s): FAILED\n", what, driver);
    return;
  }
  std::printf(
      "click to first audible sample, %s (%s, %zu clicks): median %.2f ms, p99 %.2f ms"
      "  target 15 ms\n",
      what, driver, ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  SetHostBackend(&kHeadlessHost);
  EndProgramByException();
  ResetVirtualInstrument();
  InstallVirtualInstrument();
  SetAuditionNote(true);
  SetAudioRenderer(Render, nullptr);
  SetAudioBackend(&kSdlAudio);
  if (!OpenAudioOrDummy()) {
    std::printf("click to first audible sample: FAILED (%s)\n", AudioFailure());
    return 1;
  }
  const char* driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "SDL";
  std::thread program = StartProgramThread();
  if (!HeadlessWaitUntilIdle(10000)) {
    std::fprintf(stderr, "click to sound: the program did not come to its main screen\n");
    return 1;
  }
  HeadlessRunOnProgramThread(FillBank, nullptr);
  Push(0, 120, 10);  // "Midi": the next pass registers the new rows
  Push(1, 120, 10);
  Push(0, 120, 10);
  HeadlessWaitUntilIdle(2000);
  std::printf("buffer: %d frames\n", AudioBufferFrames());
  Report("device open", driver, Measure(clicks, false));
  Report("device closed for silence first", driver, Measure(clicks / 2, true));
  HeadlessAbort(0);
  program.join();
  AudioClose();
  return 0;
}
