#pragma once
// What the benchmarks share: the whole program running on a thread of its
// own over the headless host's exit, and the sound device with SDL's dummy
// driver where the machine has none.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "window/main_loop.h"

struct ProgramEnded {};

// The headless host's exit ends the thread instead of the process.
inline void EndProgramByException() {
  SetHeadlessExit([](int) { throw ProgramEnded{}; });
}

// Runs the program's start-up and main loop until it exits; join it after.
inline std::thread StartProgramThread() {
  return std::thread([] {
    try {
      TavrelMain();
    } catch (const ProgramEnded&) {
    }
  });
}

// The installed backend's device, else SDL's dummy driver (one line on
// stderr saying so); false when neither opens.
inline bool OpenAudioOrDummy() {
  if (AudioOpen()) return true;
  std::fprintf(stderr, "%s; measuring SDL's dummy driver\n", AudioFailure());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return AudioOpen();
}
