#pragma once
// The program's state for fuzz targets that run its real commands: a fresh
// run's state, the headless host, the fuzz MIDI port, and a scripted mouse
// that clicks where a user would.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "core/voice_bank.h"
#include "driver/reset_state.h"
#include "files/file_selector.h"
#include "fuzz/fuzz_port.h"
#include "midi/mpu.h"
#include "midi/split_thru.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "ui/popup.h"
#include "ui/zones.h"

[[noreturn]] inline void FuzzProgramEnded(int status) {
  // Nothing a file or MIDI in holds may end the program.
  std::fprintf(stderr, "the program ended with status %d\n", status);
  std::abort();
}

inline void ResetProgramForFuzzing() {
  ResetAllState();
  SetMpuPort(&kFuzzPort);
  SetHostBackend(&kHeadlessHost);
  SetHeadlessExit(FuzzProgramEnded);
  HostOpenWindow();
}

// A click as the mouse driver reports it: moved there, pressed, let go.
inline void ScriptClick(int16_t x, int16_t y) {
  PushMouseState(0, x, y);
  PushMouseState(1, x, y);
  PushMouseState(0, x, y);
}
