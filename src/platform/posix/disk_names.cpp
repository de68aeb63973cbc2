// Names on a POSIX file system: "/" between the parts, UTF-8 bytes, a name
// found ignoring case by listing its directory.
#include "platform/disk_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/name_rules.h"
#include "platform/posix/posix_files.h"

bool IsUsablePath(std::string_view path) {
  // System calls stop at the first zero byte, so a path holding one would name a different file.
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

// Directory part of a path, with its trailing "/", or "" for none.
std::string_view DirectoryPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  // "a/b.txt" gives "a/", and "b.txt" gives "".
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string DirectoryToOpen(std::string_view directoryPart) {
  // opendir and open fail on an empty path, so the current directory is spelled out.
  return directoryPart.empty() ? std::string(".") : std::string(directoryPart);
}

bool IsSeparator(char c) {
  return c == '/';
}

std::string ResolveNameFrom(const std::string& start, std::string_view text, bool& found) {
  // Only the last part is searched for ignoring case; the directory part must be spelled as on
  // disk. When nothing is found the typed path still comes back, so that a new file can be created
  // there.
  found = false;
  const std::string_view directoryText = DirectoryPart(text);
  const std::string_view baseText = text.substr(directoryText.size());
  std::string directory = Cp437ToUtf8(directoryText);
  if (!start.empty() && (text.empty() || text[0] != '/'))
    directory = (start.back() == '/' ? start : start + "/") + directory;
  const std::string typed = directory + Cp437ToUtf8(baseText);
  if (!IsUsablePath(text) || NameHasStar(text)) return typed;
  struct stat st;
  // The exact spelling wins over any other case. lstat lets a dangling link count as found.
  if (lstat(typed.c_str(), &st) == 0) {
    found = true;
    return typed;
  }
  if (errno != ENOENT || baseText.empty()) return typed;
  DIR* dir = opendir(DirectoryToOpen(directory).c_str());
  if (!dir) return typed;
  std::string match;
  int matches = 0;
  while (const dirent* entry = readdir(dir)) {
    if (EqualNamesIgnoringCase(ShowDiskName(entry->d_name), baseText)) {
      ++matches;
      match = entry->d_name;
    }
  }
  closedir(dir);
  // With both "Readme" and "README" on disk, "readme" is ambiguous and counts as not found.
  if (matches != 1) return typed;
  found = true;
  return directory + match;
}

DiskPath ParentOfDiskPath(const DiskPath& path) {
  std::string bytes = path.bytes;
  while (bytes.size() > 1 && bytes.back() == '/') bytes.pop_back();
  // "/a/b/" gives "/a", "/a" gives "/", and a bare "a" has no parent, hence the empty path.
  const size_t slash = bytes.rfind('/');
  if (slash == std::string::npos) return {};
  return {slash == 0 ? std::string("/") : bytes.substr(0, slash)};
}

DiskPath BaseOfDiskPath(const DiskPath& path) {
  std::string bytes = path.bytes;
  while (bytes.size() > 1 && bytes.back() == '/') bytes.pop_back();
  const size_t slash = bytes.rfind('/');
  return {slash == std::string::npos ? bytes : bytes.substr(slash + 1)};
}

bool IsAbsoluteDiskPath(const DiskPath& path) {
  return !path.bytes.empty() && path.bytes[0] == '/';
}

std::string ResolveDiskPath(const DiskPath& path, bool& found) {
  struct stat st;
  // Disk paths are taken byte for byte, with no search ignoring case.
  found = IsUsablePath(path.bytes) && lstat(path.bytes.c_str(), &st) == 0;
  return path.bytes;
}
