#pragma once
// The desktop's sound through SDL2's audio (SDL_AUDIODRIVER chooses the
// driver as usual; without it, SDL's pulse backend is skipped where no
// server could answer, see sound_server.h): 48,000 Hz stereo float, 256-frame
// buffers. The audio subsystem starts on its own, so a program with no
// window can play.
#include "platform/audio.h"

extern const AudioBackend kSdlAudio;
