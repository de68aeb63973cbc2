#pragma once
// What each system's file services (posix/, windows/) give the portable
// files beside them. Only the platform's own files include this.
#include <string>
#include <string_view>

#include "platform/disk_names.h"

// The path on disk for a name given as text (see posix_files.h): a relative
// name is taken in start (on disk; "" for the current directory).
std::string ResolveNameFrom(const std::string& start, std::string_view text, bool& found);
// A path the system can be given.
bool IsUsablePath(std::string_view path);
// A character that ends a directory's part of a path.
bool IsSeparator(char c);
// True when the entry at path may be written by this process.
bool MayWrite(const std::string& path);

// The absolute path without links, "." or ".."; empty when it does not exist.
std::string CanonicalPath(const std::string& path);
bool IsDirectoryPath(const std::string& path);
// Whether two canonical paths name the same place, case as the system takes it.
bool IsSamePath(const std::string& a, const std::string& b);
// Where an installed program's example banks are, after its directory.
extern const char kInstalledBanks[];
