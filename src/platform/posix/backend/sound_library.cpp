/*
 * Silences ALSA's own error messages by installing a handler that prints nothing.
 */
#include "platform/sdl/sound_library.h"

#include <alsa/asoundlib.h>

namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibrary() {
  snd_lib_error_set_handler(QuietAlsa);
}
