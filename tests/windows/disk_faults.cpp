// A full disk on Windows: scripts/test-windows runs the suite with its
// temporary directory on a small file system of its own (a tmpfs in a mount
// namespace, seen through wine) and says so in TAVREL_SMALL_TEMP; a filler
// file there takes the room that is left.
#include "driver/disk_faults.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

const char* const kFullDiskReason = "No space left on device !";

namespace {

struct DiskFaults {
  std::vector<HANDLE> held;  // the unopenable entries' handles
};
DiskFaults gFaults;

std::wstring FillerName() {
  return (std::filesystem::temp_directory_path() / L"tavrel-full-disk.filler").wstring();
}

}  // namespace

FullDisk::FullDisk(size_t) {
  const HANDLE filler = CreateFileW(FillerName().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (filler == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no filler file";
    return;
  }
  // Large pieces first, then ever smaller ones into what is left.
  static char zeros[1 << 20];
  for (DWORD piece = sizeof zeros; piece > 0; piece /= 16) {
    DWORD written = 0;
    while (WriteFile(filler, zeros, piece, &written, nullptr) && written == piece) {
    }
  }
  CloseHandle(filler);
}

FullDisk::~FullDisk() {
  DeleteFileW(FillerName().c_str());
}

std::string WhyNoFullDisk() {
  const char* small = std::getenv("TAVREL_SMALL_TEMP");
  if (small && *small) return "";
  return "the temporary directory is on no small file system (scripts/test-windows makes one)";
}

void MakeUnopenableEntry(const std::string& name) {
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
  gFaults.held.push_back(file);
}

void ReleaseUnopenableEntries() {
  for (const HANDLE file : gFaults.held) CloseHandle(file);
  gFaults = {};
}
