#pragma once
// Shared by the Windows file services: names between UTF-8 and the system's
// UTF-16, name resolution and a buffered reader.
//
// Paths on disk are UTF-8 with "/" (or "\") between the parts; an absolute
// path starts with a drive, "C:/", or is a network path, "//server/share".
// The system is given them in UTF-16 with "\", the long-path prefix added
// to absolute paths, so a path may be longer than 260 characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_files.h"
#include "platform/disk_names.h"
#include "platform/system_files.h"

std::wstring WidenUtf8(std::string_view utf8);
std::string NarrowToUtf8(std::wstring_view wide);
// The name to give the system for a path on disk.
std::wstring SystemPath(std::string_view path);
// A path the system gave back, "/" between its parts, no long-path prefix.
std::string PathFromSystem(std::wstring_view path);

// The length of a path's root: "C:/" 3, "C:" 2, "/" 1, "//server/share/" all; 0 when relative.
size_t RootLength(std::string_view path);

// As in the POSIX services (see posix_files.h).
std::string DirectoryToOpen(std::string_view directoryPart);

// The attributes of the entry at path (INVALID_FILE_ATTRIBUTES when none).
unsigned long EntryAttributes(const std::string& path);
bool IsRegularFileAttributes(unsigned long attributes);

// Opens a regular file for reading, shared with writers and with a save
// that replaces it; nullptr (as void*) when it cannot be opened.
void* OpenRegularFile(const std::string& path);
// Opens a regular file for writing from its start, created when missing;
// nullptr with why in reason.
void* CreateRegularFile(const std::string& path, std::string* reason);
// The system's last error in a few words.
std::string LastErrorText();

struct FileReader {
  void* handle = nullptr;
  bool failed = false;
  size_t pos = 0, len = 0;
  uint8_t buffer[4096];
};
int PeekReader(FileReader& reader);
void SkipReader(FileReader& reader);
