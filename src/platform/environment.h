#pragma once
// The process's environment, the one place it is read.
#include <optional>
#include <string>
#include <string_view>

// The process's environment strings, NAME=value, in the process's order.
int EnvironmentCount();
std::string EnvironmentString(int i);  // from 1; beyond the count: ""
// The value of one variable; none when it is unset.
std::optional<std::string> EnvironmentValue(std::string_view name);

// True when a window can be shown: on X11 or Wayland, a display is named.
bool SystemHasDisplay();
