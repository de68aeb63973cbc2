// Time from the start of the process to the first frame of the main screen
// presented in the window: the program starts as from its command line (the
// sound device, the options file, the MIDI ports) in a real SDL window (it
// needs a display; bench/run gives it one on Xvfb) on the virtual
// instrument, and the clock stops at its first wait for input, which is
// preceded by presenting the finished main screen. One start per process; bench/run takes the
// median of several.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/options.h"
#include "platform/host.h"
#include "platform/sdl/sdl_host.h"

namespace {

double gStartMs;
double gFirstPresentMs = -1;
bool gMeasured = false;

// The process's own start, from the kernel's clock, in milliseconds.
double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ProcessStartMs() {
  // Field 22 of /proc/self/stat: start time in clock ticks after boot.
  FILE* stat = std::fopen("/proc/self/stat", "r");
  unsigned long long ticks = 0;
  if (stat) {
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    buffer[n] = '\0';
    const char* p = buffer;
    for (const char* q = buffer; *q; ++q)
      if (*q == ')') p = q;  // the command name may hold spaces
    int field = 2;
    for (; *p && field < 22; ++p)
      if (*p == ' ') ++field;
    std::sscanf(p, "%llu", &ticks);
  }
  timespec boot;
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double sinceBootMs = boot.tv_sec * 1e3 + boot.tv_nsec / 1e6;
  // The start as a time on CLOCK_MONOTONIC.
  return NowMs() - (sinceBootMs - ticks * 1e3 / sysconf(_SC_CLK_TCK));
}

HostBackend gTimedHost;

double gFirstPresentEndMs = -1;
double gWindowOpenMs = -1, gWindowOpenEndMs = -1;

bool TimedOpenWindow() {
  const bool first = gWindowOpenMs < 0;
  if (first) gWindowOpenMs = NowMs();
  const bool opened = kSdlHost.openWindow();
  if (first) gWindowOpenEndMs = NowMs();
  return opened;
}

void TimedPresent() {
  const bool first = gFirstPresentMs < 0;
  if (first) gFirstPresentMs = NowMs();
  kSdlHost.present();
  if (first) gFirstPresentEndMs = NowMs();
}

void TimedWait(int timeoutMicros) {
  if (!gMeasured) {
    gMeasured = true;
    const double ready = NowMs();
    std::printf(
        "start to first frame: %.1f ms to the main screen presented (window opened at %.1f ms, "
        "taking %.1f ms; first present at %.1f ms, taking %.1f ms)\n",
        ready - gStartMs, gWindowOpenMs - gStartMs, gWindowOpenEndMs - gWindowOpenMs,
        gFirstPresentMs - gStartMs, gFirstPresentEndMs - gFirstPresentMs);
    std::fflush(stdout);
    HostRequestQuit();
    return;  // the wait sleeps for good, and a request of its own thread wakes nobody
  }
  kSdlHost.waitForInput(timeoutMicros);
}

}  // namespace

int main(int argc, char** argv) {
  gStartMs = ProcessStartMs();
  // The window's scale: bench_startup [N]; 0, the default, lets the host choose.
  std::string scale = argc > 1 ? argv[1] : "0";
  std::string name = "tavrel", option = "--scale";
  char* args[] = {name.data(), option.data(), scale.data()};
  if (ParsePlatformOptions(scale == "0" ? 1 : 3, args) != kOptionGoOn) return 64;
  gTimedHost = kSdlHost;
  gTimedHost.name = "timed sdl";
  gTimedHost.openWindow = TimedOpenWindow;
  gTimedHost.present = TimedPresent;
  gTimedHost.waitForInput = TimedWait;
  return RunProgramOn(&gTimedHost);
}
