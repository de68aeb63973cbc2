#pragma once
// File locks.
#include <cstdint>

#include "platform/disk_names.h"

// An exclusive advisory lock on a file (created, empty, when missing). It
// lasts until it is released or the process ends, however it ends, so a
// program that was killed holds none.
struct FileLock {
  int handle = -1;
};
enum class LockResult : uint8_t { Taken, HeldElsewhere, Unavailable };
LockResult TakeFileLock(const DiskPath& path, FileLock& lock);
void ReleaseFileLock(FileLock& lock);  // nothing when none is held
