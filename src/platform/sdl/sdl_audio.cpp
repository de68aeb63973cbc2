#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_services.h"
#include "platform/sdl/sound_library.h"
#include "platform/sdl/sound_server.h"
#include "platform/threads.h"

namespace {

struct SdlAudioState {
  bool systemReady = false;  // the audio subsystem, kept from the first open to shutdown
  SDL_AudioDeviceID device = 0;
  int frames = 0;
};

SdlAudioState gSdlAudio;

// SDL's driver order, without its pulse backend when no server can answer
// (see sound_server.h); a user's SDL_AUDIODRIVER stays as it is.
void ChooseDrivers() {
  constexpr int kMostDrivers = 32;
  const char* drivers[kMostDrivers];
  const int count = std::min(SDL_GetNumAudioDrivers(), kMostDrivers);
  for (int i = 0; i < count; ++i) drivers[i] = SDL_GetAudioDriver(i);
  char order[256];
  const std::string userChoice = EnvironmentValue("SDL_AUDIODRIVER").value_or("");
  ChooseSdlAudioDrivers(userChoice.c_str(), FindSoundServerFacts(), drivers, count, order,
                        sizeof order);
  if (order[0])
    SDL_SetHint(SDL_HINT_AUDIODRIVER, order);
  else
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

void SDLCALL FillBuffer(void*, Uint8* stream, int bytes) {
  RaiseAudioThreadPriority();
  AudioPull(reinterpret_cast<float*>(stream),
            bytes / static_cast<int>(sizeof(float) * kAudioChannels));
}

// SDL keeps state of its own for each thread that calls it (its error text)
// and frees it only for the threads it made itself; the audio seam opens and
// closes the device on a thread of its own, which frees it as it ends.
struct SdlThreadState {
  ~SdlThreadState() { SDL_TLSCleanup(); }
};
void FreeSdlStateAtThreadEnd() {
  static thread_local SdlThreadState state;
  (void)state;
}

bool Open(char* reason, int reasonSize) {
  FreeSdlStateAtThreadEnd();
  if (!gSdlAudio.systemReady) {
    // Our own handlers deal with SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietSoundLibrary();
    ChooseDrivers();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::snprintf(reason, reasonSize, "no sound: %s", SDL_GetError());
      return false;
    }
    gSdlAudio.systemReady = true;
  }
  SDL_AudioSpec want = {};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kAudioChannels;
  want.samples = kAudioMaxFrames;
  want.callback = FillBuffer;
  SDL_AudioSpec have = {};
  // No changes allowed: SDL converts to what the device takes, and the
  // callback always sees the format and buffer asked for.
  gSdlAudio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (gSdlAudio.device == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    std::snprintf(reason, reasonSize, "no sound device (%s): %s", driver ? driver : "none",
                  SDL_GetError());
    return false;
  }
  gSdlAudio.frames = have.samples;
  SDL_PauseAudioDevice(gSdlAudio.device, 0);
  return true;
}

void Close() {
  if (gSdlAudio.device == 0) return;
  FreeSdlStateAtThreadEnd();
  SDL_CloseAudioDevice(gSdlAudio.device);
  gSdlAudio.device = 0;
  gSdlAudio.frames = 0;
}

int BufferFrames() {
  return gSdlAudio.frames;
}

void Shutdown() {
  Close();
  if (gSdlAudio.systemReady) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gSdlAudio.systemReady = false;
}

// Known from the audio subsystem's start to its end.
const char* Driver() {
  return gSdlAudio.systemReady ? SDL_GetCurrentAudioDriver() : nullptr;
}

}  // namespace

const AudioBackend kSdlAudio = {"sdl", Open, Close, BufferFrames, Shutdown, Driver};
