#pragma once
// The few POSIX calls the tests' driver makes (tests/driver/), on Windows;
// force-included into the Windows build of the suite only, without the
// Windows headers (their macros would rename the tests' own words). Tests
// that need more are listed in tests/platform/windows_excluded.txt.
#include <process.h>
#include <stdlib.h>
#include <unistd.h>

using uid_t = unsigned;
using gid_t = unsigned;

// Both the C library's copy of the environment and the process's.
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
char* mkdtemp(char* pattern);

// Nobody is root: the tests that act as an ordinary user do not switch.
inline uid_t geteuid() {
  return 1000;
}
inline int seteuid(uid_t) {
  return -1;
}
inline int setegid(gid_t) {
  return -1;
}
