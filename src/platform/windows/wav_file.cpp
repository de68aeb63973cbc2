// The file under a WAV file on Windows: a handle, read and written at an
// offset.
#include "platform/windows/windows_api.h"
// sf_wchar_open is declared for Windows builds only.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <sndfile.h>

#include "platform/wav_disk.h"
#include "platform/windows/windows_files.h"

// Reads and writes a WAV file's bytes at absolute offsets over one owned handle. What
// CreateWavDisk returns ends in CloseWavDisk or in DiscardWavDisk, which also deletes the file.
// OpenWavForReading uses no WavDisk: libsndfile opens the path itself.
struct WavDisk {
  HANDLE handle = nullptr;
};

WavDisk* CreateWavDisk(const char* path, std::string* reason) {
  HANDLE handle = static_cast<HANDLE>(CreateRegularFile(path, reason));
  if (!handle) return nullptr;
  return new WavDisk{handle};
}

sf_count_t ReadWavDisk(WavDisk& disk, void* to, sf_count_t count, sf_count_t at) {
  // The 64-bit offset goes in as two halves: 4294967300 gives OffsetHigh 1 and Offset 4.
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  // A failed read, including one that starts at the end of the file, counts as 0 bytes.
  if (!ReadFile(disk.handle, to, static_cast<DWORD>(count), &got, &where)) got = 0;
  return got;
}

sf_count_t WriteWavDisk(WavDisk& disk, const void* from, sf_count_t count, sf_count_t at,
                        std::string& error) {
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD n = 0;
  const bool ok = WriteFile(disk.handle, from, static_cast<DWORD>(count), &n, &where);
  // A short write returns its count and leaves error untouched.
  if (ok && n > 0) return n;
  error = ok ? "No space left on device" : LastErrorText();
  return 0;
}

bool TruncateWavDisk(WavDisk& disk, sf_count_t length) {
  LARGE_INTEGER end;
  end.QuadPart = length;
  return SetFilePointerEx(disk.handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(disk.handle);
}

void CloseWavDisk(WavDisk* disk) {
  CloseHandle(disk->handle);
  delete disk;
}

void DiscardWavDisk(WavDisk* disk, const char* path) {
  // Closed first, since Windows keeps a deleted file until its last handle is gone.
  CloseWavDisk(disk);
  DeleteFileW(SystemPath(path).c_str());
}

SNDFILE* OpenWavForReading(const char* path, SF_INFO* info) {
  return sf_wchar_open(SystemPath(path).c_str(), SFM_READ, info);
}
