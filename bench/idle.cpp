// Processor use of the real program idle at the main screen: starts tavrel
// (headless, and in an SDL window when a display is available), lets it
// settle, and reads its utime + stime from /proc over a wall interval.
// Prints each run and the median, in percent of one core.
//   bench_idle [seconds per run, default 5] [runs per mode, default 3]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "./tavrel";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "tavrel";
}

// utime + stime of a process, in clock ticks; -1 when it is gone.
long ProcessTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int index = 3; rest >> field; ++index) {
    if (index == 14) utime = std::stol(field);
    if (index == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// One run: percent of one core, or a negative value when the run failed.
double MeasureOnce(const std::string& program, bool headless, double seconds) {
  std::vector<std::string> args = {program};
  if (headless) args.push_back("--headless");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return -1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up and first draw
  const long ticks0 = ProcessTicks(pid);
  const Clock::time_point t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const long ticks1 = ProcessTicks(pid);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  kill(pid, SIGTERM);  // ends the program as Quit does
  int status = 0;
  waitpid(pid, &status, 0);
  if (ticks0 < 0 || ticks1 < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program did not run idle and end with status 0 (status %d)\n",
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return -1;
  }
  return 100.0 * static_cast<double>(ticks1 - ticks0) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
         wall;
}

void MeasureMode(const std::string& program, bool headless, double seconds, int runs) {
  std::vector<double> shares;
  std::printf("%-8s", headless ? "headless" : "window");
  for (int i = 0; i < runs; ++i) {
    const double share = MeasureOnce(program, headless, seconds);
    if (share < 0) {
      std::printf("  failed\n");
      return;
    }
    shares.push_back(share);
    std::printf("  %5.2f%%", share);
    std::fflush(stdout);
  }
  std::sort(shares.begin(), shares.end());
  std::printf("   median %.2f%% of one core (target < 1%%)\n", shares[shares.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string program = ProgramPath();
  std::printf("idle processor use of %s over %.0f s per run (ticks of %ld Hz)\n", program.c_str(),
              seconds, sysconf(_SC_CLK_TCK));
  MeasureMode(program, true, seconds, runs);
  const char* display = std::getenv("DISPLAY");
  if (display && *display)
    MeasureMode(program, false, seconds, runs);
  else
    std::printf("window    skipped (no DISPLAY)\n");
  return 0;
}
