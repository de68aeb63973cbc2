// Processor use and wake-ups of the real program idle at the main screen:
// starts tavrel (headless, and in an SDL window when a display is
// available), lets it settle, and over a wall interval reads the time its
// threads ran (nanoseconds, /proc/PID/task/*/schedstat) and how often they
// were switched in (voluntary and involuntary context switches,
// /proc/PID/task/*/status). Prints each run and the medians, in percent of
// one core and wake-ups per second.
//   bench_idle [seconds per run, default 5] [runs per mode, default 3]
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "spawn_quiet.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "./tavrel";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "tavrel";
}

struct Usage {
  double runSeconds = 0;  // on a processor, all threads
  long switches = 0;      // context switches, all threads
};

// What the process's threads have used so far; false when it is gone.
bool ReadUsage(pid_t pid, Usage& usage) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return false;
  usage = {};
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    std::ifstream stat(task + "/schedstat");
    double ns = 0;
    if (stat >> ns) usage.runSeconds += ns / 1e9;
    std::ifstream status(task + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        usage.switches += std::stol(line.substr(line.find(':') + 1));
  }
  closedir(dir);
  return true;
}

struct Figures {
  double share;  // percent of one core
  double wakes;  // per second
};

// One run; a negative share when the run failed.
Figures MeasureOnce(const std::string& program, bool headless, double seconds) {
  const pid_t pid = SpawnQuiet(program, headless);
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return {-1, 0};
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up and first draw
  Usage u0, u1;
  const bool read0 = ReadUsage(pid, u0);
  const Clock::time_point t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const bool read1 = ReadUsage(pid, u1);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  kill(pid, SIGTERM);  // ends the program as Quit does
  int status = 0;
  waitpid(pid, &status, 0);
  if (!read0 || !read1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program did not run idle and end with status 0 (status %d)\n",
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return {-1, 0};
  }
  return {100.0 * (u1.runSeconds - u0.runSeconds) / wall,
          static_cast<double>(u1.switches - u0.switches) / wall};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// targetShare: the most processor share allowed idle, percent of one core.
void MeasureMode(const std::string& program, bool headless, double seconds, int runs,
                 double targetShare) {
  std::vector<double> shares, wakes;
  std::printf("%s (runs:", headless ? "headless" : "window");
  for (int i = 0; i < runs; ++i) {
    const Figures f = MeasureOnce(program, headless, seconds);
    if (f.share < 0) {
      std::printf(" failed):\n  failed\n");
      return;
    }
    shares.push_back(f.share);
    wakes.push_back(f.wakes);
    std::printf(" %.3f%% %.1f/s", f.share, f.wakes);
    std::fflush(stdout);
  }
  std::printf("):\n");
  std::printf("  processor: %.3f%% of one core (target <= %.2f%%)\n", Median(shares), targetShare);
  std::printf("  wake-ups: %.1f per second (target 0)\n", Median(wakes));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string program = ProgramPath();
  std::printf("# idle at the main screen, %s, %.0f s per run, median of %d\n", program.c_str(),
              seconds, runs);
  MeasureMode(program, true, seconds, runs, 0.05);
  const char* display = std::getenv("DISPLAY");
  if (display && *display)
    MeasureMode(program, false, seconds, runs, 0.1);
  else
    std::printf("window: skipped (no DISPLAY)\n");
  return 0;
}
