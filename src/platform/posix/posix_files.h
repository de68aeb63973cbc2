#pragma once
// Shared by the POSIX file services: name resolution and a buffered reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_files.h"
#include "platform/disk_names.h"
#include "platform/system_files.h"

// What opendir is given for a directory part: "." for none.
std::string DirectoryToOpen(std::string_view directoryPart);

// Opens a regular file read-only without ever blocking (a pipe or a device
// is refused before anything is read). -1 when it cannot be opened.
int OpenRegularFile(const std::string& path);

// Opens a file for writing from its start, creating it if it is missing,
// without ever blocking: a pipe, a device or a directory is refused. -1 with
// why in reason when it cannot be opened.
int CreateRegularFile(const std::string& path, std::string* reason);

// A file that exceeds the size limit must give a write error, not end the
// process: the signal is ignored from the first call on.
void IgnoreFileSizeSignal();
// Writes every byte, again after interruptions; false with errno set.
bool WriteAll(int fd, const uint8_t* bytes, size_t count);

struct FileReader {
  int fd = -1;
  bool failed = false;
  size_t pos = 0, len = 0;
  uint8_t buffer[4096];
};

// The next byte without taking it; -1 at the end or after a failed read.
int PeekReader(FileReader& reader);
void SkipReader(FileReader& reader);
