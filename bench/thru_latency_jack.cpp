// The MIDI thru's delay through a real MIDI stack: the program idle at its
// main screen on its own JACK ports (--midi-ports), a peer connected to
// them sending one note on at a time and timing its return in JACK frames.
// The round trip crosses two ports, so it holds two JACK periods besides
// the thru's own delay. Uses the server named by JACK_DEFAULT_SERVER if one
// answers, else starts jackd with the dummy backend (64 frames at 48 kHz).
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "jack_server.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/rtmidi/rtmidi_port.h"
#include "program_thread.h"
#include "window/main_loop.h"

extern char** environ;

namespace {

constexpr int kNotes = 2000;

jack_client_t* gClient;
jack_port_t *gIn, *gOut;
std::atomic<bool> gRunning{false};
std::atomic<bool> gOutstanding{false};
std::atomic<int> gDone{0};
std::atomic<int> gLost{0};  // notes that never came back (JACK missed a period)
jack_nframes_t gSentFrame;
uint8_t gNote;
int gPause;
std::vector<double> gFrames;

// One note outstanding at a time, a few periods apart.
int Process(jack_nframes_t frames, void*) {
  void* in = jack_port_get_buffer(gIn, frames);
  void* out = jack_port_get_buffer(gOut, frames);
  jack_midi_clear_buffer(out);
  const jack_nframes_t start = jack_last_frame_time(gClient);
  for (jack_nframes_t i = 0; i < jack_midi_get_event_count(in); ++i) {
    jack_midi_event_t e;
    if (jack_midi_event_get(&e, in, i) != 0) continue;
    if (gOutstanding && e.size == 3 && e.buffer[0] == 0x90 && e.buffer[1] == gNote) {
      gFrames.push_back(static_cast<double>(start + e.time - gSentFrame));
      gOutstanding = false;
      ++gDone;
      gPause = 3;
    }
  }
  if (gOutstanding && start - gSentFrame > jack_get_sample_rate(gClient) / 10) {
    gOutstanding = false;
    ++gLost;
    ++gDone;
  }
  if (gRunning && gDone < kNotes && !gOutstanding && --gPause <= 0) {
    gNote = static_cast<uint8_t>(gDone % 128);
    const uint8_t m[3] = {0x90, gNote, 0x40};
    if (jack_midi_event_write(out, 0, m, 3) == 0) {
      gSentFrame = start;
      gOutstanding = true;
    }
  }
  return 0;
}

void Quiet(const char*) {}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main() {
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  pid_t server = -1;
  if (!JackServerAnswers()) server = StartBenchJackServer("tavrel-bench-thru");
  if (!JackServerAnswers()) {
    std::printf("MIDI thru latency, JACK: not measured (no JACK server, jackd not installed?)\n");
    return 0;
  }
  SetHostBackend(&kHeadlessHost);
  EndProgramByException();
  if (!OpenMidiPorts({"", "", true})) return 1;

  jack_status_t status;
  gClient = jack_client_open("thru latency peer", JackNoStartServer, &status);
  gIn = jack_port_register(gClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  gOut = jack_port_register(gClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  gFrames.reserve(kNotes + 1);
  jack_set_process_callback(gClient, Process, nullptr);
  jack_activate(gClient);
  ConnectBothWays(gClient, gOut, gIn, "Tavrel in:Tavrel", "Tavrel out:Tavrel");

  std::thread program = StartProgramThread();
  HeadlessWaitUntilIdle(10000);
  gRunning = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (gDone < kNotes && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  gRunning = false;
  jack_deactivate(gClient);

  const double frameUs = 1e6 / jack_get_sample_rate(gClient);
  const double periodUs = jack_get_buffer_size(gClient) * frameUs;
  if (gFrames.empty()) {
    std::printf("MIDI thru latency, JACK: nothing came back\n");
  } else {
    const double median = Percentile(gFrames, 0.5) * frameUs;
    const double p99 = Percentile(gFrames, 0.99) * frameUs;
    std::printf(
        "MIDI thru latency, JACK (%u frames a period, %.0f us), round trip, %zu notes"
        " (%d lost where JACK missed a period):\n",
        jack_get_buffer_size(gClient), periodUs, gFrames.size(), gLost.load());
    std::printf("  median %.0f us (%.2f periods), p99 %.0f us (%.2f periods)\n", median,
                median / periodUs, p99, p99 / periodUs);
  }
  jack_client_close(gClient);
  HeadlessAbort(0);
  program.join();
  CloseMidiPorts();
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  return 0;
}
