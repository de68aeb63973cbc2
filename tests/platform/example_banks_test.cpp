// Where the program finds the example banks: beside its installed tree, or
// in the source tree while it runs from its build directory.
#include "platform/example_banks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// fs::canonical gives an absolute path with links resolved and throws if the path does not exist,
// so an expected value always names a real directory.
std::string Canonical(const std::string& path) {
  return fs::canonical(path).string();
}

TEST(ExampleDirectory, AnInstalledProgramFindsShareTavrelBanksBesideItsDirectory) {
  TempDir dir;
  // Relative names land in the TempDir, which is the current directory while it lives.
  fs::create_directories("usr/bin");
  fs::create_directories("usr/share/tavrel/banks");
  EXPECT_EQ(FindExampleDirectory({dir.path() + "/usr/bin"}).bytes,
            Canonical("usr/share/tavrel/banks"));
  EXPECT_EQ(FindExampleDirectory({"usr/bin"}).bytes, Canonical("usr/share/tavrel/banks"))
      << "the result is absolute, so it holds wherever the selector goes";
}

// Three ways to find nothing: no share tree at all, a plain file where the directory should be,
// and a program directory that does not exist. Each gives an empty path.
TEST(ExampleDirectory, WithoutTheDirectoryThereAreNone) {
  TempDir dir;
  fs::create_directories("bare/bin");
  fs::create_directories("file/bin");
  fs::create_directories("file/share/tavrel");
  WriteFileBytes("file/share/tavrel/banks", {});
  EXPECT_EQ(FindExampleDirectory({dir.path() + "/bare/bin"}).bytes, "");
  EXPECT_EQ(FindExampleDirectory({dir.path() + "/file/bin"}).bytes, "") << "a file is not it";
  EXPECT_EQ(FindExampleDirectory({dir.path() + "/missing/bin"}).bytes, "");
}

TEST(ExampleDirectory, TheBuildDirectoryFindsTheSourceTreesBanks) {
  const std::string build = fs::path(TAVREL_BINARY).parent_path().string();
  const std::string banks = Canonical(TAVREL_SOURCE_DIR "/data/banks");
  EXPECT_EQ(FindExampleDirectory({build}).bytes, banks);
  // The trailing "/." names the same directory, so the search must not mistake it for one level
  // deeper.
  EXPECT_EQ(FindExampleDirectory({build + "/."}).bytes, banks);
  EXPECT_EQ(ExampleDirectory().bytes, banks) << "these tests run from the build directory";
}

}  // namespace
