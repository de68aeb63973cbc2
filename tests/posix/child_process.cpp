// A child program on POSIX: posix_spawn, SIGKILL.
#include "driver/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// Here running records that the spawn succeeded, and it stays true after the child exits by
// itself, until KillChild reaps it.
ChildProcess StartChild(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers reach into words, so words must not change until the spawn returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ChildProcess child;
  child.running = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  child.id = pid;
  return child;
}

void KillChild(ChildProcess& child) {
  if (!child.running) return;
  kill(static_cast<pid_t>(child.id), SIGKILL);
  int status;
  waitpid(static_cast<pid_t>(child.id), &status, 0);
  // Once reaped, the id may go to another process, so a second call must not signal it.
  child.running = false;
}
