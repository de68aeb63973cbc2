// How long the end takes: the real program (headless, and in a window when
// a display is available) from SIGTERM, which ends it as Quit does, to its
// exit, median of 5; and a library scan stopped while it measures voices'
// sound (what a Quit on the Library screen, or the end with a scan left
// running, waits for), from the stop to the scan's end, on one thread.
//   bench_quit
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/voice_fields.h"
#include "library/catalogue.h"
#include "library/scan.h"
#include "spawn_quiet.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr double kTargetMs = 100;
constexpr int kScanFiles = 70;  // 1,120 voices: more than one batch of measures

std::string ProgramPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "./tavrel";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "tavrel";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One start, a second to settle, then SIGTERM: milliseconds to the exit, or
// -1 when it did not end with status 0.
double MeasureOnce(const std::string& program, bool headless) {
  const pid_t pid = SpawnQuiet(program, headless);
  if (pid < 0) return -1;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Clock::time_point t0 = Clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void MeasureMode(const std::string& program, bool headless) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const double m = MeasureOnce(program, headless);
    if (m < 0) {
      std::printf("SIGTERM to exit, %s: failed\n", headless ? "headless" : "window");
      return;
    }
    ms.push_back(m);
  }
  std::printf("SIGTERM to exit, %s (median of %d): %.1f ms (target <= %.0f ms)\n",
              headless ? "headless" : "window", kRuns, Median(ms), kTargetMs);
}

void WriteBank(const std::string& path, int first) {
  std::ofstream out(path, std::ios::binary);
  for (int v = 0; v < 16; ++v) {
    const int n = first + v;
    VoiceData voice{};
    WriteVoiceField(voice, kModFreq, n % 16);
    WriteVoiceField(voice, kModAr, n % 64);
    WriteVoiceField(voice, kCarD1r, (n / 64) % 64);
    WriteVoiceField(voice, kCarAr, 63);
    char name[kVoiceNameMax] = {};
    std::snprintf(name, sizeof name, "Q%d", n);
    out.write(name, kVoiceNameMax);
    out.write(reinterpret_cast<const char*>(voice.bytes), kVoiceBytes);
  }
}

void MeasureScanStop() {
  char pattern[] = "/tmp/tavrel-bench-quit-XXXXXX";
  if (!mkdtemp(pattern)) return;
  const std::string dir = pattern, tree = dir + "/tree";
  fs::create_directories(tree);
  for (int f = 0; f < kScanFiles; ++f) WriteBank(tree + "/b" + std::to_string(f) + ".480", f * 16);
  CatalogueOpening o = OpenCatalogue(DiskPath{dir + "/library.sqlite"});
  if (!o.catalogue) {
    std::printf("scan stopped while measuring: failed (%s)\n", o.error.c_str());
    return;
  }
  ScanRequest request;
  request.folders = {{tree}};
  request.threads = 1;
  ScanProgress progress;
  Clock::time_point stopped;
  std::thread stopper([&] {
    while (progress.featuresMade.load() < 1) std::this_thread::yield();
    stopped = Clock::now();
    progress.stop = true;
  });
  ScanFolders(*o.catalogue, request, progress);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - stopped).count();
  stopper.join();
  std::printf(
      "scan stopped while measuring, stop to end (one thread): %.1f ms (target <= %.0f ms)\n", ms,
      kTargetMs);
  o.catalogue.reset();
  fs::remove_all(dir);
}

}  // namespace

int main() {
  const std::string program = ProgramPath();
  MeasureMode(program, true);
  const char* display = std::getenv("DISPLAY");
  if (display && *display)
    MeasureMode(program, false);
  else
    std::printf("SIGTERM to exit, window: skipped (no DISPLAY)\n");
  MeasureScanStop();
  return 0;
}
