// A scan killed on Windows: the program's --scan in a process of its own,
// ended by TerminateProcess between its batches, leaves whole files, and the
// next scan completes it (the counterpart of the POSIX fork's test).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "driver/child_process.h"
#include "driver/scoped_env.h"
#include "driver/temp_dir.h"
#include "library/catalogue.h"
#include "library/killed_scan.h"
#include "library/library.h"

namespace {

// Until a batch of the scan is in the catalogue (20 s at most): the log
// grows before any batch lands, as the program makes the catalogue.
size_t WaitForAFirstBatch(const DiskPath& db) {
  for (int i = 0; i < 2000; ++i) {
    CatalogueOpening o = OpenCatalogue(db);
    LibraryIndex index;
    if (o.catalogue && LoadLibraryIndex(*o.catalogue, index) && !index.files.empty())
      return index.files.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST(WindowsScanKilled, AKillBetweenBatchesLeavesWholeFilesAndTheNextScanCompletes) {
  TempDir dir;
  const std::string tree = dir.path() + "/tree";
  MakeKilledScanTree(tree);
  const ScopedEnv data("XDG_DATA_HOME", (dir.path() + "/data").c_str());
  const DiskPath db = CataloguePath();
  ChildProcess child = StartChild(TAVREL_BINARY, {"--scan", tree});
  ASSERT_TRUE(child.running);
  const size_t landed = WaitForAFirstBatch(db);
  KillChild(child);
  ASSERT_GT(landed, 0u) << "no batch landed";
  ASSERT_LT(landed, static_cast<size_t>(kKilledScanFiles)) << "the scan ended before the kill";
  ExpectWholeFilesAndACompletingScan(db, tree);
}

}  // namespace
