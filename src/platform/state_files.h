#pragma once
// The program's own small state files (the options, the session): the one
// rule for where they live, a whole-file read with a cap, and a whole-file
// write that replaces the file atomically and never writes through a link.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The XDG base directories the program keeps files in.
enum class XdgBase : uint8_t { Config, State, Data };

// $XDG_CONFIG_HOME/tavrel, $XDG_STATE_HOME/tavrel or $XDG_DATA_HOME/tavrel;
// where that variable is unset or not an absolute path, $HOME/.config/tavrel,
// $HOME/.local/state/tavrel or $HOME/.local/share/tavrel; empty when HOME is no absolute path
// either. A relative path is ignored, as the XDG rule says: it would put the files wherever the
// program was started.
std::string StateDirectory(XdgBase base);

enum class StateRead : uint8_t {
  Missing,  // no such regular file, or it could not be read
  Read,
  TooLong,  // more than the cap: text holds the first cap bytes
};
StateRead ReadStateFile(const std::string& path, size_t cap, std::string& text);

// Makes the directory (and those above it) and writes the file name in it
// whole; a link of that name is replaced by the file. False when anything
// failed, and the old file is then as it was.
bool WriteStateFile(const std::string& directory, std::string_view name, std::string_view text);
