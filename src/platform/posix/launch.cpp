/*
 * Runs another program and waits for it to end. RunProgram cuts the command line into words,
 * forks, and learns through a pipe whether the child's exec worked; only then does the exit status
 * count. Meanwhile the parent ignores SIGINT and SIGQUIT, and puts the old handling back before it
 * returns.
 */
#include "platform/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Quotes and backslashes are ordinary characters here, so an argument cannot contain a blank.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// In the child, before exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* path, char* const* argv, int reportFd) {
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  // Ignored signals stay ignored across exec: without this the program would inherit the parent's
  // SIG_IGN for SIGINT and SIGQUIT.
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) sigaction(s, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(path, argv);
  const int error = errno;
  ssize_t ignored = write(reportFd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// Exit code 3 gives 3; death by signal 9 gives 0x109, above any exit code.
uint16_t StatusOf(int raw) {
  if (WIFEXITED(raw)) return static_cast<uint16_t>(WEXITSTATUS(raw));
  if (WIFSIGNALED(raw)) return static_cast<uint16_t>(0x100 + WTERMSIG(raw));
  return 0xFFFF;
}

}  // namespace

LaunchResult RunProgram(std::string_view path, std::string_view commandLine) {
  const std::string program(path);
  if (program.empty() || program.find('\0') != std::string::npos) return {false, 0};
  std::vector<std::string> words = SplitWords(commandLine);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  // These pointers lead into words, which must stay unchanged until the fork.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The exec's failure comes back through a pipe that a successful exec closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {false, 0};

  struct sigaction ignore = {}, oldInterrupt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInterrupt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t pid = fork();
  if (pid == 0) ExecChild(program.c_str(), argv.data(), report[1]);
  // With this copy of the write end open, the read below would never see the pipe's end after a
  // successful exec.
  close(report[1]);
  LaunchResult result{pid > 0, 0};
  if (pid > 0) {
    int error = 0;
    ssize_t got;
    do got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    // An errno arrived, so exec failed; the child is still reaped below.
    if (got > 0) result.started = false;
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    if (result.started) result.status = StatusOf(raw);
  }
  close(report[0]);
  sigaction(SIGINT, &oldInterrupt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

bool HasTerminal() {
  return isatty(STDIN_FILENO) == 1;
}
