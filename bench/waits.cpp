// What each wait of the program costs while nothing happens: the main
// screen (also with a press held outside every zone), a key of the keyboard
// picture held, a menu held open, a
// dialog (also with a press held outside its buttons), the file selector, the recorder's
// dialog, and the wait for a bulk dump, from the built-in instrument (before
// and while its paced dump arrives) and from a real port through JACK that
// sends nothing. The whole program runs on a thread of its own; the mouse
// and keyboard states a user would make are pushed into the host's queues.
// For each wait, over a few seconds: the program thread's processor share
// and wake-ups (its context switches), and the whole process's beside them
// (with JACK these include the JACK clients' own threads, which run every
// period of the server whatever the program does).
//   bench_waits [--window] [--jack] [seconds per wait, default 3]
//   --window: in an SDL window (needs a display); --jack: the program's MIDI
//   on its own JACK ports (starts jackd with the dummy driver if no server
//   answers), measuring the bulk-dump wait that nothing is sent to.
#include <dirent.h>
#include <jack/jack.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "instrument/virtual_instrument.h"
#include "jack_server.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/rtmidi/rtmidi_port.h"
#include "platform/sdl/sdl_host.h"
#include "program_thread.h"
#include "window/main_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetShare = 0.1;  // percent of one core
constexpr double kTargetWakes = 10;   // per second, beyond the bytes that arrive
constexpr int kDumpBytes = 5 * 72;

// The program thread's id, taken in its first present.
std::atomic<long> gProgramTid{0};
const HostBackend* gInner = nullptr;
HostBackend gCounting;

void CountingPresent() {
  if (gProgramTid == 0) gProgramTid = syscall(SYS_gettid);
  gInner->present();
}

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A state of the mouse as the user makes it, seen by the program's next pass.
void Mouse(uint16_t buttons, int x, int y) {
  PushMouseState(buttons, static_cast<int16_t>(x), static_cast<int16_t>(y));
  HostWake();
  SleepMs(150);
}

void Click(int x, int y) {
  Mouse(0, x, y);
  Mouse(1, x, y);
  Mouse(0, x, y);
  Mouse(0, 639, 479);  // off every zone
}

void Escape() {
  PushKeyCode(27);
  HostWake();
  SleepMs(300);
}

long Switches(const std::string& status) {
  std::ifstream in(status);
  std::string line;
  long total = 0;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      total += std::atol(line.c_str() + line.find(':') + 1);
  return total;
}

long ProcessSwitches() {
  long total = 0;
  // Every thread of the process, from its task directory.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task", getpid());
  if (DIR* dir = opendir(path)) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') total += Switches(std::string(path) + "/" + e->d_name + "/status");
    closedir(dir);
  }
  return total;
}

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Usage {
  double programCpu, processCpu, ownCpu;
  long programSwitches, processSwitches, ownSwitches;
};

Usage ReadUsage(clockid_t programClock) {
  const long tid = gProgramTid;
  const std::string own = "/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/status";
  return {Seconds(programClock),
          Seconds(CLOCK_PROCESS_CPUTIME_ID),
          Seconds(CLOCK_THREAD_CPUTIME_ID),
          Switches("/proc/self/task/" + std::to_string(tid) + "/status"),
          ProcessSwitches(),
          Switches(own)};
}

// Measures over the wait the program is in now; bytes: what arrives meanwhile.
void Measure(const char* what, clockid_t programClock, double seconds, long bytes = 0,
             void (*during)() = nullptr) {
  const Usage u0 = ReadUsage(programClock);
  const Clock::time_point t0 = Clock::now();
  if (during) during();
  std::this_thread::sleep_until(t0 + std::chrono::duration<double>(seconds));
  const Usage u1 = ReadUsage(programClock);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double share = 100 * (u1.programCpu - u0.programCpu) / wall;
  const double wakes = static_cast<double>(u1.programSwitches - u0.programSwitches) / wall;
  double others = 100 * ((u1.processCpu - u0.processCpu) - (u1.ownCpu - u0.ownCpu)) / wall;
  const double otherWakes = static_cast<double>((u1.processSwitches - u0.processSwitches) -
                                                (u1.ownSwitches - u0.ownSwitches)) /
                            wall;
  others = std::max(0.0, others);
  if (bytes > 0)
    std::printf(
        "  %s: %.1f wake-ups/s for %.0f bytes/s arriving, %.3f%% of a core (program thread); "
        "process %.3f%%, %.1f/s (target <= bytes + %.0f wake-ups/s)\n",
        what, wakes, static_cast<double>(bytes) / wall, share, others, otherWakes, kTargetWakes);
  else
    std::printf(
        "  %s: %.3f%% of a core, %.1f wake-ups/s (program thread); process %.3f%%, %.1f/s "
        "(target <= %.1f%%, <= %.0f wake-ups/s)\n",
        what, share, wakes, others, otherWakes, kTargetShare, kTargetWakes);
  std::fflush(stdout);
}

void StartDump() {
  VirtualInstrumentStartBulkDump();
}

// Import > from the synthesizer: the wait for a bulk dump.
void OpenBulkDumpWait() {
  Mouse(0, 20, 10);
  Mouse(1, 20, 10);
  Mouse(1, 50, 113);  // File > Import, dragged with the button held
  Mouse(0, 50, 113);
  Click(317, 268);  // "Synth"
}

void Quiet(const char*) {}

}  // namespace

int main(int argc, char** argv) {
  bool window = false, jack = false;
  double seconds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0)
      window = true;
    else if (std::strcmp(argv[i], "--jack") == 0)
      jack = true;
    else
      seconds = std::atof(argv[i]);
  }
  if (window && !std::getenv("DISPLAY")) {
    std::printf("waits, in a window: skipped (no DISPLAY)\n");
    return 0;
  }
  pid_t server = -1;
  if (jack) {
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    if (!JackServerAnswers()) server = StartBenchJackServer("tavrel-bench-waits");
    if (!JackServerAnswers()) {
      std::printf("waits, JACK: not measured (no JACK server, jackd not installed?)\n");
      return 0;
    }
  }
  gInner = window ? &kSdlHost : &kHeadlessHost;
  gCounting = *gInner;
  gCounting.present = CountingPresent;
  SetHostBackend(&gCounting);
  EndProgramByException();
  if (jack) {
    if (!OpenMidiPorts({"", "", true})) return 1;
    SetMpuPort(&kRtMidiPort);
  } else {
    ResetVirtualInstrument();
    InstallVirtualInstrument();
  }
  std::thread program = StartProgramThread();
  SleepMs(window ? 2000 : 500);
  if (!window && !HeadlessWaitUntilIdle(10000)) {
    std::fprintf(stderr, "waits: the program did not come to its main screen\n");
    return 1;
  }
  clockid_t programClock;
  if (pthread_getcpuclockid(program.native_handle(), &programClock) != 0 || gProgramTid == 0) {
    std::fprintf(stderr, "waits: cannot read the program thread's clock\n");
    return 1;
  }
  Mouse(0, 639, 479);
  SleepMs(300);

  std::printf("waits, %s, %s (%.0f s each):\n", window ? "in a window" : "headless",
              jack ? "MIDI on own JACK ports" : "built-in instrument", seconds);
  if (jack) {
    OpenBulkDumpWait();
    Measure("bulk-dump wait, JACK port sending nothing", programClock, seconds);
    Escape();
  } else {
    Measure("main screen", programClock, seconds);

    Mouse(1, 639, 479);  // a press outside every zone, held
    Measure("main screen, a press held outside every zone", programClock, seconds);
    Mouse(0, 639, 479);

    Mouse(1, 10, 400);  // C of the keyboard picture, then D, held
    Mouse(1, 30, 435);
    Measure("keyboard picture, a key held", programClock, seconds);
    Mouse(0, 30, 435);
    Mouse(0, 639, 479);

    Mouse(0, 20, 10);
    Mouse(1, 20, 10);  // the File menu held open
    Measure("menu held open", programClock, seconds);
    Mouse(1, 600, 300);
    Mouse(0, 600, 300);  // released outside it: nothing chosen
    Mouse(0, 639, 479);

    Mouse(0, 20, 10);
    Mouse(1, 20, 10);
    Mouse(1, 50, 113);
    Mouse(0, 50, 113);  // File > Import: "Import from ?"
    Mouse(0, 639, 479);
    Measure("dialog (Import from ?)", programClock, seconds);
    Mouse(1, 639, 479);
    Measure("dialog, a press held outside its buttons", programClock, seconds);
    Mouse(0, 639, 479);
    Click(398, 268);  // Cancel

    Mouse(0, 20, 10);
    Mouse(1, 20, 10);
    Mouse(1, 50, 33);
    Mouse(0, 50, 33);  // File > Open: the file selector
    Mouse(0, 639, 479);
    Measure("file selector", programClock, seconds);
    Escape();

    Mouse(0, 230, 10);
    Mouse(1, 230, 10);
    Mouse(1, 230, 33);
    Mouse(0, 230, 33);  // Options > Recorder...
    Mouse(0, 639, 479);
    Measure("recorder dialog, idle", programClock, seconds);
    Escape();

    OpenBulkDumpWait();
    Measure("bulk-dump wait, nothing sent yet", programClock, seconds);
    // F12 on the instrument: its five voices paced at MIDI's rate (about
    // 115 ms), after which the wait ends with them in the bank.
    Measure("bulk-dump wait, while the dump arrives", programClock, 0.2, kDumpBytes, StartDump);
  }
  std::fflush(stdout);
  if (server > 0) {
    CloseMidiPorts();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  std::_Exit(0);  // the program's thread still waits (and may hold the window)
}
