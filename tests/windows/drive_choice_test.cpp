// The file selector's drive entries on Windows: a drive picked is entered
// at its own current directory while the process's stays where it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/temp_dir.h"
#include "files/file_driver.h"
#include "platform/directories.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kDriveC = 2, kDriveZ = 25;  // under wine: the prefix, this machine's root

// The drive's row in a directory list of [..] and the drives.
int DriveRow(uint8_t drive) {
  int row = 2;
  for (uint8_t d = 0; d < drive; ++d)
    if (ListDrives() & (1u << d)) ++row;
  return row;
}

TEST(DriveChoice, ADrivesDirectoryIsAskedForAndTheProcesssDirectoryKept) {
  TempDir dir;
  const fs::path before = fs::current_path();
  EXPECT_EQ(DriveDirectory(kDriveC).bytes, before.generic_string()) << "C:'s is the process's";
  EXPECT_EQ(DriveDirectory(kDriveZ).bytes, "Z:/") << "a drive never entered: its root";
  EXPECT_EQ(DriveDirectory(0).bytes, "") << "no A: here";
  EXPECT_EQ(DriveDirectory(26).bytes, "");
  EXPECT_EQ(fs::current_path(), before);
}

TEST(DriveChoice, PickingADriveInTheSelectorLeavesTheProcesssDirectory) {
  TempDir dir;
  Session s;
  ASSERT_TRUE(ListDrives() & (1u << kDriveZ));
  const fs::path before = fs::current_path();
  ChooseFileItem(s, FileItem::Open);
  ASSERT_EQ(DirRowsShown()[DriveRow(kDriveZ) - 1], "[-z-]");
  PickDirRow(s, DriveRow(kDriveZ));
  EXPECT_NE(DirRowsShown()[0], "[..]") << "the selector is at Z:'s root";
  EXPECT_EQ(fs::current_path(), before) << "the process's directory is its own";
  CancelSelector(s);
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
