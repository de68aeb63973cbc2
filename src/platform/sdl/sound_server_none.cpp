// Built without the probe: a server is taken to be there, so SDL's audio
// drivers are left in SDL's own order.
#include "platform/sdl/sound_server.h"

SoundServerFacts FindSoundServerFacts() {
  SoundServerFacts facts;
  facts.serverNamed = true;
  return facts;
}
