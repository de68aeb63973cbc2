#pragma once
// Another program run beside the tests and ended as a crash ends it, each
// system its own way (tests/posix/, tests/windows/).
#include <cstdint>
#include <string>
#include <vector>

struct ChildProcess {
  intptr_t id = 0;  // the pid, or the process's handle
  bool running = false;
};

// Starts the program with these arguments (no shell reads them) and this
// process's environment.
ChildProcess StartChild(const std::string& program, const std::vector<std::string>& args);
// Ends it at once, with no chance to clean up, and waits until it has ended.
void KillChild(ChildProcess& child);
