#pragma once
// A scan killed between its batches, each system killing its own way
// (tests/posix/scan_killed_test.cpp, tests/windows/scan_killed_test.cpp):
// the tree it scans, the wait for its first batches, and what a catalogue
// left so must hold.
#include <gtest/gtest.h>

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

constexpr int kKilledScanFiles = 8 * kScanBatchFiles;

// kKilledScanFiles banks of 16 voices, each voice its own.
inline void MakeKilledScanTree(const std::string& tree) {
  std::filesystem::create_directories(tree);
  for (int i = 0; i < kKilledScanFiles; ++i) {
    Bytes bytes;
    for (int slot = 0; slot < 16; ++slot) {
      const int n = i * 16 + slot;
      const std::string name = "V" + std::to_string(slot + 1);
      for (int k = 0; k < kVoiceNameMax; ++k)
        bytes.push_back(k < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[k]) : 0);
      const VoiceData v = VoiceWith({{kModFreq, n % 16},
                                     {kModAr, n % 64},
                                     {kCarD1r, (n / 64) % 64},
                                     {kCarLevel, (n / 4096) % 99}});
      bytes.insert(bytes.end(), v.bytes, v.bytes + kVoiceBytes);
    }
    WriteFileBytes(tree + "/b" + std::to_string(10000 + i) + ".480", bytes);
  }
}

// Until the log has taken a batch or two (20 s at most).
inline void WaitForScanBatches(const DiskPath& db) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code ec;
  while (std::chrono::steady_clock::now() < until &&
         std::filesystem::file_size(SystemName(db.bytes + "-wal"), ec) <
             2 * kScanBatchFiles * 16 * 50)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Every file in the catalogue holds all its voices, and the next scan
// completes it to what a scan in one go gives.
inline void ExpectWholeFilesAndACompletingScan(const DiskPath& db, const std::string& tree) {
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
  EXPECT_EQ(index.files.size(), static_cast<size_t>(kKilledScanFiles));
  EXPECT_EQ(index.voices.size(), static_cast<size_t>(kKilledScanFiles) * 16);
}
