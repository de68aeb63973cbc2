// The file under a WAV file on POSIX: a descriptor, read and written at an
// offset.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_files.h"
#include "platform/wav_disk.h"

struct WavDisk {
  int fd = -1;
};

// Null when no descriptor could be had; otherwise the caller owns the result until CloseWavDisk or
// DiscardWavDisk frees it.
WavDisk* CreateWavDisk(const char* path, std::string* reason) {
  const int fd = CreateRegularFile(path, reason);
  if (fd < 0) return nullptr;
  return new WavDisk{fd};
}

// Reads at the given offset without using the descriptor's own position. It may bring fewer bytes
// than asked, and 0 stands for the end of the file and for an error alike.
sf_count_t ReadWavDisk(WavDisk& disk, void* to, sf_count_t count, sf_count_t at) {
  ssize_t got;
  do got = pread(disk.fd, to, static_cast<size_t>(count), at);
  while (got < 0 && errno == EINTR);
  return got < 0 ? 0 : got;
}

// A partial write counts as success, so the caller must go on from the count returned.
sf_count_t WriteWavDisk(WavDisk& disk, const void* from, sf_count_t count, sf_count_t at,
                        std::string& error) {
  for (;;) {
    const ssize_t n = pwrite(disk.fd, from, static_cast<size_t>(count), at);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) return n;
    // A write that took nothing sets no errno, so it is told as a full disk.
    error = std::strerror(n < 0 ? errno : ENOSPC);
    return 0;
  }
}

bool TruncateWavDisk(WavDisk& disk, sf_count_t length) {
  return ftruncate(disk.fd, length) == 0;
}

void CloseWavDisk(WavDisk* disk) {
  close(disk->fd);
  delete disk;
}

void DiscardWavDisk(WavDisk* disk, const char* path) {
  CloseWavDisk(disk);
  unlink(path);
}

SNDFILE* OpenWavForReading(const char* path, SF_INFO* info) {
  return sf_open(path, SFM_READ, info);
}
