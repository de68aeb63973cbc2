// Built without JACK: no server ever answers, so the ports are ALSA's or
// RtMidi's default.
#include "platform/rtmidi/jack_server.h"

bool JackServerAnswers() {
  return false;
}

void LetJackConnectionsSettle() {}

void WatchJackServer(void (*)(), void (*)()) {}

void StopWatchingJackServer(bool) {}

bool JackPortExists(const std::string& name) {
  return name.empty();
}
