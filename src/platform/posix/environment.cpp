// The environment on POSIX: environ, and getenv for one value.
#include "platform/environment.h"

#include <cstdlib>

extern char** environ;

int EnvironmentCount() {
  int n = 0;
  // environ can be null, for instance after clearenv.
  if (environ)
    while (environ[n]) ++n;
  return n;
}

std::string EnvironmentString(int i) {
  // Strings are numbered from 1: i = 1 returns environ[0], and numbers out of range give "".
  if (i < 1 || i > EnvironmentCount()) return {};
  return environ[i - 1];
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return value;
}

bool SystemHasDisplay() {
  // A variable that is set but empty counts as no display.
  return !EnvironmentValue("DISPLAY").value_or("").empty() ||
         !EnvironmentValue("WAYLAND_DISPLAY").value_or("").empty();
}
