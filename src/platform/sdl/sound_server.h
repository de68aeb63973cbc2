#pragma once
// Whether a PulseAudio-compatible sound server (PulseAudio, or PipeWire's
// pulse service, which offers the same socket) could answer this process.
// SDL tries its pulse backend first, and that attempt alone touches about
// half a megabyte of the client library's chain and starts a thread; where
// no server can answer, SDL is given its other drivers in its own order.
// A user's own SDL_AUDIODRIVER is never changed.

// What the machine says about a server, as libpulse looks for one.
struct SoundServerFacts {
  bool serverNamed = false;    // PULSE_SERVER, or a client.conf names a server or a way to one
  bool socketPresent = false;  // a native socket where libpulse connects without a name
  bool canAutospawn = false;   // a daemon libpulse would start itself (never as root)
};

bool PulseServerMayAnswer(const SoundServerFacts& facts);

// Takes what one client.conf file's text says: a default-server, or
// auto-connect-localhost / auto-connect-display switched on, names a server.
// Its daemon-binary, when given, goes into `daemon` (empty otherwise).
void ReadPulseClientConf(const char* text, SoundServerFacts& facts, char* daemon, int daemonSize);

// The value for SDL's audio-driver hint: `drivers` (SDL's compiled-in names,
// in its order) without the pulse backend and the drivers SDL uses only when
// named. Empty when the hint is to be left alone: a user's choice
// (`userChoice`, SDL_AUDIODRIVER as set) or a server that may answer.
void ChooseSdlAudioDrivers(const char* userChoice, const SoundServerFacts& facts,
                           const char* const* drivers, int count, char* out, int outSize);

// The facts of this process's environment and files.
SoundServerFacts FindSoundServerFacts();
