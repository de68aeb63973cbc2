#pragma once
// While it lives, the process's standard input is no terminal: the null
// device, each system its own (tests/posix/, tests/windows/).
#include <cstdint>

class NoTerminalOnInput {
 public:
  NoTerminalOnInput();
  ~NoTerminalOnInput();
  NoTerminalOnInput(const NoTerminalOnInput&) = delete;
  NoTerminalOnInput& operator=(const NoTerminalOnInput&) = delete;

 private:
  intptr_t saved_ = -1;  // the descriptor, or the handle
};
