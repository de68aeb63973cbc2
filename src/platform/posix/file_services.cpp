/*
 * Carries out file requests on POSIX: names typed in code page 437 are resolved to UTF-8 paths,
 * which are then opened, replaced, deleted, listed or locked. A lookup yields a path and a found
 * flag, and opening, creating and deleting act on that pair. A save is buffered into a hidden
 * temporary file beside its target; creating, writing and finishing must follow in that order, and
 * only finishing renames it into place. Closing an unfinished save removes the temporary file. A
 * directory search collects and sorts its hits first, then hands them out one by one.
 */
#include "platform/file_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/posix/posix_files.h"

extern char** environ;

namespace {

// The first failure of a chain of calls, in a few words.
bool Fail(std::string* reason, const char* why) {
  // Only an empty reason is filled, so the first message stays when several failures are reported
  // in a row. A null reason is allowed.
  if (reason && reason->empty()) *reason = why;
  return false;
}
bool FailWithErrno(std::string* reason) {
  // errno must still be that of the failed call, so this has to come before any cleanup such as
  // close.
  return Fail(reason, std::strerror(errno));
}

// Names are compared as their text shows them: code page 437, where case is
// ignored for every letter that has both cases there.
char LowerLetter(char c) {
  // The cast keeps bytes from 128 up from turning negative where char is signed.
  return static_cast<char>(LowerCp437(static_cast<uint8_t>(c)));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // A character is one byte in code page 437, so names of different length cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerLetter(a[i]) != LowerLetter(b[i])) return false;
  return true;
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = LowerLetter(c);
  return folded;
}

bool HasStar(std::string_view name) {
  return name.find('*') != std::string_view::npos;
}

bool HasMark(std::string_view name) {
  return name.find('?') != std::string_view::npos;
}

// Different characters can end up as this same mark, so two disk names may read alike and the
// shown text cannot always be turned back into the disk name.
constexpr char kMissingCharacter = '?';

// How a name on disk reads on screen.
std::string ShowName(std::string_view diskName) {
  return Utf8ToCp437Marked(diskName, kMissingCharacter);
}

bool IsUsablePath(std::string_view path) {
  // System calls stop at the first zero byte, so a path holding one would name a different file.
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

// Directory part of a path, with its trailing "/", or "" for none.
std::string_view DirectoryPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string DirectoryToOpen(std::string_view directoryPart) {
  // opendir and open fail on an empty path, so the current directory is spelled out.
  return directoryPart.empty() ? std::string(".") : std::string(directoryPart);
}

// One part (stem or extension) of a name against one part of a mask.
bool MatchPart(std::string_view name, std::string_view mask) {
  constexpr size_t kRoom = 256;  // a name has at most 255 bytes
  const size_t n = name.size(), m = mask.size();
  // Keeps the index n inside the fixed buffers; a longer name matches nothing.
  if (n >= kRoom) return false;
  // next[i]: whether name[i..] matches mask[j + 1..]; row[i] the same for mask[j..].
  char rowStore[kRoom + 1], nextStore[kRoom + 1];
  char* row = rowStore;
  char* next = nextStore;
  std::fill(next, next + n + 1, 0);
  next[n] = 1;  // the empty mask matches only the empty rest of a name
  // The mask is worked off from its end, so next already holds the answers for the rest of the
  // mask after j.
  for (size_t j = m; j-- > 0;) {
    const char p = mask[j];
    const bool onlyMarksFollow = mask.find_first_not_of('?', j) == std::string_view::npos;
    // Right to left, because the star below reads row[i + 1] from this same pass.
    for (size_t i = n + 1; i-- > 0;) {
      bool match = false;
      if (p == '*') {
        // A star either takes nothing (next[i]) or takes one more character and stays in force
        // (row[i + 1]).
        match = next[i] || (i < n && row[i + 1]);
      } else if (p == '?') {
        match = (i < n && next[i + 1]) || (i == n && onlyMarksFollow);
      } else {
        match = i < n && LowerLetter(name[i]) == LowerLetter(p) && next[i + 1];
      }
      row[i] = match;
    }
    // The finished row becomes next; the old one is overwritten completely in the following pass.
    std::swap(row, next);
  }
  // "AB" against "A*": the star makes all three entries 1, then "A" fits name[0] and next[1] is 1,
  // so the whole matches.
  return next[0];
}

void SplitAtLastDot(std::string_view text, std::string_view& stem, std::string_view& extension) {
  // "a.b.c" splits into "a.b" and "c", ".rc" into "" and "rc".
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    stem = text;
    extension = {};
  } else {
    stem = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
}

// The kind of an entry from its directory record, looked up where the record
// does not tell (links are followed).
uint8_t KindAttributes(DIR* dir, const dirent* entry) {
  unsigned char type = entry->d_type;
  // Only links and file systems that leave the type unknown cost an extra lookup.
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st;
    // Flags of 0 follow links; a dangling link fails here and is listed as system.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) return kAttrSystem;
    if (S_ISDIR(st.st_mode)) return kAttrDirectory;
    if (S_ISREG(st.st_mode)) return kAttrArchive;
    return kAttrSystem;
  }
  if (type == DT_DIR) return kAttrDirectory;
  if (type == DT_REG) return kAttrArchive;
  return kAttrSystem;
}

bool IsRootDirectory(const std::string& directory) {
  struct stat self, parent;
  if (stat((directory + "/.").c_str(), &self) != 0) return false;
  if (stat((directory + "/..").c_str(), &parent) != 0) return false;
  // At the root ".." leads back to the directory itself, so both have the same device and inode.
  return self.st_dev == parent.st_dev && self.st_ino == parent.st_ino;
}

// The temporary files of saves are named ".tavrel-PID-N.tmp".
constexpr std::string_view kTemporaryPrefix = ".tavrel-";
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string TemporaryName(unsigned n) {
  // The process number lets a later save tell whether the maker still runs; n keeps apart the
  // saves of one process.
  return std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" + std::to_string(n) +
         std::string(kTemporarySuffix);
}

bool AllDigits(std::string_view text) {
  // Nine digits at most stay below 2147483647, so the conversion to a process number cannot
  // overflow.
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == text.npos;
}

// The process that made a temporary file of that name; 0 for other names.
pid_t TemporaryFileOwner(std::string_view name) {
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return 0;
  // Checked before the suffix is cut out, so that the subtractions cannot wrap and prefix and
  // suffix cannot overlap.
  if (name.size() < kTemporaryPrefix.size() + kTemporarySuffix.size()) return 0;
  if (name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) return 0;
  const std::string_view middle = name.substr(
      kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  // ".tavrel-123-7.tmp" leaves "123-7" as the middle, and the owner is 123.
  const size_t dash = middle.find('-');
  if (dash == middle.npos || !AllDigits(middle.substr(0, dash)) ||
      !AllDigits(middle.substr(dash + 1)))
    return 0;
  return static_cast<pid_t>(std::atol(std::string(middle.substr(0, dash)).c_str()));
}

// A save killed before it finished leaves its temporary file behind; once its
// process is gone, nobody will finish or remove it.
void RemoveStaleTemporaryFiles(const std::string& directory) {
  DIR* dir = opendir(DirectoryToOpen(directory).c_str());
  if (!dir) return;
  while (const dirent* e = readdir(dir)) {
    const pid_t owner = TemporaryFileOwner(e->d_name);
    // Signal 0 only asks whether the process exists. A failure other than ESRCH, such as lacking
    // permission, means it may still run, so its file stays. Owner 0 must be skipped, as kill
    // would take it for the caller's process group.
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    // A link with such a name is not followed and not removed; only a regular file is.
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      (void)unlinkat(dirfd(dir), e->d_name, 0);
  }
  closedir(dir);
}

void SyncDirectoryOf(const std::string& path) {
  // A rename is sure to survive a crash only once the directory itself is synced. Failures are
  // ignored, as the file is already in place.
  const int fd = open(DirectoryToOpen(DirectoryPart(path)).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

// ---- Shared with the text files ---------------------------------------------

void IgnoreFileSizeSignal() {
  static const bool once = [] {
    // By default this signal ends the process when a write passes the file size limit. Ignored,
    // the write fails with an errno and takes the normal error path.
    signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)once;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked: after 1000 of 4096 the loop goes on with the
    // remaining 3096.
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

int CreateRegularFile(const std::string& path, std::string* reason) {
  IgnoreFileSizeSignal();
  // Not truncated before it is known to be a regular file; a pipe without a
  // reader fails at once instead of waiting for one.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // ENXIO is what a pipe without a reader gives. This message is set first, so the errno text on
    // the next line does not replace it when a reason was passed in empty.
    if (errno == ENXIO) Fail(reason, "not a regular file");
    FailWithErrno(reason);
    return -1;
  }
  struct stat st;
  // fstat asks about the descriptor, not the path, so the file checked is the one that will be
  // written.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Fail(reason, "not a regular file");
    close(fd);
    return -1;
  }
  // Setting the flags to 0 drops O_NONBLOCK, which was needed only for the open.
  if (fcntl(fd, F_SETFL, 0) != 0 || ftruncate(fd, 0) != 0) {
    FailWithErrno(reason);
    close(fd);
    return -1;
  }
  return fd;
}

DiskPath ConvertNameToDisk(std::string_view text) {
  return {Cp437ToUtf8(text)};
}

std::string ConvertNameToText(const DiskPath& path) {
  return ShowName(path.bytes);
}

namespace {

// ResolveName, with a relative name taken in start (on disk; "" for the
// current directory).
std::string ResolveNameFrom(const std::string& start, std::string_view text, bool& found) {
  // Only the last part is searched for ignoring case; the directory part must be spelled as on
  // disk. When nothing is found the typed path still comes back, so that a new file can be created
  // there.
  found = false;
  const std::string_view directoryText = DirectoryPart(text);
  const std::string_view baseText = text.substr(directoryText.size());
  std::string directory = Cp437ToUtf8(directoryText);
  // An absolute name ignores start.
  if (!start.empty() && (text.empty() || text[0] != '/'))
    directory = (start.back() == '/' ? start : start + "/") + directory;
  const std::string typed = directory + Cp437ToUtf8(baseText);
  if (!IsUsablePath(text) || HasStar(text)) return typed;
  struct stat st;
  // The exact spelling wins over any other case. lstat lets a dangling link count as found.
  if (lstat(typed.c_str(), &st) == 0) {
    found = true;
    return typed;
  }
  // Only a name that is missing leads to the search; on other errors, such as a denied directory,
  // the typed path is returned.
  if (errno != ENOENT || baseText.empty()) return typed;
  DIR* dir = opendir(DirectoryToOpen(directory).c_str());
  if (!dir) return typed;
  std::string match;
  int matches = 0;
  while (const dirent* entry = readdir(dir)) {
    // Disk names are compared as shown, so a "?" typed from a listing finds the entry whose
    // character could not be shown.
    if (EqualIgnoringCase(ShowName(entry->d_name), baseText)) {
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

}  // namespace

std::string ResolveName(std::string_view text, bool& found) {
  return ResolveNameFrom("", text, found);
}

DiskPath ResolveNameIn(const DiskPath& directory, std::string_view name) {
  if (HasStar(name) || !IsUsablePath(name)) return {};
  bool found;
  std::string path = ResolveNameFrom(directory.bytes, name, found);
  // An unmatched "?" would otherwise become part of a new file's name. The empty path tells the
  // caller that the name is unusable.
  if (!found && HasMark(name)) return {};
  return {std::move(path)};
}

DiskPath JoinDiskPath(const DiskPath& directory, const DiskPath& name) {
  // An absolute name replaces the directory, and an empty directory leaves the name relative to
  // the current one.
  if (IsAbsoluteDiskPath(name) || directory.bytes.empty()) return name;
  if (directory.bytes.back() == '/') return {directory.bytes + name.bytes};
  return {directory.bytes + "/" + name.bytes};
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
  // "/a/b/" gives "b"; the root alone gives "".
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

int OpenRegularFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the check below then
  // turns the pipe away.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool MayWrite(const std::string& path) {
  // AT_EACCESS asks for the effective user, whose rights also govern open.
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

int PeekReader(FileReader& reader) {
  // Returns the next byte as 0 to 255 without consuming it, or -1 at the end or on failure;
  // SkipReader does the consuming.
  if (reader.pos < reader.len) return reader.buffer[reader.pos];
  // A failed read is final: later peeks return -1 without trying the descriptor again.
  if (reader.failed || reader.fd < 0) return -1;
  for (;;) {
    const ssize_t got = read(reader.fd, reader.buffer, sizeof reader.buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) reader.failed = true;
    if (got <= 0) return -1;
    reader.pos = 0;
    reader.len = static_cast<size_t>(got);
    return reader.buffer[0];
  }
}

void SkipReader(FileReader& reader) {
  // Does nothing on an empty buffer, so a byte must be peeked before it can be skipped.
  if (reader.pos < reader.len) ++reader.pos;
}

// ---- Byte files ---------------------------------------------------------------

struct ByteFile {
  // Decides which of the fields below are in use and how CloseByteFile cleans up.
  bool writing = false;
  FileReader reader;  // reading
  // Writing: the new file beside the target, and the target it will replace.
  int fd = -1;
  std::string newPath, targetPath;
  bool failed = false;
  int error = 0;  // errno of the first failure
  // Set when no temporary file is left to remove: after the rename, or when none could be created.
  bool finished = false;
  size_t fill = 0;
  uint8_t out[4096];
};

void ByteFileCloser::operator()(ByteFile* file) const {
  CloseByteFile(file);
}

namespace {

ByteFileHandle OpenByteFileAt(const std::string& path, bool found) {
  if (!found) return nullptr;
  // On success the descriptor belongs to the ByteFile, and closing the handle closes it.
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  ByteFileHandle file(new ByteFile);
  file->reader.fd = fd;
  return file;
}

}  // namespace

ByteFileHandle OpenByteFile(std::string_view name) {
  bool found;
  const std::string path = ResolveName(name, found);
  return OpenByteFileAt(path, found);
}

ByteFileHandle OpenByteFile(const DiskPath& diskPath) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  return OpenByteFileAt(path, found);
}

bool ByteFileAtEnd(ByteFile* file) {
  // Also true after a read error; ByteFileReadFailed tells the two apart.
  return PeekReader(file->reader) < 0;
}

uint8_t ReadByteFromFile(ByteFile* file) {
  const int c = PeekReader(file->reader);
  // The 0 given at the end looks like a real zero byte, so callers ask ByteFileAtEnd first.
  if (c < 0) return 0;
  SkipReader(file->reader);
  return static_cast<uint8_t>(c);
}

bool ByteFileReadFailed(ByteFile* file) {
  return file->reader.failed;
}

WholeRead ReadWholeFile(const DiskPath& path, size_t cap, std::vector<uint8_t>& bytes) {
  bytes.clear();
  ByteFileHandle file = OpenByteFile(path);
  if (!file) return WholeRead::Missing;
  while (!ByteFileAtEnd(file.get())) {
    // Tested only while another byte waits, so a file of exactly cap bytes is read whole. With cap
    // 4, a file of 5 bytes gives TooLong and leaves the first 4 in bytes.
    if (bytes.size() == cap) return WholeRead::TooLong;
    bytes.push_back(ReadByteFromFile(file.get()));
  }
  return ByteFileReadFailed(file.get()) ? WholeRead::Failed : WholeRead::Read;
}

namespace {

ByteFileHandle CreateByteFileAt(const std::string& path, bool found, std::string* reason,
                                bool followLink = true) {
  IgnoreFileSizeSignal();
  if (!IsUsablePath(path)) {
    Fail(reason, "not a usable name");
    return nullptr;
  }
  std::string target = path;
  struct stat old;
  // A link not to be followed is replaced as if nothing were there.
  if (found && !followLink && lstat(path.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) found = false;
  if (found) {
    // old is kept for the end of this function, where the new file takes over its owner and mode.
    if (stat(path.c_str(), &old) != 0) {
      FailWithErrno(reason);
      return nullptr;
    }
    if (!S_ISREG(old.st_mode)) {
      Fail(reason, "not a regular file");
      return nullptr;
    }
    // A rename needs rights only on the directory, so without this test a read-only file would be
    // replaced.
    if (!MayWrite(path)) {
      FailWithErrno(reason);
      return nullptr;
    }
    // A link is followed: the file it names is the one replaced.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) {
      FailWithErrno(reason);
      return nullptr;
    }
    target = real;
    std::free(real);
  }
  static unsigned counter = 0;
  // The temporary file goes into the target's own directory, as rename cannot cross file systems.
  const std::string directory(DirectoryPart(target));
  ByteFileHandle file(new ByteFile);
  file->writing = true;
  file->targetPath = target;
  for (int attempt = 0; attempt < 100 && file->fd < 0; ++attempt) {
    // Hidden, so that no listing shows a save in progress.
    file->newPath = directory + TemporaryName(++counter);
    file->fd =
        open(file->newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    // A name already taken leads to the next number; any other error would only repeat, so the
    // loop ends.
    if (file->fd < 0 && errno != EEXIST) break;
  }
  if (file->fd < 0) {
    FailWithErrno(reason);
    file->finished = true;  // nothing to remove
    return nullptr;
  }
  // This process is alive, so the file just created is not taken for a stale one.
  RemoveStaleTemporaryFiles(directory);
  if (found) {
    // The owner comes before the mode, because changing the owner can clear the set-user and
    // set-group bits.
    if (fchown(file->fd, old.st_uid, old.st_gid) != 0) {
    }  // only possible for the owner or root; the mode is kept either way
    if (fchmod(file->fd, old.st_mode & 07777) != 0) {
      // The handle is still returned; FinishByteFile reports the failure and leaves the target as
      // it was.
      file->failed = true;
      file->error = errno;
    }
  }
  return file;
}

}  // namespace

ByteFileHandle CreateByteFile(std::string_view name) {
  if (HasStar(name)) return nullptr;
  bool found;
  const std::string path = ResolveName(name, found);
  if (!found && HasMark(name)) return nullptr;  // "?" stands for an entry that is not there
  return CreateByteFileAt(path, found, nullptr);
}

ByteFileHandle CreateByteFile(const DiskPath& diskPath, std::string* reason) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  return CreateByteFileAt(path, found, reason);
}

ByteFileHandle CreateOwnByteFile(const DiskPath& diskPath) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  // With false, a link at this path is itself replaced, and the file it points to stays untouched.
  return CreateByteFileAt(path, found, nullptr, false);
}

namespace {

constexpr char kBackupExtension[] = ".bak";

bool IsBackupName(const std::string& path) {
  // Leaves out the terminating zero, so n is 4.
  const size_t n = sizeof kBackupExtension - 1;
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, kBackupExtension) == 0;
}

// The file about to be replaced stays as its whole name with ".bak" added
// (keys.480.bak, keys.SYX.bak: one backup per file): hard-linked where the
// file system can, else copied, each time through a temporary name so that
// an old backup is replaced whole.
bool KeepBackupOf(const std::string& target) {
  struct stat st;
  // A missing target is a success, as there is nothing to lose; other errors stop the save.
  if (lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // nothing to keep
  if (IsBackupName(target)) return true;  // a backup replaced keeps no backup of itself
  const size_t slash = target.rfind('/');
  const size_t stem = slash == std::string::npos ? 0 : slash + 1;
  const std::string backup = target + kBackupExtension;
  const std::string temporary = target.substr(0, stem) + TemporaryName(0x8000);
  // The name is the same for each backup of this process, and link and O_EXCL both fail on an
  // existing file, so a leftover has to go first.
  unlink(temporary.c_str());
  // A hard link keeps the old contents under a second name; the later rename over the target does
  // not touch them.
  if (link(target.c_str(), temporary.c_str()) != 0) {
    const int in = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    bool ok = out >= 0;
    uint8_t buffer[4096];
    ssize_t got;
    // A read that returns 0 ends the copy. An interrupted one leaves ok true and is tried again;
    // other errors end the loop with ok false.
    while (ok && (got = read(in, buffer, sizeof buffer)) != 0)
      ok = got > 0 ? WriteAll(out, buffer, static_cast<size_t>(got)) : errno == EINTR;
    close(in);
    // close can report a write error that came late, so its result counts too.
    if (out >= 0 && close(out) != 0) ok = false;
    if (!ok) {
      unlink(temporary.c_str());
      return false;
    }
  }
  if (rename(temporary.c_str(), backup.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

void NoteFailure(ByteFile* file) {
  // Later failures often follow from the first, so only the first errno is kept.
  if (!file->failed) file->error = errno;
  file->failed = true;
}

void FlushOut(ByteFile* file) {
  if (!file->failed && file->fill > 0 && !WriteAll(file->fd, file->out, file->fill))
    NoteFailure(file);
  // Emptied even after a failure, so the next index into out stays in range.
  file->fill = 0;
}

}  // namespace

void WriteByteToFile(ByteFile* file, uint8_t byte) {
  // After a failure bytes are dropped silently; the caller learns of it from FinishByteFile.
  if (file->failed) return;
  file->out[file->fill++] = byte;
  if (file->fill == sizeof file->out) FlushOut(file);
}

bool FinishByteFile(ByteFileHandle handle, bool keepBackup, std::string* reason) {
  // The handle is passed by value, so its closer runs on return whether or not the save succeeded.
  ByteFile* file = handle.get();
  FlushOut(file);
  // EINVAL means that the file system cannot sync such a file, which does not fail the save. The
  // sync comes before the rename, so that the target's name does not lead to unwritten data after
  // a crash.
  if (!file->failed && fsync(file->fd) != 0 && errno != EINVAL) NoteFailure(file);
  if (close(file->fd) != 0) NoteFailure(file);
  // Keeps the closer from closing the descriptor a second time.
  file->fd = -1;
  // Has to happen while the target still holds the old contents. If the backup fails, the rename
  // below is skipped and the old file stays.
  if (!file->failed && keepBackup && !KeepBackupOf(file->targetPath)) NoteFailure(file);
  if (!file->failed && rename(file->newPath.c_str(), file->targetPath.c_str()) != 0)
    NoteFailure(file);
  if (file->failed) {  // the closer removes the new file
    if (reason) *reason = std::strerror(file->error);
    return false;
  }
  // The temporary name no longer exists after the rename, and this keeps the closer from unlinking
  // it.
  file->finished = true;
  SyncDirectoryOf(file->targetPath);
  return true;
}

void CloseByteFile(ByteFile* file) {
  if (!file) return;
  if (!file->writing) {
    if (file->reader.fd >= 0) close(file->reader.fd);
  } else if (!file->finished) {
    if (file->fd >= 0) close(file->fd);
    // Reached for saves that were abandoned or failed; the target was not replaced.
    unlink(file->newPath.c_str());
  }
  delete file;
}

namespace {

bool DeleteFileAt(const std::string& path, bool found) {
  if (!found) return false;
  struct stat st;
  // stat follows links but unlink does not: a link to a regular file passes and only the link is
  // removed, while a link to a directory is refused.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

}  // namespace

bool DeleteFile(std::string_view name) {
  bool found;
  const std::string path = ResolveName(name, found);
  return DeleteFileAt(path, found);
}

bool DeleteFile(const DiskPath& diskPath) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  return DeleteFileAt(path, found);
}

// ---- Directories ------------------------------------------------------------

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Without a dot the mask covers the whole name, so "*" matches "a.b". With "*.*" a name without
  // a dot matches too, as its empty extension fits the second star.
  if (mask.find('.') == std::string_view::npos) return MatchPart(name, mask);
  std::string_view nameStem, nameExtension, maskStem, maskExtension;
  SplitAtLastDot(name, nameStem, nameExtension);
  SplitAtLastDot(mask, maskStem, maskExtension);
  return MatchPart(nameStem, maskStem) && MatchPart(nameExtension, maskExtension);
}

bool FindFirstEntry(DirSearch& search, std::string_view mask, uint8_t attributes, DirEntry& entry) {
  // Everything up to the last "/" is the directory, and only the rest is a pattern, so wildcards
  // work in the last part alone.
  const std::string_view directory = DirectoryPart(mask);
  return FindFirstEntryIn(search, ConvertNameToDisk(directory), mask.substr(directory.size()),
                          attributes, entry);
}

bool FindFirstEntryIn(DirSearch& search, const DiskPath& directory, std::string_view pattern,
                      uint8_t attributes, DirEntry& entry) {
  search.directory = directory.bytes;
  if (!search.directory.empty() && search.directory.back() != '/') search.directory += '/';
  search.hits.clear();
  search.next = 0;
  if (search.directory.find('\0') != std::string::npos) return false;
  const std::string toOpen = DirectoryToOpen(search.directory);
  DIR* dir = opendir(toOpen.c_str());
  if (!dir) return false;
  const bool atRoot = IsRootDirectory(toOpen);
  constexpr uint8_t kSelective = kAttrHidden | kAttrSystem | kAttrDirectory;
  std::vector<std::string> keys;
  while (const dirent* e = readdir(dir)) {
    const std::string_view diskName = e->d_name;
    // The root has no parent to offer.
    if (diskName == ".." && atRoot) continue;
    std::string text = ShowName(diskName);
    if (!MatchesMask(text, pattern)) continue;
    uint8_t attr = KindAttributes(dir, e);
    if (diskName[0] == '.' && diskName != "..") attr |= kAttrHidden;
    // Each of the three selective bits an entry carries must have been asked for: a hidden
    // directory needs both bits in attributes.
    if ((attr & kSelective & ~attributes) != 0) continue;
    // keys and hits grow together, so one index serves both. Folding once per name spares doing it
    // in each comparison.
    keys.push_back(FoldCase(text));
    search.hits.push_back({std::move(text), std::string(diskName), attr});
  }
  closedir(dir);
  // Name order ignoring case; names that read alike keep a fixed order.
  std::vector<uint32_t> order(search.hits.size());
  // Indexes are sorted rather than hits, which keeps each hit paired with its key.
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    // The folded text decides first, then the shown text, then the disk bytes: "a", "B", "A"
    // become "A", "a", "B". The result does not depend on the order readdir gave.
    const int byKey = keys[a].compare(keys[b]);
    if (byKey != 0) return byKey < 0;
    const int byText = search.hits[a].name.compare(search.hits[b].name);
    return byText != 0 ? byText < 0 : search.hits[a].diskName < search.hits[b].diskName;
  });
  std::vector<DirSearch::Hit> sorted;
  sorted.reserve(order.size());
  // Hits are moved only after the sort, since the comparison reads them.
  for (uint32_t i : order) sorted.push_back(std::move(search.hits[i]));
  search.hits = std::move(sorted);
  return FindNextEntry(search, entry);
}

bool FindNextEntry(DirSearch& search, DirEntry& entry) {
  if (search.next >= search.hits.size()) return false;
  const DirSearch::Hit& hit = search.hits[search.next++];
  entry.name = hit.name;
  entry.diskName = {hit.diskName};
  entry.attributes = hit.attributes;
  // Write permission is looked up as each entry is handed out, and only for regular files. The
  // directory already ends in "/" or is empty, so the name can be appended directly.
  if ((hit.attributes & kAttrArchive) && !MayWrite(search.directory + hit.diskName))
    entry.attributes |= kAttrReadOnly;
  return true;
}

bool CanEnterDirectory(const DiskPath& path) {
  struct stat st;
  return IsUsablePath(path.bytes) && stat(path.bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         faccessat(AT_FDCWD, path.bytes.c_str(), X_OK, AT_EACCESS) == 0;
}

namespace {

bool MakeDirectoriesWithMode(const std::string& whole, mode_t mode, std::string* reason) {
  // Starting at 1 steps over a leading "/". For "/a/b" the parts made are "/a", then "/a/b".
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
    // ERANGE means the buffer is too short, so it doubles and getcwd is tried again.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentDirectory() {
  return ConvertNameToText(CurrentDiskDirectory());
}

// ---- Stamps -----------------------------------------------------------------

bool ReadFileStamp(const DiskPath& path, FileStamp& stamp) {
  struct stat st;
  if (!IsUsablePath(path.bytes) || stat(path.bytes.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  stamp.size = st.st_size;
  // Widened before multiplying, so the product is formed in 64 bits: 2 s and 5 ns give 2000000005.
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.directory = S_ISDIR(st.st_mode);
  return true;
}

bool RenameFile(const DiskPath& from, const DiskPath& to) {
  // An existing file at the new name is replaced in one step.
  return IsUsablePath(from.bytes) && IsUsablePath(to.bytes) &&
         rename(from.bytes.c_str(), to.bytes.c_str()) == 0;
}

// ---- Drives -----------------------------------------------------------------

uint8_t GetCurrentDrive() {
  return 0;
}

void SetCurrentDrive(uint8_t) {}  // drive A is the only one, and always current

// ---- Environment ------------------------------------------------------------

int EnvironmentCount() {
  int n = 0;
  if (environ)
    while (environ[n]) ++n;
  return n;
}

std::string EnvironmentString(int i) {
  // Strings are numbered from 1: i = 1 returns environ[0].
  if (i < 1 || i > EnvironmentCount()) return {};
  return environ[i - 1];
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  // A string_view need not end in a zero, which getenv requires, hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return value;
}

// ---- Locks ------------------------------------------------------------------

LockResult TakeFileLock(const DiskPath& path, FileLock& lock) {
  // A lock already held by this object is given up first, so after a failed attempt it holds none.
  ReleaseFileLock(lock);
  if (!IsUsablePath(path.bytes)) return LockResult::Unavailable;
  const int fd =
      open(path.bytes.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
  if (fd < 0) return LockResult::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may change errno.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? LockResult::HeldElsewhere : LockResult::Unavailable;
  }
  lock.handle = fd;
  return LockResult::Taken;
}

void ReleaseFileLock(FileLock& lock) {
  if (lock.handle < 0) return;
  close(lock.handle);  // and with it the lock
  // Makes a second release do nothing.
  lock.handle = -1;
}
