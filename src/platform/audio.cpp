#include "platform/audio.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/audio_record.h"

namespace {

struct AudioState {
  // Set on the program's thread, and by the control thread for a fallback.
  std::atomic<const AudioBackend*> backend{&kNoAudio};
  AudioRenderer render = nullptr;
  void* context = nullptr;
  char failure[200] = "";
  bool exitHookInstalled = false;
  std::thread control;

  std::atomic<bool> open{false};        // between AudioOpen and AudioClose
  std::atomic<bool> deviceOpen{false};  // the backend is pulling
  std::atomic<int> bufferFrames{0};
  std::atomic<int> idleFrames{0};  // 0: never close for silence
  std::atomic<bool> quit{false};
  // Every AudioWake counts; the audio thread notes the count it has seen
  // when it reports silence, so a wake after that opens the device again.
  std::atomic<uint32_t> wakes{0};
  std::atomic<uint32_t> wakesAtIdle{0};
  std::atomic<bool> idleReported{false};
  // Rung whenever the control thread has something to do.
  std::atomic<uint32_t> doorbell{0};

  // The audio thread's own; reset by the control thread only while no
  // device pulls.
  long long silentFrames = 0;
  uint32_t wakesSeen = 0;
};

AudioState gAudio;

void RingControl() {
  gAudio.doorbell.fetch_add(1);
  gAudio.doorbell.notify_one();
}

// The device starts pulling with a fresh silence count.
bool OpenDevice(char* reason, int reasonSize) {
  gAudio.silentFrames = 0;
  gAudio.wakesSeen = gAudio.wakes.load();
  gAudio.idleReported = false;
  if (!gAudio.backend.load()->open(reason, reasonSize)) return false;
  gAudio.bufferFrames = gAudio.backend.load()->bufferFrames();
  gAudio.deviceOpen = true;
  return true;
}

void CloseDevice() {
  if (!gAudio.deviceOpen) return;
  gAudio.backend.load()->close();
  gAudio.deviceOpen = false;
  gAudio.bufferFrames = 0;
}

// Closes the device after reported silence and opens it again at the next
// wake. The program's thread never waits for this work.
void RunControl() {
  while (!gAudio.quit) {
    const uint32_t bell = gAudio.doorbell.load();
    if (gAudio.deviceOpen && gAudio.idleReported) {
      // A wake since the silence was measured keeps the device playing.
      if (gAudio.wakes.load() == gAudio.wakesAtIdle.load()) CloseDevice();
      gAudio.idleReported = false;
      continue;
    }
    if (!gAudio.deviceOpen && gAudio.wakes.load() != gAudio.wakesAtIdle.load()) {
      gAudio.wakesAtIdle = gAudio.wakes.load();  // a failed open waits for the next wake
      char reason[sizeof gAudio.failure];
      OpenDevice(reason, sizeof reason);
      continue;
    }
    gAudio.doorbell.wait(bell);
  }
}

void SetFailure(const char* text) {
  std::snprintf(gAudio.failure, sizeof gAudio.failure, "%s", text);
  for (char* c = gAudio.failure; *c; ++c)
    if (*c == '\n' || *c == '\r') *c = ' ';
}

void ShutDownBackend() {
  if (gAudio.backend.load()->shutdown) gAudio.backend.load()->shutdown();
}

// The control thread of AudioOpenInBackground: the first open, then as ever.
void OpenThenRunControl(const AudioBackend* fallback, void (*onFailure)(const char* reason)) {
  char reason[sizeof gAudio.failure] = "";
  if (!OpenDevice(reason, sizeof reason)) {
    SetFailure(reason[0] ? reason : "no sound device");
    ShutDownBackend();
    // Without a fallback the seam is closed before onFailure is told, so
    // whoever it wakes finds it closed.
    if (!fallback) gAudio.open = false;
    if (onFailure) onFailure(gAudio.failure);
    if (!fallback) return;
    gAudio.backend = fallback;
    if (!OpenDevice(reason, sizeof reason)) {
      gAudio.open = false;
      return;
    }
  }
  SetFailure("");
  gAudio.wakesAtIdle = gAudio.wakes.load();
  RunControl();
}

bool IsSilent(const float* samples, int count) {
  for (int i = 0; i < count; ++i)
    if (std::fabs(samples[i]) >= kAudioSilence) return false;
  return true;
}

// The audio thread's half of the idle policy. `wakes` is the count read
// before the block was rendered: a wake that comes while it renders may
// belong to work the renderer has not seen yet, so it keeps the device open.
void MeasureSilence(const float* samples, int frames, uint32_t wakes) {
  const int idleFrames = gAudio.idleFrames.load(std::memory_order_relaxed);
  if (wakes != gAudio.wakesSeen) {
    gAudio.wakesSeen = wakes;
    gAudio.silentFrames = 0;
  }
  if (idleFrames <= 0 || AudioRecording() || gAudio.idleReported.load()) return;
  if (!IsSilent(samples, frames * kAudioChannels)) {
    gAudio.silentFrames = 0;
    return;
  }
  gAudio.silentFrames += frames;
  if (gAudio.silentFrames < idleFrames) return;
  gAudio.wakesAtIdle = wakes;
  gAudio.idleReported = true;
  RingControl();
}

bool OpenNothing(char* reason, int reasonSize) {
  std::snprintf(reason, reasonSize, "audio is off");
  return false;
}
void CloseNothing() {}
int NoFrames() {
  return 0;
}

}  // namespace

const AudioBackend kNoAudio = {"none", OpenNothing, CloseNothing, NoFrames, nullptr, nullptr};

void SetAudioBackend(const AudioBackend* backend) {
  gAudio.backend = backend ? backend : &kNoAudio;
}

const AudioBackend* GetAudioBackend() {
  return gAudio.backend;
}

void SetAudioRenderer(AudioRenderer render, void* context) {
  gAudio.render = render;
  gAudio.context = context;
}

namespace {

void InstallExitHook() {
  if (gAudio.exitHookInstalled) return;
  // A device thread still pulling while the program's statics go away
  // would render from freed state.
  std::atexit(AudioClose);
  gAudio.exitHookInstalled = true;
}

}  // namespace

bool AudioOpen() {
  if (gAudio.open) return true;
  char reason[sizeof gAudio.failure] = "";
  if (!OpenDevice(reason, sizeof reason)) {
    SetFailure(reason[0] ? reason : "no sound device");
    ShutDownBackend();
    return false;
  }
  SetFailure("");
  gAudio.quit = false;
  gAudio.wakesAtIdle = gAudio.wakes.load();
  gAudio.open = true;
  gAudio.control = std::thread(RunControl);
  InstallExitHook();
  return true;
}

void AudioOpenInBackground(const AudioBackend* fallback, void (*onFailure)(const char* reason)) {
  if (gAudio.open || gAudio.control.joinable()) return;
  gAudio.quit = false;
  gAudio.open = true;
  gAudio.control = std::thread(OpenThenRunControl, fallback, onFailure);
  InstallExitHook();
}

void AudioClose() {
  // A background open that failed has ended its thread and left the seam closed.
  if (gAudio.control.joinable()) {
    gAudio.quit = true;
    RingControl();
    gAudio.control.join();
  }
  if (!gAudio.open) return;
  CloseDevice();
  ShutDownBackend();
  gAudio.open = false;
}

bool AudioIsOpen() {
  return gAudio.open;
}

bool AudioIsIdle() {
  return gAudio.open && !gAudio.deviceOpen;
}

int AudioBufferFrames() {
  return gAudio.bufferFrames;
}

const char* AudioFailure() {
  return gAudio.failure;
}

const char* AudioDriver() {
  const char* driver = gAudio.backend.load()->driver ? gAudio.backend.load()->driver() : nullptr;
  return driver ? driver : "";
}

void SetAudioIdleClose(int milliseconds) {
  const long long frames = static_cast<long long>(milliseconds) * kAudioSampleRate / 1000;
  gAudio.idleFrames = static_cast<int>(frames > 0x7fffffff ? 0x7fffffff : frames);
}

void AudioWake() {
  gAudio.wakes.fetch_add(1);
  if (gAudio.open && (!gAudio.deviceOpen || gAudio.idleReported)) RingControl();
}

void AudioPull(float* stereoInterleaved, int frames) {
  while (frames > 0) {
    const int block = frames < kAudioMaxFrames ? frames : kAudioMaxFrames;
    const uint32_t wakes = gAudio.wakes.load();
    if (gAudio.render)
      gAudio.render(gAudio.context, stereoInterleaved, block);
    else
      std::memset(stereoInterleaved, 0, sizeof(float) * kAudioChannels * block);
    AudioRecordPush(stereoInterleaved, block);
    MeasureSilence(stereoInterleaved, block, wakes);
    stereoInterleaved += block * kAudioChannels;
    frames -= block;
  }
}

void ResetAudio() {
  AudioClose();
  gAudio.backend = &kNoAudio;
  gAudio.render = nullptr;
  gAudio.context = nullptr;
  gAudio.idleFrames = 0;
  gAudio.failure[0] = '\0';
}
