#pragma once
// Launching a program (the command shell) and waiting for it to end. This is
// the only place where the program starts another.
#include <cstdint>
#include <string_view>

struct LaunchResult {
  bool started;     // false: the program could not be found or started
  uint16_t status;  // exit code in the low byte; 0x100 + signal when killed
};

// Runs the program at path with the words of the command line as its
// arguments (no shell reads them) in this process's terminal, with the
// system's own signal handling, and waits until it ends. Meanwhile this
// program ignores the terminal's interrupt and quit keys, as the shell owns
// them.
LaunchResult RunProgram(std::string_view path, std::string_view commandLine);

// True when the program was started from a terminal that a shell can use.
bool HasTerminal();
