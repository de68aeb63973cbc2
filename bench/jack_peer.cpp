// The soak's MIDI peer, for the program started with --midi-ports: it
// connects its output to the program's MIDI in and the program's MIDI out to
// its input, keeps MIDI in busy at the full wire rate (3,125 bytes per
// second) with notes on channels 1 and 5 for SECONDS, and counts every byte
// that comes back against what the thru must forward (a note on of channel 5
// comes back as FE and a note on of channel 2 or 3: one byte more).
//   bench_jack_peer [--client NAME] soak SECONDS
// (bench/run starts the server, the program and this peer; the thru latency
// through JACK is bench_thru_latency_jack's.)
// The server is JACK_DEFAULT_SERVER's; the program's ports are the MIDI ports
// whose names begin with --client's text (default "Tavrel": the program's
// clients "Tavrel in" and "Tavrel out").
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kWireBytesPerSecond = 3125;

jack_client_t* gClient;
jack_port_t* gOut;
jack_port_t* gIn;
jack_nframes_t gRate;

std::atomic<bool> gSoaking{false};
jack_nframes_t gSoakStart;
double gBytesSent;  // of the traffic due so far
std::atomic<long> gSoakBytesSent{0};
std::atomic<long> gExpectedBack{0};
std::atomic<long> gBytesBack{0};
long gMessages;
std::atomic<int> gXruns{0};  // periods the server missed: events may be lost there

int CountXrun(void*) {
  if (gSoaking) ++gXruns;
  return 0;
}

int Process(jack_nframes_t frames, void*) {
  void* out = jack_port_get_buffer(gOut, frames);
  void* in = jack_port_get_buffer(gIn, frames);
  jack_midi_clear_buffer(out);
  const jack_nframes_t cycleStart = jack_last_frame_time(gClient);

  const jack_nframes_t events = jack_midi_get_event_count(in);
  for (jack_nframes_t i = 0; i < events; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, in, i) != 0) continue;
    if (gSoaking || gSoakBytesSent > 0) gBytesBack += static_cast<long>(event.size);
  }

  if (gSoaking) {
    // Bytes due by the end of this cycle at the wire rate.
    const double due = (cycleStart + frames - gSoakStart) * kWireBytesPerSecond / gRate;
    jack_nframes_t offset = 0;
    while (gBytesSent + 3 <= due) {
      const bool split = gMessages % 2 == 1;
      const uint8_t note = static_cast<uint8_t>(36 + (gMessages / 2) % 48);
      const uint8_t velocity = (gMessages / 4) % 2 ? 0 : 0x50;  // on, then off by velocity 0
      const uint8_t message[3] = {static_cast<uint8_t>(split ? 0x94 : 0x90), note, velocity};
      if (jack_midi_event_write(out, offset, message, 3) != 0) break;
      if (offset + 1 < frames) ++offset;
      gBytesSent += 3;
      gSoakBytesSent += 3;
      gExpectedBack += split ? 4 : 3;
      ++gMessages;
    }
  }
  return 0;
}

std::string FindPort(const std::string& client, unsigned long flags) {
  const char** ports =
      jack_get_ports(gClient, ("^" + client).c_str(), JACK_DEFAULT_MIDI_TYPE, flags);
  std::string name;
  if (ports && ports[0]) name = ports[0];
  if (ports) jack_free(ports);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string client = "Tavrel";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--client") == 0 && i + 1 < argc)
      client = argv[++i];
    else
      args.push_back(argv[i]);
  }
  if (args.size() != 2 || args[0] != "soak") {
    std::fprintf(stderr, "usage: bench_jack_peer [--client NAME] soak SECONDS\n");
    return 64;
  }
  const double amount = std::atof(args[1].c_str());

  jack_status_t status;
  gClient = jack_client_open("tavrel_bench_peer", JackNoStartServer, &status);
  if (!gClient) {
    std::fprintf(stderr, "bench_jack_peer: no JACK server answers\n");
    return 2;
  }
  gRate = jack_get_sample_rate(gClient);
  gOut = jack_port_register(gClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  gIn = jack_port_register(gClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(gClient, Process, nullptr);
  jack_set_xrun_callback(gClient, CountXrun, nullptr);
  if (jack_activate(gClient) != 0) return 2;

  // The program's ports appear once it has opened them.
  std::string theirIn, theirOut;
  for (int i = 0; i < 200 && (theirIn.empty() || theirOut.empty()); ++i) {
    theirIn = FindPort(client, JackPortIsInput);
    theirOut = FindPort(client, JackPortIsOutput);
    if (theirIn.empty() || theirOut.empty()) usleep(50000);
  }
  if (theirIn.empty() || theirOut.empty()) {
    std::fprintf(stderr, "bench_jack_peer: no MIDI ports of client '%s'\n", client.c_str());
    return 2;
  }
  jack_connect(gClient, jack_port_name(gOut), theirIn.c_str());
  jack_connect(gClient, theirOut.c_str(), jack_port_name(gIn));
  usleep(200000);  // let the connections settle before timing anything

  gSoakStart = jack_last_frame_time(gClient);
  gSoaking = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(amount * 1000)));
  gSoaking = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last bytes in flight
  jack_deactivate(gClient);
  // A period the server missed may drop events on its own; bytes missing with
  // no missed period are the program's.
  const long missing = gExpectedBack - gBytesBack;
  std::printf("MIDI soak through JACK (%.0f s of notes at %.0f bytes/s):\n", amount,
              kWireBytesPerSecond);
  std::printf("  forwarded: %ld of %ld bytes due (%s)\n", gBytesBack.load(), gExpectedBack.load(),
              missing == 0 ? "every byte" : "BYTES MISSING");
  std::printf("  server's missed periods: %d (xruns; the server may drop events in them)\n",
              gXruns.load());
  if (missing == 0)
    std::printf("  program's own losses: 0 bytes (target 0)\n");
  else if (gXruns == 0)
    std::printf("  program's own losses: %ld bytes, with no missed period (target 0)\n", missing);
  else
    std::printf(
        "  program's own losses: at most %ld bytes, the server missed %d periods (target 0)\n",
        missing, gXruns.load());
  jack_client_close(gClient);
  return 0;
}
