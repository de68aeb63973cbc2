// A scan killed on POSIX: a scan in a child process killed (SIGKILL) between
// its batches leaves whole files, and the next scan completes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "driver/temp_dir.h"
#include "library/catalogue.h"
#include "library/killed_scan.h"
#include "library/scan.h"

namespace {

// A scan in a process of its own killed after its first batches landed:
// every file in the catalogue holds all its voices, and the next scan
// completes it to what a scan in one go gives.
TEST(Scan, AKillBetweenBatchesLeavesWholeFilesAndTheNextScanCompletes) {
  TempDir dir;
  const std::string tree = dir.path() + "/tree";
  MakeKilledScanTree(tree);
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
  WaitForScanBatches(db);
  kill(child, SIGKILL);
  int status;
  waitpid(child, &status, 0);
  ExpectWholeFilesAndACompletingScan(db, tree);
}

}  // namespace
