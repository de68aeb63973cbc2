// tavrel --render on POSIX: the output directory made with the modes the
// umask leaves, and the files that cannot be written whole (a FIFO, the file
// size limit, a full tmpfs) in a child process.
#include "cli/render_voices.h"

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
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "driver/banks.h"
#include "driver/run_tavrel.h"
#include "driver/sine_voice.h"
#include "driver/temp_dir.h"

namespace {

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(RenderVoices, TheOutputDirectoryIsMadeWithItsParentsAsMkdirDoes) {
  TempDir dir;
  WriteFileBytes("one.480", BankRecord("One", SineVoice()));
  const mode_t saved = umask(022);
  const Outcome o = RunTavrel({"--render", "one.480", "--out", "a/b/c", "--seconds", "0.1"});
  umask(saved);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(DirectoryNames("a/b/c"), (std::vector<std::string>{"01 One.wav"}));
  for (const char* made : {"a", "a/b", "a/b/c"}) {
    struct stat st = {};
    ASSERT_EQ(stat(made, &st), 0) << made;
    EXPECT_EQ(st.st_mode & 07777, 0755u) << made << ": the modes the umask leaves";
  }
}

// --render run in a child process, which a hang or a signal cannot take the
// test with it. The child may mount a small file system of its own, and may
// have a limit on the size of the files it writes; it lists the output
// directory before it ends.
struct ChildRun {
  std::string out;                // --out
  const char* tmpfsAt = nullptr;  // a 256 KiB tmpfs mounted there
  long fileSizeLimit = 0;         // bytes; 0: none
};

constexpr int kNoNamespace = 77;
constexpr int kChildHung = -1;

struct ChildOutcome {
  int status;  // the exit status, 128 + a signal, or kChildHung
  std::string err;
  std::vector<std::string> left;  // the output directory's names afterwards
};

[[noreturn]] void RunInChild(const ChildRun& run, const std::string& errPath,
                             const std::string& listPath) {
  if (run.tmpfsAt) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", run.tmpfsAt, "tmpfs", 0, "size=256k") != 0)
      _exit(kNoNamespace);
  }
  if (run.fileSizeLimit > 0) {
    const rlimit limit = {static_cast<rlim_t>(run.fileSizeLimit),
                          static_cast<rlim_t>(run.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kNoNamespace);
  }
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  std::vector<std::string> args = {"tavrel", "--render",  "one.480", "--out",
                                   run.out,  "--seconds", "10"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const int status = RunFromCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string names;
  for (const std::string& name : DirectoryNames(run.out)) names += name + "\n";
  rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &none);
  WriteFileBytes(listPath, Bytes(names.begin(), names.end()));
  _exit(status);
}

ChildOutcome RenderInChild(const ChildRun& run) {
  const std::string errPath = std::filesystem::absolute("child.err").string();
  const std::string listPath = std::filesystem::absolute("child.list").string();
  const pid_t child = fork();
  if (child == 0) RunInChild(run, errPath, listPath);
  ChildOutcome o{kChildHung, "", {}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (PathExists(errPath)) o.err = ReadFileText(errPath);
  if (PathExists(listPath)) {
    std::string list = ReadFileText(listPath);
    for (size_t at; (at = list.find('\n')) != std::string::npos; list.erase(0, at + 1))
      o.left.push_back(list.substr(0, at));
  }
  return o;
}

struct UnwritableCase {
  const char* what;
  ChildRun run;
  const char* reason;
  std::vector<std::string> left;
};

// Whatever stops a WAV file, the program says so in one line and exits 73
// at once; the file is not there in part, and a file it was to replace
// stays as it was. The voice is held for 10 s, which fits in no case.
TEST(RenderVoices, AFileThatCannotBeWrittenWholeIsNotLeftInPart) {
  const UnwritableCase cases[] = {
      {"a pipe where the file goes", {"pipe"}, "not a regular file", {"01 One.wav"}},
      {"the file size limit", {"old", nullptr, 100000}, "File too large", {"01 One.wav"}},
      {"a full disk", {"full", "full"}, "No space left on device", {}},
  };
  for (const UnwritableCase& c : cases) {
    TempDir dir;
    WriteFileBytes("one.480", BankRecord("One", SineVoice()));
    std::filesystem::create_directory("pipe");
    ASSERT_EQ(mkfifo("pipe/01 One.wav", 0666), 0);
    std::filesystem::create_directory("old");
    WriteFileBytes("old/01 One.wav", {1, 2, 3});
    std::filesystem::create_directory("full");
    const ChildOutcome o = RenderInChild(c.run);
    if (o.status == kNoNamespace) {
      std::printf("%s: not tried (no mount namespace here)\n", c.what);
      continue;
    }
    EXPECT_EQ(o.status, 73) << c.what << ": " << o.err;
    EXPECT_EQ(Lines(o.err), 1) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find("01 One.wav: "), std::string::npos) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(o.left, c.left) << c.what;
    EXPECT_EQ(ReadFileBytes("old/01 One.wav"), (Bytes{1, 2, 3})) << c.what;
  }
}

}  // namespace
