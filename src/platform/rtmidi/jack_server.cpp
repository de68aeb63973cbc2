/*
 * Asks a JACK server whether it answers, waits for new connections to take effect, and keeps one
 * listening client whose callbacks pass a shutdown or a port change on to two handlers. The probes
 * are short-lived clients, closed before their functions return; the listening client stays in one
 * shared state until it is stopped. Port lookups go through it, so a named port is found only
 * while it is there.
 */
#include "platform/rtmidi/jack_server.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

struct JackWatchState {
  jack_client_t* watch = nullptr;
  void (*serverGone)() = nullptr;
  void (*portsChanged)() = nullptr;
};

JackWatchState kJackWatchState;

void Quiet(const char*) {}
void ShowJackError(const char* text) {
  std::fprintf(stderr, "tavrel: JACK: %s\n", text);
}

void OnJackShutdown(void*) {
  if (kJackWatchState.serverGone) kJackWatchState.serverGone();
}

void OnJackPortRegistration(jack_port_id_t, int, void*) {
  if (kJackWatchState.portsChanged) kJackWatchState.portsChanged();
}

}  // namespace

bool JackServerAnswers() {
  // JACK's message handlers hold for the whole process: both are silenced before the probe, and
  // errors are printed again only once a server has answered.
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  jack_status_t status;
  jack_client_t* probe = jack_client_open("Tavrel probe", JackNoStartServer, &status);
  if (!probe) return false;
  jack_client_close(probe);
  jack_set_error_function(ShowJackError);
  return true;
}

void LetJackConnectionsSettle() {
  jack_status_t status;
  jack_client_t* probe = jack_client_open("Tavrel probe", JackNoStartServer, &status);
  auto wait = std::chrono::milliseconds(10);
  if (probe) {
    const double rate = jack_get_sample_rate(probe);
    if (rate > 0) {
      const auto period = std::chrono::duration<double>(jack_get_buffer_size(probe) / rate);
      // 1024 frames at 48,000 Hz last 21.3 ms, so the wait is 85 ms; 64 frames would give 5 ms,
      // and the floor of 10 ms holds.
      wait = std::max(wait, std::chrono::duration_cast<std::chrono::milliseconds>(4 * period));
    }
    jack_client_close(probe);
  }
  std::this_thread::sleep_for(wait);
}

void WatchJackServer(void (*serverGone)(), void (*portsChanged)()) {
  JackWatchState& s = kJackWatchState;
  // Stored before the client is activated, since its callbacks may run on JACK's threads from then
  // on.
  s.serverGone = serverGone;
  s.portsChanged = portsChanged;
  jack_status_t status;
  s.watch = jack_client_open("Tavrel watch", JackNoStartServer, &status);
  if (!s.watch) return;
  jack_on_shutdown(s.watch, OnJackShutdown, nullptr);
  jack_set_port_registration_callback(s.watch, OnJackPortRegistration, nullptr);
  if (jack_activate(s.watch) != 0) {
    jack_client_close(s.watch);
    s.watch = nullptr;
  }
}

void StopWatchingJackServer(bool serverGone) {
  if (kJackWatchState.watch && !serverGone) jack_client_close(kJackWatchState.watch);
  kJackWatchState.watch = nullptr;
}

bool JackPortExists(const std::string& name) {
  return name.empty() ||
         (kJackWatchState.watch && jack_port_by_name(kJackWatchState.watch, name.c_str()));
}
