// Names on Windows: UTF-8 in the program, UTF-16 for the system; drives and
// network paths as roots; a name found ignoring case by listing its
// directory, as on every other system.
#include "platform/disk_names.h"

#include "platform/cp437.h"
#include "platform/name_rules.h"
#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

std::wstring WidenUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call only counts. The length is passed explicitly, so no terminator is counted and a
  // NUL inside the text is converted like any other character.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string NarrowToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  // Counts first and converts second, like WidenUtf8; an empty input returns early because the
  // system rejects length 0.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Length of the part that climbing must not remove: "C:/x" gives 3, "C:x" gives 2, "/x" gives 1
// and "x" gives 0.
size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // //server/share/
    size_t i = 2;
    // Passes over server and share with the separator after each: "//server/share/dir" gives 15. A
    // path that ends sooner is root as a whole.
    for (int parts = 0; parts < 2 && i < path.size(); ++parts) {
      while (i < path.size() && !IsSeparator(path[i])) ++i;
      if (i < path.size()) ++i;
    }
    return i;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

std::wstring SystemPath(std::string_view path) {
  std::string bytes(path);
  for (char& c : bytes)
    if (c == '/') c = '\\';
  std::wstring wide = WidenUtf8(bytes);
  // Only a whole path takes the long-path prefix; it must not hold "." or
  // "..", which the system would otherwise have taken out.
  const bool drive = bytes.size() >= 3 && bytes[1] == ':' && bytes[2] == '\\';
  const bool unc = bytes.size() >= 2 && bytes[0] == '\\' && bytes[1] == '\\' &&
                   bytes.compare(0, 4, "\\\\?\\") != 0;
  // MAX_PATH is 260, so this starts at 248 characters, the limit for creating directories, which
  // is lower than the one for files.
  if ((drive || unc) && wide.size() >= MAX_PATH - 12) {
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    full.resize(n);
    // For a share the two leading backslashes give way to the prefix: \\server\share becomes
    // \\?\UNC\server\share.
    return drive ? L"\\\\?\\" + full : L"\\\\?\\UNC\\" + full.substr(2);
  }
  return wide;
}

std::string PathFromSystem(std::wstring_view path) {
  // The reverse of SystemPath's prefixes: \\?\UNC\server\share comes back as //server/share. What
  // follows the prefix has none of its own, so the recursion ends after one step.
  if (path.substr(0, 8) == L"\\\\?\\UNC\\") return "//" + PathFromSystem(path.substr(8));
  if (path.substr(0, 4) == L"\\\\?\\") path.remove_prefix(4);
  std::string bytes = NarrowToUtf8(path);
  for (char& c : bytes)
    if (c == '\\') c = '/';
  return bytes;
}

bool IsUsablePath(std::string_view path) {
  // A NUL inside would end the path early for the system, which would then act on a different
  // file.
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

std::string_view DirectoryPart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t root = RootLength(path);
  // Without a separator behind the root the part is the root itself: "C:x" gives "C:" and "x"
  // gives nothing.
  if (slash == std::string_view::npos || slash + 1 < root) return path.substr(0, root);
  // The separator stays on, so a file name can be appended directly: "a/b" gives "a/".
  return path.substr(0, slash + 1);
}

std::string DirectoryToOpen(std::string_view directoryPart) {
  // An empty part stands for the current directory, which the system wants named.
  return directoryPart.empty() ? std::string(".") : std::string(directoryPart);
}

unsigned long EntryAttributes(const std::string& path) {
  if (!IsUsablePath(path)) return INVALID_FILE_ATTRIBUTES;
  // Describes a link itself and not its target. On failure callers read GetLastError, so nothing
  // may come between.
  return GetFileAttributesW(SystemPath(path).c_str());
}

std::string ResolveNameFrom(const std::string& start, std::string_view text, bool& found) {
  found = false;
  const std::string_view directoryText = DirectoryPart(text);
  const std::string_view baseText = text.substr(directoryText.size());
  std::string directory = Cp437ToUtf8(directoryText);
  // The start directory applies only to text without a root of its own; even "C:x" does not take
  // it.
  if (!start.empty() && RootLength(text) == 0)
    directory = (IsSeparator(start.back()) ? start : start + "/") + directory;
  const std::string typed = directory + Cp437ToUtf8(baseText);
  // Masks and unusable names come back as typed with found false.
  if (!IsUsablePath(text) || NameHasStar(text)) return typed;
  if (EntryAttributes(typed) != INVALID_FILE_ATTRIBUTES) {
    found = true;
    // The system finds a name in any case; the path keeps the one on disk.
    const bool entry = !baseText.empty() && baseText != "." && baseText != "..";
    WIN32_FIND_DATAW data;
    const HANDLE find =
        entry ? FindFirstFileW(SystemPath(typed).c_str(), &data) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) return typed;
    FindClose(find);
    // Only the last part takes the disk's spelling; the directory keeps the case it was typed in.
    return directory + NarrowToUtf8(data.cFileName);
  }
  const DWORD error = GetLastError();
  // Only a missing or ill-formed last name is worth a search. With a missing directory or refused
  // access, a listing would not help.
  if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_INVALID_NAME) || baseText.empty())
    return typed;
  // The system ignores case itself, but not as code page 437 does ("?").
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(SystemPath(DirectoryToOpen(directory) + "/*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return typed;
  std::string match;
  int matches = 0;
  do {
    const std::string name = NarrowToUtf8(data.cFileName);
    // Both sides are compared as shown text, since baseText is still in code page 437.
    if (EqualNamesIgnoringCase(ShowDiskName(name), baseText)) {
      ++matches;
      match = name;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Two or more names that look the same leave the choice open, so none is taken and found stays
  // false.
  if (matches != 1) return typed;
  found = true;
  return directory + match;
}

DiskPath ParentOfDiskPath(const DiskPath& path) {
  std::string bytes = path.bytes;
  const size_t root = RootLength(bytes);
  while (bytes.size() > root && IsSeparator(bytes.back())) bytes.pop_back();
  const size_t slash = bytes.find_last_of("/\\");
  if (slash == std::string::npos || bytes.size() <= root) {
    // Climbing stops at the root: "C:/" gives "C:/", and "C:x" gives "C:". A bare "x" has an empty
    // parent.
    if (root > 0) return {bytes.substr(0, root)};
    return {};
  }
  // Here the last separator belongs to the root, as in "C:/x"; cutting before it would leave "C:",
  // which means something else.
  if (slash + 1 <= root) return {bytes.substr(0, root)};
  return {bytes.substr(0, slash)};
}

DiskPath BaseOfDiskPath(const DiskPath& path) {
  std::string bytes = path.bytes;
  const size_t root = RootLength(bytes);
  while (bytes.size() > root && IsSeparator(bytes.back())) bytes.pop_back();
  // A root has no last part and is returned whole.
  if (bytes.size() <= root) return {bytes};
  const size_t slash = bytes.find_last_of("/\\");
  // Trailing separators are gone, so "C:/games/" gives "games"; without a separator only the drive
  // is cut, and "C:x" gives "x".
  return {slash == std::string::npos ? bytes.substr(root) : bytes.substr(slash + 1)};
}

bool IsAbsoluteDiskPath(const DiskPath& path) {
  const size_t root = RootLength(path.bytes);
  // "C:x" has a root of length 2 but depends on the drive's current directory, so it is not
  // absolute. "/x" counts as absolute although it names no drive.
  return root > 0 && !(root == 2 && path.bytes[1] == ':');
}

std::string ResolveDiskPath(const DiskPath& path, bool& found) {
  // A disk path is taken as it stands: there is no search of the directory and no change of
  // spelling, only the test whether it exists.
  found = EntryAttributes(path.bytes) != INVALID_FILE_ATTRIBUTES;
  return path.bytes;
}
