// Time from the start of the process to the first frame of the main screen
// presented in the window, on Windows (under wine: bench/windows.sh), as
// bench/startup.cpp measures it on Linux: the program starts as from its
// command line in a real SDL window on the virtual instrument, and the clock
// stops at its first wait for input, after the finished main screen was
// presented. The start is the process's creation time, so the system's own
// loading of the program counts too.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/options.h"
#include "platform/host.h"
#include "platform/sdl/sdl_host.h"

namespace {

double FiletimeMs(const FILETIME& t) {
  ULARGE_INTEGER n;
  n.LowPart = t.dwLowDateTime;
  n.HighPart = t.dwHighDateTime;
  return static_cast<double>(n.QuadPart) / 1e4;
}

double NowMs() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return FiletimeMs(now);
}

double ProcessStartMs() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  return FiletimeMs(created);
}

double gStartMs;
bool gMeasured = false;
HostBackend gTimedHost;

void TimedWait(int timeoutMicros) {
  if (!gMeasured) {
    gMeasured = true;
    std::printf("first frame under wine: %.1f ms (target <= 300 ms)\n", NowMs() - gStartMs);
    std::fflush(stdout);
    HostRequestQuit();
    return;
  }
  kSdlHost.waitForInput(timeoutMicros);
}

}  // namespace

int main() {
  gStartMs = ProcessStartMs();
  std::string name = "tavrel", option = "--scale", scale = "1";
  char* args[] = {name.data(), option.data(), scale.data()};
  if (ParsePlatformOptions(3, args) != kOptionGoOn) return 64;
  gTimedHost = kSdlHost;
  gTimedHost.name = "timed sdl";
  gTimedHost.waitForInput = TimedWait;
  return RunProgramOn(&gTimedHost);
}
