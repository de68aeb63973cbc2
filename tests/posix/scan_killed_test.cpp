// A scan killed on POSIX: a scan in a child process killed (SIGKILL) between
// its batches leaves whole files, and the next scan completes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "core/voice_fields.h"
#include "driver/temp_dir.h"
#include "driver/voices.h"
#include "library/catalogue.h"
#include "library/library.h"
#include "library/scan.h"

namespace fs = std::filesystem;

namespace {

VoiceData Voice(int n) {
  return VoiceWith({{kModFreq, n % 16},
                    {kModAr, n % 64},
                    {kCarD1r, (n / 64) % 64},
                    {kCarLevel, (n / 4096) % 99}});
}

Bytes BankBytes(const std::string& stem, int first, int count) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) {
    const std::string name = stem + std::to_string(i + 1);
    for (int k = 0; k < kVoiceNameMax; ++k)
      bytes.push_back(k < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[k]) : 0);
    const VoiceData v = Voice(first + i);
    bytes.insert(bytes.end(), v.bytes, v.bytes + kVoiceBytes);
  }
  return bytes;
}

// A scan in a process of its own killed after its first batches landed:
// every file in the catalogue holds all its voices, and the next scan
// completes it to what a scan in one go gives.
TEST(Scan, AKillBetweenBatchesLeavesWholeFilesAndTheNextScanCompletes) {
  TempDir dir;
  const std::string tree = dir.path() + "/tree";
  fs::create_directories(tree);
  constexpr int kFiles = 8 * kScanBatchFiles;
  for (int i = 0; i < kFiles; ++i)
    WriteFileBytes(tree + "/b" + std::to_string(10000 + i) + ".480", BankBytes("V", i * 16, 16));
  const DiskPath db = {dir.path() + "/library.sqlite"};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CatalogueOpening o = OpenCatalogue(db);
    ScanRequest request;
    request.folders = {{tree}};
    request.features = false;
    ScanProgress progress;
    ScanFolders(*o.catalogue, request, progress);
    _exit(0);
  }
  // Killed once the log has taken a batch or two.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code ec;
  while (std::chrono::steady_clock::now() < until &&
         fs::file_size(db.bytes + "-wal", ec) < 2 * kScanBatchFiles * 16 * 50)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  kill(child, SIGKILL);
  int status;
  waitpid(child, &status, 0);
  CatalogueOpening o = OpenCatalogue(db);
  ASSERT_TRUE(o.catalogue) << o.error;
  LibraryIndex index;
  ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
  std::map<uint32_t, int> perFile;
  for (const LibraryVoice& v : index.voices) ++perFile[v.file];
  for (const auto& [file, count] : perFile) EXPECT_EQ(count, 16) << index.files[file].path;
  EXPECT_EQ(index.files.size() % kScanBatchFiles, 0u) << "a batch lands whole";
  const size_t before = index.files.size();
  ScanRequest request;
  request.folders = {{tree}};
  request.features = false;
  ScanProgress progress;
  const ScanReport r = ScanFolders(*o.catalogue, request, progress);
  EXPECT_EQ(r.skipped, static_cast<int>(before));
  ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
  EXPECT_EQ(index.files.size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(index.voices.size(), static_cast<size_t>(kFiles) * 16);
}

}  // namespace
