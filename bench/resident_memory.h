#pragma once
// The benchmark process's own resident memory, as the kernel counts it.
#include <cstdlib>
#include <fstream>
#include <string>

inline long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
