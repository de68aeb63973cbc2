// The tests' POSIX calls on Windows (posix_shim.h).
#include "windows/posix_shim.h"

#include <windows.h>

#include <cstring>
#include <random>

// Stands in for three POSIX calls by changing the Win32 environment and the C runtime's copy
// together, and by making uniquely named directories.
int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  SetEnvironmentVariableA(name, value);
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

int unsetenv(const char* name) {
  SetEnvironmentVariableA(name, nullptr);
  // An empty value makes _putenv_s remove the variable.
  return _putenv_s(name, "") == 0 ? 0 : -1;
}

char* mkdtemp(char* pattern) {
  const size_t n = std::strlen(pattern);
  if (n < 6) return nullptr;
  static std::mt19937 random(GetCurrentProcessId() ^ GetTickCount());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = n - 6; i < n; ++i) pattern[i] = kLetters[random() % 36];
    // Fails if the name is taken, and then six new letters are tried, up to 100 times.
    if (CreateDirectoryA(pattern, nullptr)) return pattern;
  }
  return nullptr;
}
