// Byte files on POSIX: a save goes into a hidden file beside the target and
// is renamed over it once every byte is written and synced.
#include "platform/byte_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/name_rules.h"
#include "platform/posix/posix_files.h"

namespace {

// The first failure of a chain of calls, in a few words.
bool Fail(std::string* reason, const char* why) {
  if (reason && reason->empty()) *reason = why;
  return false;
}
bool FailWithErrno(std::string* reason) {
  return Fail(reason, std::strerror(errno));
}

std::string TemporaryName(unsigned n) {
  return SaveTemporaryName(static_cast<unsigned long>(getpid()), n);
}

// The process that made a temporary file of that name; 0 for other names.
pid_t TemporaryFileOwner(std::string_view name) {
  return static_cast<pid_t>(SaveTemporaryOwner(name));
}

// A save killed before it finished leaves its temporary file behind; once its
// process is gone, nobody will finish or remove it.
void RemoveStaleTemporaryFiles(const std::string& directory) {
  DIR* dir = opendir(DirectoryToOpen(directory).c_str());
  if (!dir) return;
  while (const dirent* e = readdir(dir)) {
    const pid_t owner = TemporaryFileOwner(e->d_name);
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      (void)unlinkat(dirfd(dir), e->d_name, 0);
  }
  closedir(dir);
}

void SyncDirectoryOf(const std::string& path) {
  const int fd = open(DirectoryToOpen(DirectoryPart(path)).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

// ---- Shared with the text files ---------------------------------------------

void IgnoreFileSizeSignal() {
  static const bool once = [] {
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
    if (errno == ENXIO) Fail(reason, "not a regular file");
    FailWithErrno(reason);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Fail(reason, "not a regular file");
    close(fd);
    return -1;
  }
  if (fcntl(fd, F_SETFL, 0) != 0 || ftruncate(fd, 0) != 0) {
    FailWithErrno(reason);
    close(fd);
    return -1;
  }
  return fd;
}

int OpenRegularFile(const std::string& path) {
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
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

int PeekReader(FileReader& reader) {
  if (reader.pos < reader.len) return reader.buffer[reader.pos];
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
  if (reader.pos < reader.len) ++reader.pos;
}

// ---- Byte files ---------------------------------------------------------------

struct ByteFile {
  bool writing = false;
  FileReader reader;  // reading
  // Writing: the new file beside the target, and the target it will replace.
  int fd = -1;
  std::string newPath, targetPath;
  bool failed = false;
  int error = 0;  // errno of the first failure
  bool finished = false;
  size_t fill = 0;
  uint8_t out[4096];
};

void ByteFileCloser::operator()(ByteFile* file) const {
  CloseByteFile(file);
}

ByteFileHandle OpenByteFileAt(const std::string& path, bool found) {
  if (!found) return nullptr;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  ByteFileHandle file(new ByteFile);
  file->reader.fd = fd;
  return file;
}

int PeekByteFile(ByteFile* file) {
  return PeekReader(file->reader);
}

void SkipByteFile(ByteFile* file) {
  SkipReader(file->reader);
}

bool ByteFileReadFailed(ByteFile* file) {
  return file->reader.failed;
}

ByteFileHandle CreateByteFileAt(const std::string& path, bool found, std::string* reason,
                                bool followLink) {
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
    if (stat(path.c_str(), &old) != 0) {
      FailWithErrno(reason);
      return nullptr;
    }
    if (!S_ISREG(old.st_mode)) {
      Fail(reason, "not a regular file");
      return nullptr;
    }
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
  const std::string directory(DirectoryPart(target));
  ByteFileHandle file(new ByteFile);
  file->writing = true;
  file->targetPath = target;
  for (int attempt = 0; attempt < 100 && file->fd < 0; ++attempt) {
    // Hidden, so that no listing shows a save in progress.
    file->newPath = directory + TemporaryName(++counter);
    file->fd =
        open(file->newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (file->fd < 0 && errno != EEXIST) break;
  }
  if (file->fd < 0) {
    FailWithErrno(reason);
    file->finished = true;  // nothing to remove
    return nullptr;
  }
  RemoveStaleTemporaryFiles(directory);
  if (found) {
    if (fchown(file->fd, old.st_uid, old.st_gid) != 0) {
    }  // only possible for the owner or root; the mode is kept either way
    if (fchmod(file->fd, old.st_mode & 07777) != 0) {
      file->failed = true;
      file->error = errno;
    }
  }
  return file;
}

namespace {

// The file about to be replaced stays as its whole name with ".bak" added
// (keys.480.bak, keys.SYX.bak: one backup per file): hard-linked where the
// file system can, else copied, each time through a temporary name so that
// an old backup is replaced whole.
bool KeepBackupOf(const std::string& target) {
  struct stat st;
  if (lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // nothing to keep
  if (IsBackupName(target)) return true;  // a backup replaced keeps no backup of itself
  const size_t slash = target.rfind('/');
  const size_t stem = slash == std::string::npos ? 0 : slash + 1;
  const std::string backup = BackupNameOf(target);
  const std::string temporary = target.substr(0, stem) + TemporaryName(0x8000);
  unlink(temporary.c_str());
  if (link(target.c_str(), temporary.c_str()) != 0) {
    const int in = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    bool ok = out >= 0;
    uint8_t buffer[4096];
    ssize_t got;
    while (ok && (got = read(in, buffer, sizeof buffer)) != 0)
      ok = got > 0 ? WriteAll(out, buffer, static_cast<size_t>(got)) : errno == EINTR;
    close(in);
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
  if (!file->failed) file->error = errno;
  file->failed = true;
}

void FlushOut(ByteFile* file) {
  if (!file->failed && file->fill > 0 && !WriteAll(file->fd, file->out, file->fill))
    NoteFailure(file);
  file->fill = 0;
}

}  // namespace

void WriteByteToFile(ByteFile* file, uint8_t byte) {
  if (file->failed) return;
  file->out[file->fill++] = byte;
  if (file->fill == sizeof file->out) FlushOut(file);
}

bool FinishByteFile(ByteFileHandle handle, bool keepBackup, std::string* reason) {
  ByteFile* file = handle.get();
  FlushOut(file);
  if (!file->failed && fsync(file->fd) != 0 && errno != EINVAL) NoteFailure(file);
  if (close(file->fd) != 0) NoteFailure(file);
  file->fd = -1;
  if (!file->failed && keepBackup && !KeepBackupOf(file->targetPath)) NoteFailure(file);
  if (!file->failed && rename(file->newPath.c_str(), file->targetPath.c_str()) != 0)
    NoteFailure(file);
  if (file->failed) {  // the closer removes the new file
    if (reason) *reason = std::strerror(file->error);
    return false;
  }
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
    unlink(file->newPath.c_str());
  }
  delete file;
}

bool DeleteFileAt(const std::string& path, bool found) {
  if (!found) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

// ---- Stamps -----------------------------------------------------------------

bool ReadFileStamp(const DiskPath& path, FileStamp& stamp) {
  struct stat st;
  if (!IsUsablePath(path.bytes) || stat(path.bytes.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  stamp.size = st.st_size;
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.directory = S_ISDIR(st.st_mode);
  return true;
}

bool MakeWritableLike(const DiskPath& file, const DiskPath& model) {
  if (!IsUsablePath(file.bytes) || !IsUsablePath(model.bytes)) return false;
  const auto mayWrite = [](const std::string& path) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  };
  if (mayWrite(file.bytes)) return true;
  struct stat st;
  if (!mayWrite(model.bytes) || stat(model.bytes.c_str(), &st) != 0) return false;
  return chmod(file.bytes.c_str(), st.st_mode & 0777) == 0 && mayWrite(file.bytes);
}

bool RenameFile(const DiskPath& from, const DiskPath& to) {
  return IsUsablePath(from.bytes) && IsUsablePath(to.bytes) &&
         rename(from.bytes.c_str(), to.bytes.c_str()) == 0;
}
