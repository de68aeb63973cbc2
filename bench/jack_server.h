#pragma once
// The JACK server the benchmarks that need one use: the one JACK_DEFAULT_SERVER
// names if it answers, else one of their own with the dummy driver (64
// frames at 48 kHz), by a fixed name: JACK reclaims a dead server's registry
// slot only by name. And how a benchmark's JACK peer joins the program's ports.
#include <fcntl.h>
#include <jack/jack.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

inline bool JackServerAnswers() {
  jack_status_t status;
  jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &status);
  if (probe) jack_client_close(probe);
  return probe != nullptr;
}

// Starts jackd as the server named name; its process id, -1 when it cannot
// be started. Waits until it answers (a few seconds at most).
inline pid_t StartBenchJackServer(const std::string& name) {
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  // Synchronous, as bench/run's server, for the same reason.
  const char* argv[] = {"jackd", "-n",    name.c_str(), "-r",    "-S", "-t", "5000",
                        "-d",    "dummy", "-r",         "48000", "-p", "64", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "jackd", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  for (int i = 0; pid > 0 && i < 200 && !JackServerAnswers(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return pid;
}

// The peer's out to theirIn and theirOut to the peer's in, then a pause for
// the connections to settle before anything is timed.
inline void ConnectBothWays(jack_client_t* client, jack_port_t* out, jack_port_t* in,
                            const std::string& theirIn, const std::string& theirOut) {
  jack_connect(client, jack_port_name(out), theirIn.c_str());
  jack_connect(client, theirOut.c_str(), jack_port_name(in));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}
