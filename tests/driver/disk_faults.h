#pragma once
// Disks that fail a test's saves, each system its own way (tests/posix/,
// tests/windows/): a disk that fills part way through a write, and an entry
// in a directory that cannot be opened as a file.
#include <cstddef>
#include <string>

// While it lives, writes into the current directory fail as on a full disk.
// POSIX limits the size of the files this process writes to `room` bytes;
// Windows fills the small file system scripts/test-windows puts the
// temporary directory on, leaving no room at all.
class FullDisk {
 public:
  explicit FullDisk(size_t room);
  ~FullDisk();  // the room back
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  unsigned long long saved_ = 0;
};

// Empty when this machine can make a FullDisk; else why not, for GTEST_SKIP.
std::string WhyNoFullDisk();
// What the program says of a write that failed on it, after "Error writing x:".
extern const char* const kFullDiskReason;

// Makes an entry with this name in the current directory that an open for
// reading would not get a bank's bytes from: a FIFO on POSIX (an open would
// wait for a writer), on Windows a file this process holds with no sharing.
// It stays until ReleaseUnopenableEntries().
void MakeUnopenableEntry(const std::string& name);
void ReleaseUnopenableEntries();
