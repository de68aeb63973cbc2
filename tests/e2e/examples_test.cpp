// The example banks in a real window: the file selector's last directory
// entry, [examples], goes to them wherever the program finds them (the
// source tree's for the program as built, share/tavrel/banks beside an
// installed copy), and is not there when there are none.
#include <filesystem>

#include "e2e/user.h"

namespace fs = std::filesystem;

namespace {

using Examples = User;

// The selector's directory rows, as the file selector writes them.
constexpr int kDirTextX = 290;
int DirTextY(int row) {
  return 150 + 16 * row;
}
constexpr int kFileTextX = 150;

// A copy of the program at prefix/bin/tavrel; with banks, prefix/share/tavrel/banks
// holding one bank file.
std::string CopyProgram(const std::string& prefix, bool banks) {
  fs::create_directories(prefix + "/bin");
  fs::copy_file(TAVREL_BINARY, prefix + "/bin/tavrel");
  if (banks) {
    fs::create_directories(prefix + "/share/tavrel/banks");
    fs::copy_file(TAVREL_SOURCE_DIR "/data/banks/organs.480",
                  prefix + "/share/tavrel/banks/mine.480");
  }
  return prefix + "/bin/tavrel";
}

TEST_F(Examples, TheExampleEntryOpensTheBanksOfTheSourceTree) {
  Launch();
  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  WaitForText(kDirTextX, DirTextY(2), "[-a-]");
  WaitForText(kDirTextX, DirTextY(3), "[examples]");
  Click(344, DirTextY(3) + 3);
  WaitForText(kFileTextX, DirTextY(1), "basslead.480");
  WaitForText(kFileTextX, DirTextY(3), "keys.480");
  Click(200, DirTextY(3) + 3);
  WaitForText(148, 126, "keys.480");
  AcceptSelector();
  Park();
  const ScreenImage s = WaitForText(RowX(1), RowY(16), "Koto");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(1), "Grand Piano"));
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "keys.480"));
}

// The very first start (no state directory, no options file) arrives with
// the example banks in the four banks.
TEST_F(Examples, TheFirstStartOpensTheFourExampleBanks) {
  fs::remove(StateDir() + "/tavrel");
  Launch();
  const ScreenImage s = WaitForText(HeaderX(4), 37, "basslead.480");
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "keys.480 "));
  EXPECT_TRUE(s.TextAt(HeaderX(2), 37, "organs.480 "));
  EXPECT_TRUE(s.TextAt(HeaderX(3), 37, "ensemble.480 "));
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(1), "Grand Piano"));
  EXPECT_TRUE(fs::is_directory(StateDir() + "/tavrel"));
}

TEST_F(Examples, AnInstalledCopyFindsShareTavrelBanks) {
  LaunchOptions options;
  options.binary = CopyProgram(PathOf("prefix"), true);
  Launch(options);
  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  WaitForText(kDirTextX, DirTextY(4), "[examples]");  // after [..], [prefix], [-a-]
  Click(344, DirTextY(4) + 3);
  WaitForText(kFileTextX, DirTextY(1), "mine.480");
  CancelSelector();
}

TEST_F(Examples, WithoutExampleBanksThereIsNoEntry) {
  LaunchOptions options;
  options.binary = CopyProgram(PathOf("prefix"), false);
  Launch(options);
  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  const ScreenImage s = WaitForText(kDirTextX, DirTextY(3), "[-a-]");
  EXPECT_FALSE(s.TextAt(kDirTextX, DirTextY(4), "[")) << "the drive entry is the last";
  CancelSelector();
}

}  // namespace
