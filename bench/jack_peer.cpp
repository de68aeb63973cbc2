// The soak's MIDI peer, for the program started with --midi-ports: it
// connects its output to the program's MIDI in and the program's MIDI out to
// its input, keeps MIDI in busy at the full wire rate (3,125 bytes per
// second) with notes on channels 1 and 5 for SECONDS, and counts every byte
// that comes back against what the thru must forward (a note on of channel 5
// comes back as FE and a note on of channel 2 or 3: one byte more).
//   bench_jack_peer [--client NAME] [--pid PID] [--repeats N] soak SECONDS
// With --pid it also measures the program's process: the soak runs in N
// repeats (3 by default) of SECONDS / N each, and each repeat's processor
// share is read per thread from /proc, split into the program's own thread
// (with its wake-ups), the threads of the MIDI and JACK libraries (the JACK
// clients' process and notification threads: unnamed, they bear the
// process's name) and the program's named helper threads (its wakers); the
// medians of the repeats are printed.
// (bench/run starts the server, the program and this peer; the thru latency
// through JACK is bench_thru_latency_jack's.)
// The server is JACK_DEFAULT_SERVER's; the program's ports are the MIDI ports
// whose names begin with --client's text (default "Tavrel": the program's
// clients "Tavrel in" and "Tavrel out").
#include <dirent.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "jack_server.h"

namespace {

constexpr double kWireBytesPerSecond = 3125;

jack_client_t* gClient;
jack_port_t* gOut;
jack_port_t* gIn;
jack_nframes_t gRate;

std::atomic<bool> gSoaking{false};
jack_nframes_t gSoakStart;
double gBytesSent;  // of the traffic due so far in this repeat
std::atomic<long> gSoakBytesSent{0};
std::atomic<long> gExpectedBack{0};
std::atomic<long> gBytesBack{0};
long gMessages;
std::atomic<int> gXruns{0};  // periods the server missed: events may be lost there

int CountXrun(void*) {
  if (gSoaking) ++gXruns;
  return 0;
}

// The events the thru must send back, in order, as they were sent (the
// process thread alone touches them): a note of channel 1 comes back as it
// went, one of channel 5 as FE and then the note on channel 2 or 3. Each
// event that comes back is matched with the next one due; one further on
// means those between were lost (where the server missed periods), one due
// nowhere near is out of order or was never sent.
struct ExpectedEvent {
  uint8_t bytes[3];
  uint8_t count;
};
constexpr long kExpectedRing = 4096;
constexpr long kLookAhead = 64;  // the events a match may skip
ExpectedEvent gExpected[kExpectedRing];
long gExpectedCount = 0;  // events due so far
long gNextBack = 0;       // the next one due back
std::atomic<long> gInOrder{0}, gSkipped{0}, gUnexpected{0};

void ExpectEvent(std::initializer_list<uint8_t> bytes) {
  if (gExpectedCount - gNextBack >= kExpectedRing - kLookAhead) {
    ++gNextBack;  // nothing came back for long: the oldest is lost
    ++gSkipped;
  }
  ExpectedEvent& e = gExpected[gExpectedCount++ % kExpectedRing];
  e.count = static_cast<uint8_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), e.bytes);
}

bool Matches(const ExpectedEvent& e, const jack_midi_event_t& event) {
  return event.size == e.count && std::equal(e.bytes, e.bytes + e.count, event.buffer);
}

void MatchEventBack(const jack_midi_event_t& event) {
  const long last = std::min(gExpectedCount, gNextBack + kLookAhead);
  for (long i = gNextBack; i < last; ++i) {
    if (!Matches(gExpected[i % kExpectedRing], event)) continue;
    gSkipped += i - gNextBack;
    ++gInOrder;
    gNextBack = i + 1;
    return;
  }
  ++gUnexpected;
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
    if (!gSoaking && gSoakBytesSent == 0) continue;
    gBytesBack += static_cast<long>(event.size);
    MatchEventBack(event);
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
      if (split) {
        ExpectEvent({0xFE});
        ExpectEvent({static_cast<uint8_t>(note < 60 ? 0x91 : 0x92), note, velocity});
      } else {
        ExpectEvent({message[0], note, velocity});
      }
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

// The processor a thread has used (nanoseconds, from schedstat) and its
// voluntary context switches: the times it went to sleep, one per wake.
struct ThreadUse {
  enum Kind { kProgram, kLibraries, kHelpers } kind;
  long long nanos;
  long long sleeps;
};

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

long long SleepsOf(const std::string& statusPath) {
  std::ifstream in(statusPath);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atoll(line.c_str() + 24);
  return 0;
}

std::map<long, ThreadUse> ReadThreads(long pid) {
  std::map<long, ThreadUse> threads;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  const std::string processName = FirstLine("/proc/" + std::to_string(pid) + "/comm");
  DIR* tasks = opendir(dir.c_str());
  if (!tasks) return threads;
  while (const dirent* entry = readdir(tasks)) {
    const long tid = std::atol(entry->d_name);
    if (tid <= 0) continue;
    const std::string task = dir + "/" + entry->d_name;
    ThreadUse use;
    use.kind = tid == pid                                 ? ThreadUse::kProgram
               : FirstLine(task + "/comm") == processName ? ThreadUse::kLibraries
                                                          : ThreadUse::kHelpers;
    use.nanos = std::atoll(FirstLine(task + "/schedstat").c_str());
    use.sleeps = SleepsOf(task + "/status");
    threads[tid] = use;
  }
  closedir(tasks);
  return threads;
}

// One repeat's shares in per cent of one core: each kind, and all of them;
// and the program thread's wakes per second.
struct RepeatUse {
  double share[3];
  double all;
  double wakesPerSecond;
};

RepeatUse UseBetween(const std::map<long, ThreadUse>& before,
                     const std::map<long, ThreadUse>& after, double seconds) {
  RepeatUse use = {};
  for (const auto& [tid, now] : after) {
    const auto then = before.find(tid);
    const long long nanos = now.nanos - (then == before.end() ? 0 : then->second.nanos);
    const double share = 100.0 * static_cast<double>(nanos) / 1e9 / seconds;
    use.share[now.kind] += share;
    use.all += share;
    if (now.kind == ThreadUse::kProgram && then != before.end())
      use.wakesPerSecond = static_cast<double>(now.sleeps - then->second.sleeps) / seconds;
  }
  return use;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string client = "Tavrel";
  long pid = 0;
  int repeats = 3;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--client") == 0 && i + 1 < argc)
      client = argv[++i];
    else if (std::strcmp(argv[i], "--pid") == 0 && i + 1 < argc)
      pid = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
      repeats = std::max(1, std::atoi(argv[++i]));
    else
      args.push_back(argv[i]);
  }
  if (args.size() != 2 || args[0] != "soak") {
    std::fprintf(stderr,
                 "usage: bench_jack_peer [--client NAME] [--pid PID] [--repeats N] soak SECONDS\n");
    return 64;
  }
  const double amount = std::atof(args[1].c_str());
  if (pid == 0) repeats = 1;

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
  ConnectBothWays(gClient, gOut, gIn, theirIn, theirOut);

  std::vector<RepeatUse> uses;
  for (int r = 0; r < repeats; ++r) {
    const auto before = ReadThreads(pid);
    const auto start = std::chrono::steady_clock::now();
    gBytesSent = 0;
    gSoakStart = jack_last_frame_time(gClient);
    gSoaking = true;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(static_cast<long>(amount * 1000 / repeats)));
    gSoaking = false;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (pid != 0) uses.push_back(UseBetween(before, ReadThreads(pid), took.count()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last bytes in flight
  }
  jack_deactivate(gClient);
  // A period the server missed may drop events on its own; bytes missing with
  // no missed period are the program's.
  const long missing = gExpectedBack - gBytesBack;
  std::printf("MIDI soak through JACK (%.0f s of notes at %.0f bytes/s, in %d repeats):\n", amount,
              kWireBytesPerSecond, repeats);
  std::printf("  forwarded: %ld of %ld bytes due (%s)\n", gBytesBack.load(), gExpectedBack.load(),
              missing == 0 ? "every byte" : "BYTES MISSING");
  std::printf("  server's missed periods: %d (xruns; the server may drop events in them)\n",
              gXruns.load());
  // Events still due at the end never came back.
  std::printf(
      "  order: %ld events back as sent, %ld lost, %ld out of order or never sent "
      "(target 0 out of order)\n",
      gInOrder.load(), gSkipped.load() + (gExpectedCount - gNextBack), gUnexpected.load());
  if (missing == 0)
    std::printf("  program's own losses: 0 bytes (target 0)\n");
  else if (gXruns == 0)
    std::printf("  program's own losses: %ld bytes, with no missed period (target 0)\n", missing);
  else
    std::printf(
        "  program's own losses: at most %ld bytes, the server missed %d periods (target 0)\n",
        missing, gXruns.load());
  if (!uses.empty()) {
    std::vector<double> all, program, libraries, helpers, wakes;
    std::string each;
    for (const RepeatUse& u : uses) {
      all.push_back(u.all);
      program.push_back(u.share[ThreadUse::kProgram]);
      libraries.push_back(u.share[ThreadUse::kLibraries]);
      helpers.push_back(u.share[ThreadUse::kHelpers]);
      wakes.push_back(u.wakesPerSecond);
      char one[16];
      std::snprintf(one, sizeof one, "%s%.2f", each.empty() ? "" : ", ", u.all);
      each += one;
    }
    std::printf(
        "  program's processor, median of %zu repeats: %.2f %% of one core (each: %s) "
        "(target <= 5 %%)\n",
        uses.size(), Median(all), each.c_str());
    std::printf("  of it, the program's thread: %.2f %% of one core, woken %.0f times a second\n",
                Median(program), Median(wakes));
    std::printf("  of it, the MIDI and JACK libraries' threads: %.2f %% of one core\n",
                Median(libraries));
    std::printf("  of it, the program's wakers: %.2f %% of one core\n", Median(helpers));
  }
  jack_client_close(gClient);
  return 0;
}
