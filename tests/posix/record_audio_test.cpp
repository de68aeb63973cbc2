// tavrel --record-audio as a process: only a regular file (or a new one) is
// written, and when the disk is full or the file reaches the size limit, the
// program says so once, goes on, keeps the file a whole WAV of what it holds
// and exits 73 at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/sound_checks.h"
#include "driver/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNoNamespace = 77;
constexpr long kLimitBytes = 100000;

struct Recording {
  const char* what;
  const char* tmpfsAt;  // a 128 KiB tmpfs of the child's own mounted there
  long fileSizeLimit;   // 0: none
  const char* reason;
};

// The program in a child: the mount and the limit are made before it starts.
pid_t StartRecording(const Recording& r, const std::string& path, const std::string& errPath) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (r.tmpfsAt && (unshare(CLONE_NEWNS) != 0 ||
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("none", r.tmpfsAt, "tmpfs", 0, "size=128k") != 0))
    _exit(kNoNamespace);
  if (r.fileSizeLimit > 0) {
    const rlimit limit = {static_cast<rlim_t>(r.fileSizeLimit),
                          static_cast<rlim_t>(r.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  execl(TAVREL_BINARY, "tavrel", "--headless", "--record-audio", path.c_str(), nullptr);
  _exit(127);
}

// The exit status, 128 + a signal, or -1 when it has not ended in time.
int WaitExit(pid_t child, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (Clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ExpectWholeWav(const Bytes& bytes, const std::string& what) {
  const WavLayout w = ParseWav(bytes);
  ASSERT_TRUE(w.ok) << what;
  EXPECT_EQ(w.channels, 2) << what;
  EXPECT_EQ(w.dataSize % 4, 0u) << what << ": whole frames";
  EXPECT_GT(w.dataSize, 0u) << what;
  EXPECT_EQ(w.dataOffset + w.dataSize, bytes.size()) << what << ": the header counts what is there";
  EXPECT_EQ(w.riffSize, bytes.size() - 8) << what;
}

TEST(RecordAudio, AFileThatStopsTakingBytesEndsTheRecordingWithAWholeFileAndStatus73) {
  const Recording cases[] = {
      {"the file size limit", nullptr, kLimitBytes, "File too large"},
      {"a full disk", "full", 0, "No space left on device"},
  };
  for (const Recording& r : cases) {
    TempDir dir;
    std::filesystem::create_directory("full");
    const std::string path = dir.path() + "/full/take.wav";
    const std::string errPath = dir.path() + "/err";
    const pid_t child = StartRecording(r, path, errPath);
    ASSERT_GT(child, 0);
    // At 192,000 bytes a second, either is full well within a second.
    bool said = false;
    for (auto end = Clock::now() + std::chrono::seconds(10); !said && Clock::now() < end;) {
      said =
          PathExists(errPath) && ReadFileText(errPath).find("cannot record") != std::string::npos;
      int status;
      if (!said && waitpid(child, &status, WNOHANG) == child) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!said && PathExists(errPath) && ReadFileText(errPath).empty()) {
      int status;
      if (waitpid(child, &status, WNOHANG) == child && WIFEXITED(status) &&
          WEXITSTATUS(status) == kNoNamespace) {
        std::printf("%s: not tried (no mount namespace here)\n", r.what);
        continue;
      }
    }
    EXPECT_TRUE(said) << r.what << ": " << ReadFileText(errPath);
    // The file as the running program left it: seen through its own mounts.
    const std::string seen = "/proc/" + std::to_string(child) + "/root" + path;
    ExpectWholeWav(ReadFileBytes(seen), std::string(r.what) + ", while it runs");
    kill(child, SIGTERM);
    EXPECT_EQ(WaitExit(child, std::chrono::seconds(10)), 73) << r.what;
    const std::string err = ReadFileText(errPath);
    EXPECT_NE(err.find(path + " any more: " + r.reason), std::string::npos)
        << r.what << ": " << err;
    EXPECT_EQ(err.find("cannot record"), err.rfind("cannot record")) << "said once: " << err;
    if (!r.tmpfsAt) {
      const Bytes bytes = ReadFileBytes(path);
      EXPECT_LE(bytes.size(), static_cast<size_t>(kLimitBytes));
      ExpectWholeWav(bytes, std::string(r.what) + ", at the end");
    }
  }
}

TEST(RecordAudio, OnlyARegularFileIsWrittenAndNothingWaitsForAReader) {
  TempDir dir;
  ASSERT_EQ(mkfifo("pipe.wav", 0666), 0);
  std::filesystem::create_directory("folder.wav");
  for (const char* name : {"pipe.wav", "folder.wav"}) {
    const std::string errPath = dir.path() + "/err";
    const pid_t child = StartRecording({name, nullptr, 0, ""}, name, errPath);
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitExit(child, std::chrono::seconds(10)), 73) << name;
    const std::string err = ReadFileText(errPath);
    EXPECT_EQ(err, std::string("tavrel: cannot record to ") + name + ": " +
                       (name[0] == 'p' ? "not a regular file" : "Is a directory") + "\n");
  }
}

}  // namespace
