#pragma once
// The program's command line run in the test's process, with what it wrote
// on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

struct Outcome {
  int status;
  std::string err;
};

inline Outcome RunTavrel(std::vector<std::string> args) {
  ResetPlatformOptions();
  std::vector<char*> argv{const_cast<char*>("tavrel")};
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int status = RunFromCommandLine(static_cast<int>(argv.size()), argv.data());
  Outcome o{status, testing::internal::GetCapturedStderr()};
  ResetPlatformOptions();
  return o;
}
