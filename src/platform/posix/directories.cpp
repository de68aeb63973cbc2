// Directories on POSIX: listings through readdir, the kinds of entries
// from their records, the process's current directory.
#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/name_rules.h"
#include "platform/posix/posix_files.h"

namespace {

// The kind of an entry from its directory record, looked up where the record
// does not tell (links are followed).
uint8_t KindAttributes(DIR* dir, const dirent* entry) {
  unsigned char type = entry->d_type;
  // Only links and file systems that leave the type unknown cost an extra lookup.
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st;
    // Flags of 0 follow links, so a link to a directory counts as one; a dangling link fails here
    // and is listed as system.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) return kAttrSystem;
    if (S_ISDIR(st.st_mode)) return kAttrDirectory;
    if (S_ISREG(st.st_mode)) return kAttrArchive;
    return kAttrSystem;
  }
  if (type == DT_DIR) return kAttrDirectory;
  if (type == DT_REG) return kAttrArchive;
  return kAttrSystem;
}

// At the root ".." leads back to the directory itself, so equal device and inode numbers show it.
// A failed stat counts as not the root.
bool IsRootDirectory(const std::string& directory) {
  struct stat self, parent;
  if (stat((directory + "/.").c_str(), &self) != 0) return false;
  if (stat((directory + "/..").c_str(), &parent) != 0) return false;
  return self.st_dev == parent.st_dev && self.st_ino == parent.st_ino;
}

}  // namespace

bool FindFirstEntryIn(DirSearch& search, const DiskPath& directory, std::string_view pattern,
                      uint8_t attributes, DirEntry& entry) {
  search.directory = directory.bytes;
  // FindNextEntry appends the bare disk name to this, so the slash has to be there; "" stays empty
  // for the current directory.
  if (!search.directory.empty() && search.directory.back() != '/') search.directory += '/';
  search.hits.clear();
  search.next = 0;
  if (search.directory.find('\0') != std::string::npos) return false;
  const std::string toOpen = DirectoryToOpen(search.directory);
  DIR* dir = opendir(toOpen.c_str());
  if (!dir) return false;
  const bool atRoot = IsRootDirectory(toOpen);
  constexpr uint8_t kSelective = kAttrHidden | kAttrSystem | kAttrDirectory;
  while (const dirent* e = readdir(dir)) {
    const std::string_view diskName = e->d_name;
    if (diskName == ".." && atRoot) continue;
    std::string text = ShowDiskName(diskName);
    if (!MatchesMask(text, pattern)) continue;
    uint8_t attr = KindAttributes(dir, e);
    if (diskName[0] == '.' && diskName != "..") attr |= kAttrHidden;
    // Each of the three selective bits an entry carries must have been asked for: a hidden
    // directory needs both bits in attributes. The archive bit excludes nothing.
    if ((attr & kSelective & ~attributes) != 0) continue;
    search.hits.push_back({std::move(text), std::string(diskName), attr});
  }
  closedir(dir);
  SortSearchHits(search);
  return FindNextEntry(search, entry);
}

bool CanEnterDirectory(const DiskPath& path) {
  struct stat st;
  return IsUsablePath(path.bytes) && stat(path.bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         faccessat(AT_FDCWD, path.bytes.c_str(), X_OK, AT_EACCESS) == 0;
}

namespace {

bool MakeDirectoriesWithMode(const std::string& whole, mode_t mode, std::string* reason) {
  // Starting at 1 steps over a leading "/". For "/a/b" the parts made are "/a", then "/a/b", where
  // end is npos and substr takes the whole path.
  for (size_t end = whole.find('/', 1);; end = whole.find('/', end + 1)) {
    const std::string part = whole.substr(0, end);
    if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
      if (reason) *reason = part + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  // EEXIST was accepted above even where a plain file has the name, so the end result is checked
  // here.
  struct stat st;
  if (stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  if (reason) *reason = whole + ": " + std::strerror(ENOTDIR);
  return false;
}

}  // namespace

bool MakeDirectories(const DiskPath& path) {
  // Mode 0700 keeps new directories to their owner.
  return MakeDirectoriesWithMode(path.bytes, 0700, nullptr);
}

bool MakeDirectoriesWithUmask(const DiskPath& path, std::string* reason) {
  // With 0777 the process's umask alone decides who gets access.
  return MakeDirectoriesWithMode(path.bytes, 0777, reason);
}

bool ChangeDirectory(std::string_view name) {
  bool found;
  const std::string path = ResolveName(name, found);
  return found && chdir(path.c_str()) == 0;
}

bool ChangeDirectory(const DiskPath& path) {
  return IsUsablePath(path.bytes) && chdir(path.bytes.c_str()) == 0;
}

DiskPath CurrentDiskDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return {buffer.data()};
    // ERANGE means the buffer is too short, and it doubles from 4096 to 8192 and on. Other errors
    // give an empty path.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentDirectory() {
  return ConvertNameToText(CurrentDiskDirectory());
}

// ---- Drives -----------------------------------------------------------------

uint32_t ListDrives() {
  return 1;  // A
}

uint8_t GetCurrentDrive() {
  return 0;
}

void SetCurrentDrive(uint8_t) {}  // drive A is the only one, and always current

DiskPath DriveDirectory(uint8_t drive) {
  // Drives other than 0 get the empty path, which IsUsablePath rejects.
  return drive == 0 ? CurrentDiskDirectory() : DiskPath{};
}
