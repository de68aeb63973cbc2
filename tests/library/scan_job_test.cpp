// The scan as a job on its own thread: one at a time, its counts from zero
// at each start, its report line by line as the command line writes it, a
// catalogue it cannot open told as a failure, and a stopped scan that
// leaves the next one to run to its end.
#include "library/scan_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/voice_fields.h"
#include "driver/banks.h"
#include "driver/temp_dir.h"
#include "library/catalogue.h"
#include "library/library_index.h"

namespace fs = std::filesystem;

namespace {

// A bank file's bytes: voices records, each its own voice.
Bytes Bank(int voices) {
  Bytes bytes;
  for (int i = 0; i < voices; ++i) {
    VoiceData v{};
    WriteVoiceField(v, kModAr, i % 64);
    const Bytes record = BankRecord("V" + std::to_string(i), v);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

class ScanJob : public testing::Test {
 protected:
  void SetUp() override {
    ResetScanJob();
    fs::create_directories(tree);
    WriteFileBytes(tree + "/one.480", Bank(2));
    WriteFileBytes(tree + "/broken.480", Bytes(20, 1));
  }
  void TearDown() override { ResetScanJob(); }
  ScanRequest Request() const {
    ScanRequest request;
    request.folders = {{tree}, {missing}};
    request.features = false;
    return request;
  }
  // The files of the catalogue that hold voices (the broken one holds none).
  size_t FilesWithVoices() {
    CatalogueOpening o = OpenCatalogue(db);
    LibraryIndex index;
    EXPECT_TRUE(o.catalogue && LoadLibraryIndex(*o.catalogue, index));
    return index.files.size();
  }
  TempDir dir;
  std::string tree = dir.path() + "/tree";
  std::string missing = dir.path() + "/unmounted";
  DiskPath db = {dir.path() + "/library.sqlite"};
};

TEST_F(ScanJob, RunsOneAtATimeAndReportsWhatTheCommandLineWrites) {
  ASSERT_TRUE(OpenCatalogue(db).catalogue);
  ASSERT_TRUE(StartScanJob(db, Request()));
  EXPECT_TRUE(ScanJobRunning());
  EXPECT_FALSE(StartScanJob(db, Request())) << "a second scan while one runs";
  const ScanReport report = FinishScanJob();
  EXPECT_FALSE(ScanJobRunning());
  EXPECT_TRUE(ScanJobEnded());
  EXPECT_EQ(report.read, 2);
  EXPECT_EQ(report.voices, 2);
  EXPECT_EQ(
      ListScanReportLines(ScanJobProgress(), report),
      (std::vector<std::string>{"Scanned 2 files, read 2, 2 voices, 1 unreadable",
                                missing + ": cannot be entered; its voices are kept",
                                "unreadable: " + tree + "/broken.480: no whole voice record"}));
  EXPECT_EQ(FilesWithVoices(), 1u);
  // The next scan counts from zero: the bank is as it was, the broken file
  // is tried again.
  ASSERT_TRUE(StartScanJob(db, Request()));
  const ScanReport again = FinishScanJob();
  EXPECT_EQ(again.skipped, 1);
  EXPECT_EQ(FormatScanProgress(ScanJobProgress()),
            "Scanned 2 files, read 1, 0 voices, 1 unreadable");
}

TEST_F(ScanJob, ACatalogueItCannotOpenIsAFailedScan) {
  WriteFileBytes(dir.path() + "/file", {1});
  ASSERT_TRUE(StartScanJob({dir.path() + "/file/library.sqlite"}, Request()));
  const ScanReport report = FinishScanJob();
  EXPECT_TRUE(report.failed);
  EXPECT_FALSE(report.error.empty());
  const std::vector<std::string> lines = ListScanReportLines(ScanJobProgress(), report);
  EXPECT_EQ(lines.front(), "Scanned 0 files, read 0, 0 voices");
  EXPECT_EQ(lines.back(), "the library cannot be written: " + report.error);
}

// Stopped at once, then started again: the second scan is not stopped by
// the first one's stop and reads every file.
TEST_F(ScanJob, AfterAStopTheNextScanRunsToItsEnd) {
  for (int i = 0; i < 2 * kScanBatchFiles; ++i)
    WriteFileBytes(tree + "/b" + std::to_string(i) + ".480", Bank(1));
  ASSERT_TRUE(OpenCatalogue(db).catalogue);
  ASSERT_TRUE(StartScanJob(db, Request()));
  StopScanJob();
  EXPECT_FALSE(ScanJobRunning());
  ASSERT_TRUE(StartScanJob(db, Request()));
  const ScanReport report = FinishScanJob();
  EXPECT_FALSE(report.failed);
  EXPECT_EQ(ScanJobProgress().files, 2 * kScanBatchFiles + 2);
  EXPECT_EQ(FilesWithVoices(), static_cast<size_t>(2 * kScanBatchFiles + 1));
  ResetScanJob();
  EXPECT_FALSE(ScanJobEnded());
  EXPECT_EQ(ScanJobProgress().files, 0);
}

}  // namespace
