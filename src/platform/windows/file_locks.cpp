// File locks on Windows: the file opened without sharing, kept open while
// the lock is held; the system closes it when the process ends.
#include "platform/file_locks.h"

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

namespace {

// The handles, by slot; FileLock keeps the slot's number. The session
// alone may hold all of its 16 slots' locks at once, and other locks beside.
constexpr int kMostLocks = 64;
HANDLE gLockHandles[kMostLocks] = {};

}  // namespace

LockResult TakeFileLock(const DiskPath& path, FileLock& lock) {
  ReleaseFileLock(lock);
  if (!IsUsablePath(path.bytes)) return LockResult::Unavailable;
  int slot = 0;
  while (slot < kMostLocks && gLockHandles[slot]) ++slot;
  if (slot == kMostLocks) return LockResult::Unavailable;
  HANDLE h = CreateFileW(SystemPath(path.bytes).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
               ? LockResult::HeldElsewhere
               : LockResult::Unavailable;
  }
  gLockHandles[slot] = h;
  lock.handle = slot;
  return LockResult::Taken;
}

void ReleaseFileLock(FileLock& lock) {
  if (lock.handle < 0 || lock.handle >= kMostLocks) return;
  if (gLockHandles[lock.handle]) CloseHandle(gLockHandles[lock.handle]);
  gLockHandles[lock.handle] = nullptr;
  lock.handle = -1;
}
