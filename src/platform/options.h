#pragma once
// The command line of the platform layer: which host and MIDI interface to
// use, screenshots, scale. The program's own logic takes no arguments.
#include <string>

struct PlatformOptions {
  bool headless = false;
  int scale = 0;  // 0: the largest of 1, 2, 3 that fits the display
  std::string screenshotPath;
};

extern PlatformOptions gPlatformOptions;

// Parses argv; prints help, version or an error itself. Returns -1 to go on,
// or the exit status to end with at once.
int ParsePlatformOptions(int argc, char** argv);

// Parses the options, installs the backends and runs the program.
int RunFromCommandLine(int argc, char** argv);
