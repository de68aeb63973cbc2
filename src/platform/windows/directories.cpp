// Directories on Windows: listings through FindFirstFileW, the process's
// current directory, and the drives: A is 0, B 1, C 2, ...
#include "platform/directories.h"

#include <string>
#include <vector>

#include "platform/name_rules.h"
#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

namespace {

// Gives one kind per entry, with directory taking precedence over device; the hidden bit is added
// by the caller.
uint8_t KindAttributes(const WIN32_FIND_DATAW& data) {
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kAttrDirectory;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return kAttrSystem;
  return kAttrArchive;
}

// A drive's root ("C:/") or a share's has no "..".
bool IsRootDirectory(const std::string& directory) {
  std::string full = directory;
  // A relative path or a bare "C:" does not show where it leads, so the system makes it whole
  // first; "." may well be a root.
  if (RootLength(full) == 0 || (full.size() == 2 && full[1] == ':')) {
    std::wstring wide(32768, L'\0');
    const DWORD n = GetFullPathNameW(SystemPath(directory).c_str(), static_cast<DWORD>(wide.size()),
                                     wide.data(), nullptr);
    // If the path cannot be made whole it counts as no root, and a ".." entry is then kept.
    if (n == 0 || n >= wide.size()) return false;
    wide.resize(n);
    full = PathFromSystem(wide);
  }
  while (full.size() > RootLength(full) && IsSeparator(full.back())) full.pop_back();
  // Nothing but the root is left after trailing separators go: "C:/" has length 3 and root 3,
  // "C:/games" has length 8.
  return full.size() == RootLength(full);
}

}  // namespace

// Reads the whole listing into search.hits at once and closes the system's search, then hands out
// the first hit. Later entries come from memory and do not see changes on the disk.
bool FindFirstEntryIn(DirSearch& search, const DiskPath& directory, std::string_view pattern,
                      uint8_t attributes, DirEntry& entry) {
  search.directory = directory.bytes;
  // Makes the directory ready to have names added. "C:" gets no slash, since "C:/" would be the
  // root and not the drive's current directory.
  if (!search.directory.empty() && !IsSeparator(search.directory.back()) &&
      !(search.directory.size() == 2 && search.directory[1] == ':'))
    search.directory += '/';
  search.hits.clear();
  search.next = 0;
  // The system would stop at a NUL and list a different directory.
  if (search.directory.find('\0') != std::string::npos) return false;
  const std::string toOpen = DirectoryToOpen(search.directory);
  WIN32_FIND_DATAW data;
  HANDLE find =
      FindFirstFileW(SystemPath(toOpen + (IsSeparator(toOpen.back()) ? "*" : "/*")).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  const bool atRoot = IsRootDirectory(toOpen);
  constexpr uint8_t kSelective = kAttrHidden | kAttrSystem | kAttrDirectory;
  bool sawParent = false;
  do {
    const std::string diskName = NarrowToUtf8(data.cFileName);
    // Noted before the root and mask tests, so that a ".." left out on purpose is not added again
    // after the loop.
    if (diskName == "..") sawParent = true;
    if (diskName == ".." && atRoot) continue;
    std::string text = ShowDiskName(diskName);
    // The mask is matched against the name as shown, not as stored; diskName is kept beside it for
    // opening the entry.
    if (!MatchesMask(text, pattern)) continue;
    uint8_t attr = KindAttributes(data);
    // Names with a leading dot count as hidden, "." among them; ".." is exempt.
    if ((diskName[0] == '.' && diskName != "..") || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
      attr |= kAttrHidden;
    // Hidden, system and directory entries appear only when asked for. With attributes 0 a plain
    // file passes, while a hidden directory needs both kAttrHidden and kAttrDirectory.
    if ((attr & kSelective & ~attributes) != 0) continue;
    search.hits.push_back({std::move(text), diskName, attr});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Listings of long paths leave out "." and ".."; a directory below a root has its "..".
  if (!sawParent && !atRoot && MatchesMask("..", pattern) && (attributes & kAttrDirectory))
    search.hits.push_back({"..", "..", kAttrDirectory});
  SortSearchHits(search);
  return FindNextEntry(search, entry);
}

bool CanEnterDirectory(const DiskPath& path) {
  const DWORD attributes = EntryAttributes(path.bytes);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

bool MakeDirectoriesFrom(const std::string& whole, std::string* reason) {
  // The search starts behind the root, so no attempt is made to create "C:/" or a share.
  const size_t root = RootLength(whole);
  // Creates each level from the top: "C:/a/b" gives "C:/a" at the separator, then the whole path
  // when end is npos. The break below comes before npos could be stepped past.
  for (size_t end = whole.find_first_of("/\\", root);; end = whole.find_first_of("/\\", end + 1)) {
    const std::string part = whole.substr(0, end);
    // An existing level is fine, and doubled separators merely name the same level again. A file
    // in the way gives the same error, which the check after the loop catches for the last level.
    if (part.size() > root && !CreateDirectoryW(SystemPath(part).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      if (reason) *reason = part + ": " + LastErrorText();
      return false;
    }
    if (end == std::string::npos) break;
  }
  const DWORD attributes = EntryAttributes(whole);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  if (reason) *reason = whole + ": Not a directory";
  return false;
}

}  // namespace

bool MakeDirectories(const DiskPath& path) {
  return IsUsablePath(path.bytes) && MakeDirectoriesFrom(path.bytes, nullptr);
}

bool MakeDirectoriesWithUmask(const DiskPath& path, std::string* reason) {
  return IsUsablePath(path.bytes) && MakeDirectoriesFrom(path.bytes, reason);
}

bool ChangeDirectory(std::string_view name) {
  bool found;
  // The typed name is matched to the disk first; an unfound one leaves the current directory as it
  // is.
  const std::string path = ResolveName(name, found);
  return found && ChangeDirectory(DiskPath{path});
}

bool ChangeDirectory(const DiskPath& path) {
  // The current directory takes no long-path prefix.
  std::string bytes = path.bytes;
  for (char& c : bytes)
    if (c == '/') c = '\\';
  return IsUsablePath(path.bytes) && SetCurrentDirectoryW(WidenUtf8(bytes).c_str()) != 0;
}

DiskPath CurrentDiskDirectory() {
  // Asked with no buffer, the system returns the size including the terminator; the second call
  // returns the length without it.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, wide.data());
  // got >= n means the directory changed to a longer one between the two calls; the result is then
  // empty, as on failure.
  if (got == 0 || got >= n) return {};
  wide.resize(got);
  return {PathFromSystem(wide)};
}

std::string CurrentDirectory() {
  return ConvertNameToText(CurrentDiskDirectory());
}

// ---- Drives -----------------------------------------------------------------

uint32_t ListDrives() {
  // Bit 0 is A and bit 25 is Z; the mask drops anything above.
  return GetLogicalDrives() & ((1u << 26) - 1);
}

uint8_t GetCurrentDrive() {
  // "C:/..." names its drive; a share's path ("//server/...") names none.
  const DiskPath current = CurrentDiskDirectory();
  const std::string_view path = current.bytes;
  if (path.size() >= 2 && path[1] == ':') {
    // Clearing bit 0x20 turns a lower-case letter into its capital: 'c' (0x63) becomes 'C' (0x43),
    // which gives drive 2.
    const char letter = static_cast<char>(path.front() & ~0x20);
    if (letter >= 'A' && letter <= 'Z') return static_cast<uint8_t>(letter - 'A');
  }
  // Without a drive letter, as on a network share, the answer is C.
  return 2;
}

void SetCurrentDrive(uint8_t drive) {
  // The range test comes first because shifting by 32 or more is undefined.
  if (drive >= 26 || !(GetLogicalDrives() & (1u << drive))) return;
  // "C:" is the drive's own current directory, as the system keeps it.
  const wchar_t root[3] = {static_cast<wchar_t>(L'A' + drive), L':', 0};
  SetCurrentDirectoryW(root);
}

DiskPath DriveDirectory(uint8_t drive) {
  if (drive >= 26 || !(GetLogicalDrives() & (1u << drive))) return {};
  // "D:" made whole is D:'s current directory (its root when it has none).
  const wchar_t name[3] = {static_cast<wchar_t>(L'A' + drive), L':', 0};
  const DWORD n = GetFullPathNameW(name, 0, nullptr, nullptr);
  std::wstring wide(n, L'\0');
  const DWORD got = GetFullPathNameW(name, n, wide.data(), nullptr);
  // Empty when the system fails or the answer outgrew the buffer between the two calls.
  if (n == 0 || got == 0 || got >= n) return {};
  wide.resize(got);
  std::string path = PathFromSystem(wide);
  // Some systems end it with a separator; the current directory has none.
  while (path.size() > RootLength(path) && IsSeparator(path.back())) path.pop_back();
  return {path};
}
