// Where the program finds the example banks on Windows: banks\ beside the
// program, as the installer and the zip lay them out, or the source tree's
// from the build directory (the counterpart of the POSIX layout's tests).
#include "platform/example_banks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(WindowsExampleDirectory, AnInstalledProgramFindsBanksBesideIt) {
  TempDir dir;
  fs::create_directories("Tavrel/banks");
  EXPECT_EQ(FindExampleDirectory({dir.path() + "/Tavrel"}).bytes, dir.path() + "/Tavrel/banks");
  EXPECT_EQ(FindExampleDirectory({"Tavrel"}).bytes, dir.path() + "/Tavrel/banks")
      << "the result is absolute, so it holds wherever the selector goes";
  fs::create_directories("Bare");
  EXPECT_EQ(FindExampleDirectory({dir.path() + "/Bare"}).bytes, "");
}

TEST(WindowsExampleDirectory, TheBuildDirectoryFindsTheSourceTreesBanks) {
  const std::string build = fs::path(TAVREL_BINARY).parent_path().generic_string();
  const std::string banks = TAVREL_SOURCE_DIR "/data/banks";
  EXPECT_EQ(FindExampleDirectory({build}).bytes, banks);
  EXPECT_EQ(ExampleDirectory().bytes, banks) << "these tests run from the build directory";
}

}  // namespace
