#include "platform/sdl/sound_library.h"

void QuietSoundLibrary() {}  // WASAPI and DirectSound print nothing of their own
