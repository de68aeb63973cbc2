#pragma once
// Shared by the POSIX file services: name resolution and a buffered reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The path that stands for a name: the name itself when an entry of that
// name exists; otherwise the one entry of its directory equal to it ignoring
// case. found is false when neither exists (the name is then returned as
// typed, for creating it) and always for names with "*" or "?".
std::string ResolveName(std::string_view name, bool& found);

// Opens a regular file read-only without ever blocking (a pipe or a device
// is refused before anything is read). -1 when it cannot be opened.
int OpenRegularFile(const std::string& path);

// True when the entry at path may be written by this process.
bool MayWrite(const std::string& path);

struct FileReader {
  int fd = -1;
  bool failed = false;
  size_t pos = 0, len = 0;
  uint8_t buffer[4096];
};

// The next byte without taking it; -1 at the end or after a failed read.
int PeekReader(FileReader& reader);
void SkipReader(FileReader& reader);
