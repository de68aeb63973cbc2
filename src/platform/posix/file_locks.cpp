// File locks on POSIX: flock on a descriptor kept open while the lock is held.
#include "platform/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_files.h"

LockResult TakeFileLock(const DiskPath& path, FileLock& lock) {
  ReleaseFileLock(lock);
  if (!IsUsablePath(path.bytes)) return LockResult::Unavailable;
  const int fd =
      open(path.bytes.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
  if (fd < 0) return LockResult::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
  lock.handle = -1;
}
