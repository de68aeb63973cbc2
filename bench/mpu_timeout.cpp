// How long a time-out of the port driver (60,000 status reads that find the
// interface not ready) lasts on this machine, and what processor time it
// costs: a read from the virtual instrument with nothing arriving, with the
// screen up so that the time-out ends the wait instead of the program.
// Target: 1 to 3 seconds, almost no processor.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "instrument/virtual_instrument.h"
#include "midi/mpu.h"
#include "platform/headless/headless.h"
#include "platform/host.h"

namespace {

double ProcessorSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  SetHostBackend(&kHeadlessHost);
  InstallVirtualInstrument();
  HostOpenWindow();
  constexpr int kRuns = 3;
  for (int run = 1; run <= kRuns; ++run) {
    const double cpuBefore = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const uint8_t byte = MpuReadByte();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessorSeconds() - cpuBefore;
    std::printf("MPU time-out %d: %.2f s, processor %.1f ms (%.2f%% of a core)%s\n", run, wall,
                cpu * 1e3, 100 * cpu / wall, byte == kMpuNothing ? "" : " (a byte came!)");
  }
  return 0;
}
