/*
 * Tests the file selector at two levels: through the Session, with clicks, keys and the wheel read
 * back from the screen, and by direct calls to its list, mask and shortening functions. A typed
 * name gives a mask, the mask and the selector's directory fill the two lists, and picking a row
 * changes the name field or the directory listed. That directory is the selector's own and
 * outlasts a single dialog, so tests without a session call ResetFileSelector before the first
 * listing. The expected rows are built by helpers that allow for the drives the system has.
 */
#include "files/file_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/scoped_env.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"
#include "platform/directories.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "ui/zones.h"

namespace fs = std::filesystem;

namespace {

// The tests run from the build directory, so the examples are the source tree's
// (with "/" between names, as the selector has them on every system).
const std::string kExampleDir = fs::canonical(TAVREL_SOURCE_DIR "/data/banks").generic_string();

using Rows = std::vector<std::string>;

// A list on screen has eight rows, so a shorter expectation is filled up with empty texts.
// Anything beyond eight would be dropped unnoticed; longer lists are compared through LastRows.
Rows Padded(Rows rows) {
  rows.resize(8);
  return rows;
}

// The drive entries: POSIX has the one drive A; Windows has its letters
// (checked against the system in tests/windows/windows_files_test.cpp).
Rows DriveRows() {
#ifdef _WIN32
  Rows rows;
  // Bit 0 stands for drive a, bit 1 for b and so on: a mask of 5 gives "[-a-]" and "[-c-]".
  const uint32_t drives = ListDrives();
  for (char letter = 'a'; letter <= 'z'; ++letter)
    if (drives & (1u << (letter - 'a'))) rows.push_back(std::string("[-") + letter + "-]");
  return rows;
#else
  return {"[-a-]"};
#endif
}

// A directory list: the directories, the drives, the examples.
Rows WithDrives(Rows directories) {
  for (const std::string& drive : DriveRows()) directories.push_back(drive);
  directories.push_back("[examples]");
  return directories;
}

// The rows the list shows when scrolled to its end.
Rows LastRows(const Rows& rows) {
  // Needs at least eight rows; with fewer the first iterator would lie before the beginning.
  return Rows(rows.end() - 8, rows.end());
}

// The row of the drive whose current directory is the process's, after [..].
int CurrentDriveRow() {
  // Row 1 is [..], so drive a would be row 2, and each drive present before the current one moves
  // it down by one. With drives a and c and c current, the result is 3. This holds only in a
  // directory without subdirectories, since those come before the drives.
  const uint8_t current = GetCurrentDrive();
  int row = 2;
  for (uint8_t drive = 0; drive < current; ++drive)
    if (ListDrives() & (1u << drive)) ++row;
  return row;
}

// Pads to two digits but does not cut longer numbers: 7 gives "07" and 100 gives "100". The
// result, with its terminating zero, must fit in 32 bytes.
std::string Numbered(const char* stem, int i, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d%s", stem, i, extension);
  return name;
}

// [..] and the directories d01 ... dN in name order ("d10" before "d100").
Rows NumberedDirectoryRows(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(Numbered("d", i, ""));
  // Sorted as text, as the selector does it; in counting order "d100" would come last instead of
  // between "d10" and "d11".
  std::sort(names.begin(), names.end());
  Rows rows = {"[..]"};
  for (const std::string& name : names) rows.push_back("[" + name + "]");
  return rows;
}

class FileSelectorTest : public testing::Test {
 protected:
  TempDir dir_;
  Session s_;
};

struct PixelCase {
  int x, y;
  uint8_t colour;
  const char* what;
};

TEST_F(FileSelectorTest, TheDialogIsDrawnWhereItsLayoutPutsIt) {
  ChooseFileItem(s_, FileItem::Open);
  // The black points count as much as the white ones: (130, 100) lies just outside the frame's
  // corner at (131, 101), and (272, 200) two pixels left of the arrow's shaft, so a shifted frame
  // or a shaft drawn too wide fails.
  const PixelCase cases[] = {
      {131, 101, kWhite, "frame"},
      {507, 299, kWhite, "frame"},
      {130, 100, kBlack, "margin"},
      {140, 120, kWhite, "name field"},
      {422, 140, kWhite, "name field"},
      {140, 160, kWhite, "file list"},
      {260, 290, kWhite, "file list"},
      {266, 160, kWhite, "file up arrow box"},
      {282, 290, kWhite, "file down arrow"},
      {274, 200, kWhite, "file up arrow shaft"},
      {274, 168, kWhite, "file up arrow tip"},
      {272, 200, kBlack, "beside the shaft"},
      {274, 282, kWhite, "file down arrow tip"},
      {414, 168, kWhite, "dir up arrow tip"},
      {414, 250, kWhite, "dir down arrow shaft"},
      {288, 160, kWhite, "directory list"},
      {400, 290, kWhite, "directory list"},
      {428, 160, kWhite, "accept button"},
      {500, 268, kWhite, "Cancel button"},
  };
  for (const PixelCase& c : cases)
    EXPECT_EQ(s_.Pixel(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
  EXPECT_TRUE(ShowsText(140, 110, "Name:"));
  EXPECT_TRUE(ShowsText(140, 150, "Files:"));
  EXPECT_TRUE(ShowsText(288, 150, "Dirs:"));
  EXPECT_TRUE(ShowsText(448, 167, "Open"));
  EXPECT_TRUE(ShowsText(441, 255, "Cancel"));
  EXPECT_EQ(NameFieldShown(), "*.480");
  CancelSelector(s_);
  EXPECT_FALSE(SelectorOpen());
}

TEST_F(FileSelectorTest, MasksSelectFilesIgnoringCaseAndANameWithoutDotKeepsTheMask) {
  // The names mix cases in stem and extension to test both matching and sorting. ".hidden.480"
  // fits "*.480" and "*.*" but appears in neither list: names that begin with a dot are left out.
  for (const char* name : {"a.480", "B.480", "c.SYX", "d.txt", "UPPER.480", ".hidden.480"})
    WriteFileBytes(name, {});
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(FileRowsShown(), Padded({"a.480", "B.480", "UPPER.480"}));
  TypeName(s_, "*.syx");
  EXPECT_EQ(FileRowsShown(), Padded({"c.SYX"}));
  TypeName(s_, "nodot");
  EXPECT_EQ(FileRowsShown(), Padded({"c.SYX"}));
  EXPECT_EQ(NameFieldShown(), "nodot");
  // A full name becomes a mask by its extension: "SONG.TXT" gives "*.TXT", which lists d.txt
  // although no file is called SONG.TXT.
  TypeName(s_, "SONG.TXT");
  EXPECT_EQ(FileRowsShown(), Padded({"d.txt"}));
  TypeName(s_, "*.*");
  EXPECT_EQ(FileRowsShown(), Padded({"a.480", "B.480", "c.SYX", "d.txt", "UPPER.480"}));
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, AFirstNameWithoutDotListsEveryFile) {
  WriteFileBytes("x.480", {});
  WriteFileBytes("y.syx", {});
  // Save starts with the bank's path as its name. This one has no dot, and there is no earlier
  // mask to keep, so nothing narrows the list.
  s_.Run([] { BankAt(1).filePath.Assign("MYBANK"); });
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(FileRowsShown(), Padded({"x.480", "y.syx"}));
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, PickingAFileFillsTheFieldAndOnlyAcceptReturnsIt) {
  WriteFileBytes("first.480", {});
  // One record of 48 bytes, while first.480 is empty, so a count of 1 at the end also shows which
  // of the two was loaded.
  WriteFileBytes("second.480", Bytes(48, 0x41));
  ChooseFileItem(s_, FileItem::Open);
  PickFileRow(s_, 2);
  EXPECT_EQ(NameFieldShown(), "second.480");
  EXPECT_TRUE(SelectorOpen());
  PickFileRow(s_, 5);  // an empty row has no zone
  EXPECT_EQ(NameFieldShown(), "second.480");
  AcceptSelector(s_);
  EXPECT_FALSE(SelectorOpen());
  EXPECT_EQ(BankAt(1).fileName.View(), "second.480");
  EXPECT_EQ(BankAt(1).count, 1);
}

TEST_F(FileSelectorTest, CancelReturnsNoNameWhateverWasTyped) {
  ChooseFileItem(s_, FileItem::Open);
  TypeName(s_, "typed.480");
  CancelSelector(s_);
  EXPECT_FALSE(SelectorOpen());
  // No such file exists, so a name that got through in spite of Cancel would have brought up this
  // message.
  EXPECT_FALSE(ShowsMessage("Cannot open typed.480 !"));
  EXPECT_EQ(BankAt(1).fileName.View(), "");
}

TEST_F(FileSelectorTest, TwentyFilesScrollUntilTheLastIsInTheLastRow) {
  for (int i = 1; i <= 20; ++i) WriteFileBytes(Numbered("f", i, ".480"), {});
  ChooseFileItem(s_, FileItem::Open);
  Rows first;
  for (int i = 1; i <= 8; ++i) first.push_back(Numbered("f", i, ".480"));
  EXPECT_EQ(FileRowsShown(), first);
  ClickFilesUp(s_);  // already at the top
  EXPECT_EQ(FileRowsShown(), first);
  ClickFilesDown(s_);
  EXPECT_EQ(FileRowsShown()[0], "f02.480");
  EXPECT_EQ(FileRowsShown()[7], "f09.480");
  // With twenty files and eight rows the first row can go as far as file 13, twelve steps from the
  // top. One step was made above; these are the other eleven.
  for (int i = 0; i < 11; ++i) ClickFilesDown(s_);
  Rows last;
  for (int i = 13; i <= 20; ++i) last.push_back(Numbered("f", i, ".480"));
  EXPECT_EQ(FileRowsShown(), last);
  ClickFilesDown(s_);  // file 20 is in the last row: no further
  EXPECT_EQ(FileRowsShown(), last);
  PickFileRow(s_, 8);
  EXPECT_EQ(NameFieldShown(), "f20.480");
  for (int i = 0; i < 12; ++i) ClickFilesUp(s_);
  EXPECT_EQ(FileRowsShown(), first);
  CancelSelector(s_);
}

// A name past what the field shows is typed whole (the field shows its
// end): a path of 100 characters is saved where it says and found again.
TEST_F(FileSelectorTest, ALongPathIsTypedWholeAndFoundAgain) {
  const std::string folder(60, 'L');
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/" + std::string(30, 'N') + ".480";  // 95 characters
  ShowBanks(s_, {{"Long"}});
  RunWithName(s_, FileItem::Save, path);
  EXPECT_EQ(ReadFileBytes(path).size(), 48u);
  ChooseFileItem(s_, FileItem::Open);
  TypeName(s_, path);
  // The field shows 32 characters: here the last 28 of the N's and ".480", with nothing of the
  // folder to be seen.
  EXPECT_EQ(NameFieldShown(), path.substr(path.size() - 32)) << "the end of it shown";
  AcceptSelector(s_);
  s_.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Long");
}

// A name typed without an extension, naming no file, gets the list's:
// ".480" on Save, ".SYX" on Export; a file of that very name is taken as is.
TEST_F(FileSelectorTest, ANameWithoutAnExtensionGetsTheListsOne) {
  ShowBanks(s_, {{"One"}});
  // Gives Save a starting name whose mask is "*.480"; the extension added to the typed name is
  // taken from that mask.
  s_.Run([] { SetBankFileName(1, "*.480"); });
  RunWithName(s_, FileItem::Save, "LLLLLLLLLLLL");
  EXPECT_EQ(ReadFileBytes("LLLLLLLLLLLL.480").size(), 48u);
  ChooseFileItem(s_, FileItem::Open);
  // A row has 13 characters, so the twelve L's fill all but the last and the mark for the cut
  // takes that one.
  EXPECT_EQ(FileRowsShown()[0], "LLLLLLLLLLLL~") << "in the *.480 list (its row cut)";
  CancelSelector(s_);
  RunWithName(s_, FileItem::Export, "voice");
  EXPECT_EQ(ReadFileBytes("voice.SYX").size(), 72u);
  // This file exists under its bare name, so Open must take it as typed and not look for
  // "plain.480".
  WriteFileBytes("plain", Bytes(48, 0x41));
  RunWithName(s_, FileItem::Open, "plain");
  s_.Park();
  EXPECT_EQ(BankAt(1).fileName.View(), "plain");
}

// The list keys walk the file list, the bar on the file and its name in
// the field; Return takes it.
TEST_F(FileSelectorTest, TheListKeysWalkTheFilesAndReturnTakesOne) {
  for (int i = 1; i <= 20; ++i) WriteFileBytes(Numbered("f", i, ".480"), Bytes(48, 0x41));
  ChooseFileItem(s_, FileItem::Open);
  // The steps run in sequence, each from where the one before ended. Paging moves the bar by eight
  // files, but the list follows only as far as needed: from file 1, Page Down picks file 9 and
  // puts file 2 on top, which leaves 9 in the last row. In the same way Up from file 20 picks 19
  // and leaves 13 on top.
  const struct {
    uint8_t scan;
    int selected, top;  // the file picked, the file in the first row
  } steps[] = {
      {kScanDown, 1, 1}, {kScanDown, 2, 1},     {kScanEnd, 20, 13},  {kScanUp, 19, 13},
      {kScanHome, 1, 1}, {kScanPageDown, 9, 2}, {kScanPageUp, 1, 1}, {kScanPageDown, 9, 2},
  };
  for (const auto& step : steps) {
    s_.ExtendedKey(step.scan);
    s_.WaitIdle();
    const std::string picked = Numbered("f", step.selected, ".480");
    EXPECT_EQ(NameFieldShown(), picked);
    // A row the bar is not on tells where the list stands.
    const int row = step.selected == step.top ? 7 : 0;
    // With file 20 picked and 13 on top, the first row is read and must show f13. With file 1 both
    // picked and on top, the last row is read and must show f08.
    EXPECT_EQ(FileRowsShown()[row], Numbered("f", step.top + row, ".480")) << picked;
  }
  s_.Enter();
  s_.Park();
  EXPECT_FALSE(SelectorOpen());
  EXPECT_EQ(BankAt(1).fileName.View(), "f09.480");
}

// The wheel scrolls the list under the pointer as its arrows do; elsewhere
// in the selector it does nothing.
TEST_F(FileSelectorTest, TheWheelScrollsTheListUnderThePointer) {
  for (int i = 1; i <= 20; ++i) WriteFileBytes(Numbered("f", i, ".480"), {});
  // Both lists get more than eight entries; one that fits its rows could not scroll, and the check
  // that it stays still would prove nothing.
  for (int i = 1; i <= 12; ++i) std::filesystem::create_directory(Numbered("d", i, ""));
  ChooseFileItem(s_, FileItem::Open);
  ASSERT_EQ(FileRowsShown()[0], "f01.480");
  const std::string firstDir = DirRowsShown()[0];
  s_.Wheel(200, 200, -1);  // towards the user: down the list
  EXPECT_EQ(FileRowsShown()[0], "f02.480");
  EXPECT_EQ(DirRowsShown()[0], firstDir) << "the other list stays";
  // One step down and one up cancel out, so the list must be back at f02; a turn ignored in either
  // direction would show.
  s_.Wheel(200, 200, -1);
  s_.Wheel(200, 200, 1);
  EXPECT_EQ(FileRowsShown()[0], "f02.480");
  // At x 340 the pointer is over the directory list, which spans 288 to 400; x 200 above was over
  // the file list, 140 to 260.
  s_.Wheel(340, 200, -1);
  EXPECT_NE(DirRowsShown()[0], firstDir);
  EXPECT_EQ(FileRowsShown()[0], "f02.480");
  s_.Wheel(200, 130, -1);  // the name field
  s_.Wheel(464, 210, -1);  // between the buttons
  EXPECT_EQ(FileRowsShown()[0], "f02.480");
  EXPECT_TRUE(SelectorOpen());
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, HoldingTheButtonOnAnArrowScrollsOneRow) {
  for (int i = 1; i <= 12; ++i) WriteFileBytes(Numbered("f", i, ".480"), {});
  ChooseFileItem(s_, FileItem::Open);
  s_.MoveTo(274, 260);
  s_.Press(274, 260);
  s_.WaitIdle();
  // Checked while the button is still down: the press itself scrolls, and by one row only. The
  // same check after the release shows that letting go adds no second step.
  EXPECT_EQ(FileRowsShown()[0], "f02.480");
  s_.Release(274, 260);
  s_.WaitIdle();
  EXPECT_EQ(FileRowsShown()[0], "f02.480");
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, DirectoriesComeFirstThenTheDriveThenTheExamples) {
  fs::create_directory("sub");
  fs::create_directory("Alpha");
  fs::create_directory(".hidden");
  WriteFileBytes("file.480", {});
  ChooseFileItem(s_, FileItem::Open);
  const Rows directories = WithDrives({"[..]", "[Alpha]", "[sub]"});
  EXPECT_EQ(DirRowsShown(), Padded(directories));
  // Seven zones do not depend on what is listed. Each filled row adds one: with a single drive
  // that is five directory rows and one file row, 13 in all.
  EXPECT_EQ(ZoneCount(), 7 + static_cast<int>(directories.size()) + 1)
      << "zones only on filled rows";
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, WalkingIntoADirectoryAndBack) {
  fs::create_directory("sub");
  WriteFileBytes("sub/inner.480", {});
  WriteFileBytes("outer.480", {});
  ChooseFileItem(s_, FileItem::Open);
  PickDirRow(s_, 2);  // [sub]
  EXPECT_EQ(FileRowsShown(), Padded({"inner.480"}));
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]"})));
  PickDirRow(s_, 1);  // [..]
  EXPECT_EQ(FileRowsShown(), Padded({"outer.480"}));
  // Enters the directory again so that Cancel has a move to undo; the next Open must list
  // outer.480.
  PickDirRow(s_, 2);  // [sub] again
  CancelSelector(s_);
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path())) << "the process's directory is its own";

  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(FileRowsShown(), Padded({"outer.480"})) << "after Cancel, where the last one started";
  PickDirRow(s_, 2);
  PickFileRow(s_, 1);
  AcceptSelector(s_);
  // The bank gets the full path, since the process's directory stays where it was and "inner.480"
  // alone would not be found from there.
  EXPECT_EQ(BankAt(1).filePath.View(), dir_.path() + "/sub/inner.480");
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(FileRowsShown(), Padded({"inner.480"})) << "after Accept, where the name was taken";
  CancelSelector(s_);
}

// An entry is a directory or a drive by what it is, not by how its name reads.
TEST_F(FileSelectorTest, DirectoriesNamedLikeDrivesAreDirectories) {
  // "-a-" shows exactly as the entry of drive a does, and "-sub" shares only the leading dash;
  // neither may be treated as a drive.
  for (const char* name : {"-a-", "-sub"}) {
    fs::create_directory(name);
    WriteFileBytes(std::string(name) + "/in" + name + ".480", {});
  }
  fs::create_directory("elsewhere");
  WriteFileBytes("here.480", {});
  ChooseFileItem(s_, FileItem::Open);
  // "-" sorts before ".", so here [..] is in row 3, below the two dashed names, and not in row 1
  // as elsewhere. The row numbers picked below depend on this.
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[-a-]", "[-sub]", "[..]", "[elsewhere]"})));
  PickDirRow(s_, 2);  // [-sub]
  EXPECT_EQ(FileRowsShown(), Padded({"in-sub.480"}));
  PickDirRow(s_, 1);  // [..]
  PickDirRow(s_, 1);  // the directory [-a-]
  EXPECT_EQ(FileRowsShown(), Padded({"in-a-.480"}));
  PickDirRow(s_, 1);  // [..]
  PickDirRow(s_, 4);  // [elsewhere]
  EXPECT_EQ(FileRowsShown(), Padded({}));
  // Chosen from [elsewhere] because it has no subdirectories, which CurrentDriveRow relies on.
  // Entering a drive leads to that drive's current directory and not to its root.
  PickDirRow(s_, CurrentDriveRow());  // the drive: its current directory, the process's
  EXPECT_EQ(FileRowsShown(), Padded({"here.480"}));
  CancelSelector(s_);
}

// The case: 100 subdirectories, every one of them reached by scrolling.
TEST_F(FileSelectorTest, AHundredDirectoriesAreAllListed) {
  for (int i = 1; i <= 100; ++i) fs::create_directory(Numbered("d", i, ""));
  ChooseFileItem(s_, FileItem::Open);
  for (int i = 0; i < 100; ++i) ClickDirsDown(s_);  // 103 entries: 95 steps, then no more
  // With one drive the last eight rows are d94 to d99, the drive and the examples; d100 stands far
  // above them, right after d10.
  EXPECT_EQ(DirRowsShown(), LastRows(WithDrives(NumberedDirectoryRows(100))));
  EXPECT_FALSE(ShowsMessage("Only 1024 dirs are listed !"));
  CancelSelector(s_);
}

// More files than the list holds: the first ones, and a message once per
// directory, with the selector as it was after it.
TEST_F(FileSelectorTest, AListThatCannotHoldEveryNameSaysSoOnce) {
  // Starting from 10001 keeps every number at five digits, so name order is counting order and the
  // file left out is the last one made, f14097.
  for (int i = 1; i <= kFileListCapacity + 1; ++i)
    WriteFileBytes("f" + std::to_string(10000 + i) + ".syx", {});
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, true);
  ASSERT_TRUE(ShowsMessage("Only 4096 files are listed !"));
  PressOk(s_);
  ASSERT_TRUE(SelectorOpen());
  EXPECT_EQ(FileRowsShown()[0], "f10001.syx");
  EXPECT_EQ(NameFieldShown(), "*.*");
  // Another mask lists anew, but the directory is the same and has already had its message.
  TypeName(s_, "*.syx");  // the same directory listed again
  EXPECT_FALSE(ShowsMessage("Only 4096 files are listed !"));
  EXPECT_EQ(FileRowsShown()[0], "f10001.syx");
  CancelSelector(s_);
  EXPECT_FALSE(SelectorOpen());
}

TEST_F(FileSelectorTest, ADirectoryThatCannotBeEnteredSaysSo) {
  fs::create_directory("closed");
  fs::permissions("closed", fs::perms::none);
  WriteFileBytes("here.480", {});
  // Permission bits do not stop the superuser, so without this the closed directory could be
  // entered when the tests run as root. It comes after the files are set up and ends with the test
  // body, before the fixture removes its directory.
  ActAsOrdinaryUser user;
  ChooseFileItem(s_, FileItem::Open);
  ASSERT_EQ(DirRowsShown()[1], "[closed]");
  PickDirRow(s_, 2);
  EXPECT_TRUE(ShowsMessage("Cannot enter closed !"));
  PressOk(s_);
  ASSERT_TRUE(SelectorOpen());
  // A refused move changes nothing: both lists still show the directory the selector was in.
  EXPECT_EQ(FileRowsShown(), Padded({"here.480"}));
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]", "[closed]"})));
  CancelSelector(s_);
}

// The directory listed has gone: its nearest parent that is still there.
TEST_F(FileSelectorTest, AVanishedDirectoryGivesWayToItsNearestParent) {
  fs::create_directories("a/b");
  WriteFileBytes("top.480", {});
  ChooseFileItem(s_, FileItem::Open);
  PickDirRow(s_, 2);  // [a]
  PickDirRow(s_, 2);  // [b]
  ASSERT_EQ(DirRowsShown(), Padded(WithDrives({"[..]"})));
  // The relative name works because the process never left the temporary directory, although the
  // selector is in a/b. Both levels go at once, so the selector has to climb past "a" as well.
  fs::remove_all("a");
  // Typing a mask makes the selector list again, and only then does it find its directory gone.
  TypeName(s_, "*.480");
  EXPECT_EQ(FileRowsShown(), Padded({"top.480"}));
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]"})));
  CancelSelector(s_);
}

// Before the first listing the process's directory has gone: the one the
// shell started the program in stands for it, and its parent is listed.
TEST(FileSelectorStart, AWorkingDirectoryThatHasGoneGivesWayToItsParent) {
  TempDir dir;
  WriteFileBytes("top.480", {});
  fs::create_directory("gone");
  const std::string gone = dir.path() + "/gone";
  // Once the directory is removed the system can no longer name it, so PWD is what still tells
  // where the program was started.
  ScopedEnv pwd("PWD", gone.c_str());
  fs::current_path(gone);
  fs::remove(gone);
  // Drops the directory remembered from earlier tests; otherwise the listing would start there and
  // never look at the process's own.
  ResetFileSelector();
  FillSelectorLists("*.480");
  ASSERT_EQ(FileListCount(), 1);
  EXPECT_EQ(FileListEntry(1).text.View(), "top.480");
  EXPECT_EQ(SelectorDirectory().bytes, dir.path());
  // Puts the process back into a directory that exists before the environment and the temporary
  // directory are taken down.
  fs::current_path(dir.path());
}

TEST_F(FileSelectorTest, TheExampleEntryGoesToTheExampleBanksWhereverTheSelectorIs) {
  fs::create_directory("sub");
  ChooseFileItem(s_, FileItem::Open);
  PickDirRow(s_, 2);  // [sub]
  // [sub] has no subdirectories, so with one drive the rows are [..], the drive and, in row 3, the
  // examples.
  PickDirRow(s_,
             2 + static_cast<int>(DriveRows().size()));  // [examples], after [..] and the drives
  EXPECT_EQ(SelectorDirectory().bytes, kExampleDir);
  // These names, and the sixteen voices of keys.480 checked below, come from the source tree's
  // data/banks; adding or renaming a bank there changes what is expected here.
  EXPECT_EQ(FileRowsShown(), Padded({"basslead.480", "ensemble.480", "keys.480", "organs.480"}));
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]"})));
  PickFileRow(s_, 3);
  AcceptSelector(s_);
  EXPECT_EQ(BankAt(1).count, 16);
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Grand Piano");
  EXPECT_EQ(RowsShown(1)[0], "Grand Piano");
}

TEST_F(FileSelectorTest, EverySelectorEndsItsDirectoryListWithTheExamples) {
  for (const FileItem item : {FileItem::Open, FileItem::Save, FileItem::Import, FileItem::Export}) {
    ChooseFileItem(s_, item);
    // Import first asks where to read from, and the selector opens only after File is chosen.
    if (item == FileItem::Import) ChooseImportFrom(s_, true);
    EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]"})));
    CancelSelector(s_);
    EXPECT_FALSE(SelectorOpen());
  }
}

TEST_F(FileSelectorTest, ADirectoryNamedExamplesIsADirectoryLikeAnyOther) {
  fs::create_directory("examples");
  WriteFileBytes("examples/mine.480", {});
  ChooseFileItem(s_, FileItem::Open);
  // Two rows read "[examples]" here: the real directory in row 2 and the fixed entry at the end.
  // Picking row 2 must lead into the temporary directory and not to the example banks.
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]", "[examples]"})));
  PickDirRow(s_, 2);
  EXPECT_EQ(SelectorDirectory().bytes, dir_.path() + "/examples");
  EXPECT_EQ(FileRowsShown(), Padded({"mine.480"}));
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, TheDirectoryListScrollsToTheExampleEntry) {
  for (int i = 1; i <= 10; ++i) fs::create_directory(Numbered("d", i, ""));
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(DirRowsShown()[0], "[..]");
  for (int i = 0; i < 6; ++i) ClickDirsDown(s_);  // 13 entries: 5 steps, then no more
  EXPECT_EQ(DirRowsShown(), LastRows(WithDrives(NumberedDirectoryRows(10))));
  // Scrolled to the end, the last row holds the last entry, which is the examples whatever drives
  // there are.
  PickDirRow(s_, 8);
  EXPECT_EQ(SelectorDirectory().bytes, kExampleDir);
  EXPECT_EQ(DirRowsShown()[0], "[..]") << "a new listing starts at the top";
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, ALongNameIsShownAsFarAsItFitsAndPickedWhole) {
  const std::string name = "a very long bank file name.480";
  WriteFileBytes(name, {});
  fs::create_directory("a directory with a long name");
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(FileRowsShown()[0], "a very long ~");
  // The opening bracket takes one of the row's 13 characters, which leaves 12 for the name: eleven
  // letters and the mark. The closing bracket no longer fits and is dropped.
  EXPECT_EQ(DirRowsShown()[1], "[a directory~");
  EXPECT_EQ(s_.Pixel(259, 170), kBlack) << "nothing drawn over the list's outline";
  PickFileRow(s_, 1);
  EXPECT_EQ(NameFieldShown(), name);
  AcceptSelector(s_);
  EXPECT_EQ(BankAt(1).filePath.View(), dir_.path() + "/" + name);
}

// Names with characters outside code page 437 show "?" there, so two of them
// can read alike; the entry picked is the one opened or entered.
TEST_F(FileSelectorTest, APickedEntryIsTakenByItsNameOnDisk) {
  // The euro and trade mark signs in UTF-8. They differ in the second byte, 82 against 84, so the
  // euro sign sorts first and the trade mark entries are the lower of each pair.
  const std::string euro = "\xE2\x82\xAC", trade = "\xE2\x84\xA2";
  WriteFileBytes(euro + ".480", Bytes(48, 0x41));
  // Two records against one in the other file, so the number of voices loaded tells which was
  // opened. In the same way only the trade mark directory gets a file.
  WriteFileBytes(trade + ".480", Bytes(96, 0x42));
  fs::create_directory(SystemName(euro));
  fs::create_directory(SystemName(trade));
  WriteFileBytes(trade + "/inner.480", {});
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(FileRowsShown(), Padded({"?.480", "?.480"}));
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]", "[?]", "[?]"})));
  PickDirRow(s_, 3);
  EXPECT_EQ(FileRowsShown(), Padded({"inner.480"}));
  PickDirRow(s_, 1);  // [..]
  PickFileRow(s_, 2);
  EXPECT_EQ(NameFieldShown(), "?.480");
  AcceptSelector(s_);
  EXPECT_FALSE(ShowsMessage("Cannot open ?.480 !"));
  EXPECT_EQ(BankAt(1).count, 2) << "the second file, of two records";
}

TEST_F(FileSelectorTest, ReadOnlyFilesAreListedAndExist) {
  WriteFileBytes("locked.480", {});
  WriteFileBytes("free.480", {});
  fs::permissions("locked.480",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions("free.480", fs::perms::all);
  // As the superuser a read-only file could be written anyway, and the test would not show that
  // read access is enough.
  ActAsOrdinaryUser user;
  ListFiles("*.480");
  ASSERT_EQ(FileListCount(), 2);
  EXPECT_EQ(FileListEntry(2).text.View(), "locked.480");
  EXPECT_TRUE(FileExists("locked.480")) << "reading needs read access only";
  EXPECT_TRUE(FileExists("free.480"));
  EXPECT_FALSE(FileExists(""));
  // A mask is not a name: the answer is no even though two files match it.
  EXPECT_FALSE(FileExists("*.480"));
}

TEST(FileSelectorLists, NothingIsStoredBeyondTheCapacities) {
  TempDir dir;
  // Ten more than fit, v10001 to v14106. Their numbers have equal length, so the 4096 kept end
  // with v14096.
  for (int i = 1; i <= kFileListCapacity + 10; ++i)
    WriteFileBytes("v" + std::to_string(10000 + i) + ".syx", {});
  for (int i = 1; i <= kDirListCapacity + 10; ++i)
    fs::create_directory("d" + std::to_string(10000 + i));
  ResetFileSelector();
  const int total = FillSelectorLists("*.*");
  EXPECT_EQ(FileListCount(), 4096);
  EXPECT_EQ(FileListEntry(4096).text.View(), "v14096.syx") << "the first 4096 in name order";
  EXPECT_TRUE(FileListCut());
  // The count leaves out the drives and the examples, which follow in the same list. With one
  // drive, entry 1026 is that drive and 1027 the examples, and 1027 is also the total that
  // FillSelectorLists returns.
  EXPECT_EQ(DirListCount(), 1024 + 1) << "1024 subdirectories and [..]";
  EXPECT_TRUE(DirListCut());
  const Rows drives = DriveRows();
  const int examples = 1026 + static_cast<int>(drives.size());
  EXPECT_EQ(total, examples);
  EXPECT_EQ(DirListEntry(1).text.View(), "..");
  EXPECT_EQ(DirListEntry(1025).text.View(), "d11024");
  for (int i = 0; i < static_cast<int>(drives.size()); ++i) {
    // An entry's text has no brackets, "-a-" for a drive; they are added when a row is drawn, so
    // the comparison puts them back.
    EXPECT_EQ("[" + std::string(DirListEntry(1026 + i).text.View()) + "]", drives[i]);
    EXPECT_EQ(DirListEntry(1026 + i).kind, EntryKind::Drive);
  }
  EXPECT_EQ(DirListEntry(examples).text.View(), "examples");
  EXPECT_EQ(DirListEntry(examples).kind, EntryKind::Examples);

  // Leaves exactly 4096 files and 1024 subdirectories. A full list must not count as a cut one,
  // and the flags must be renewed by each filling, since there is no reset in between.
  for (int i = 1; i <= 10; ++i) fs::remove("v" + std::to_string(10000 + i) + ".syx");
  for (int i = 1; i <= 10; ++i) fs::remove("d" + std::to_string(10000 + i));
  FillSelectorLists("*.*");
  EXPECT_EQ(FileListCount(), 4096);
  EXPECT_FALSE(FileListCut()) << "exactly as many as it holds";
  EXPECT_EQ(DirListCount(), 1025);
  EXPECT_FALSE(DirListCut());
}

struct ShortenCase {
  const char* text;
  // The width is in characters. differsAt counts from 0 and is the place where the name departs
  // from one that begins alike, or 0 when there is none.
  int width, differsAt;
  const char* shown;
};

// Names that begin alike show from where they differ.
TEST(FileSelectorRows, ALongNameShowsItsStartAndWhereItDiffers) {
  // A cut name shows its start and "~" while the difference lies within that start, as at 11 with
  // a width of 13. Otherwise it shows four characters, "~" and what fits from the difference on:
  // "Strings and pads.480" differs at 12, giving "Stri~" and the eight characters "pads.480".
  // Where too little follows, the tail begins earlier to fill the row: "Strings and pads" at 16,
  // its own length, shows its last eight, "and pads".
  const ShortenCase cases[] = {
      {"short.480", 13, 0, "short.480"},
      {"thirteen13480", 13, 12, "thirteen13480"},
      {"a very long bank file name.480", 13, 0, "a very long ~"},
      {"a very long bank file name.480", 13, 11, "a very long ~"},
      {"Strings and pads.480", 13, 12, "Stri~pads.480"},
      {"Strings and brass.480", 13, 12, "Stri~brass.48"},
      {"Strings and pads version one.480", 13, 16, "Stri~ version"},
      {"Strings and pads", 13, 16, "Stri~and pads"},  // all of it shared with a longer one
      {"a directory with a long name", 12, 0, "a directory~"},
      {"a directory with a long name", 12, 14, "a di~th a lo"},
  };
  for (const ShortenCase& c : cases)
    EXPECT_EQ(ShortenForRow(c.text, c.width, c.differsAt), c.shown) << c.text;
}

TEST_F(FileSelectorTest, TwoLongNamesThatBeginAlikeLookDifferent) {
  WriteFileBytes("Strings and pads.480", {});
  WriteFileBytes("Strings and brass.480", {});
  WriteFileBytes("Strings for all.480", {});
  fs::create_directory("Project one, take 1");
  fs::create_directory("Project one, take 2");
  ChooseFileItem(s_, FileItem::Open);
  // The first two names differ at 12, beyond what a plain start shows, so they get the split form.
  // "Strings for all" departs from both at 8, which its start still shows. The directories differ
  // only in their final digit, so the seven characters after "~" are the end of the name.
  EXPECT_EQ(FileRowsShown(), Padded({"Stri~brass.48", "Stri~pads.480", "Strings for ~"}));
  EXPECT_EQ(DirRowsShown(), Padded(WithDrives({"[..]", "[Proj~ take 1", "[Proj~ take 2"})));
  PickFileRow(s_, 2);
  EXPECT_EQ(NameFieldShown(), "Strings and pads.480");
  CancelSelector(s_);
}

struct MaskRuleCase {
  const char* name;
  const char* previous;
  const char* mask;
};

TEST(FileSelectorMask, TheLastDotOfTheNameDecides) {
  // Three rules meet here: the text after the last dot counts, so "my.bank.480" gives "*.480"; it
  // is cut to three characters, so "midi" becomes "mid"; and a name without a dot keeps the
  // previous mask. A dot at the very end counts as an extension of no letters, which gives "*.".
  const MaskRuleCase cases[] = {
      {"*.480", "", "*.480"},  {"SONG.SYX", "*.480", "*.SYX"},
      {"*.*", "*.480", "*.*"}, {"nodot", "*.SYX", "*.SYX"},
      {"nodot", "", ""},       {"a.b.midi", "", "*.mid"},
      {"end.", "*.480", "*."}, {"my.bank.480", "", "*.480"},
  };
  for (const MaskRuleCase& c : cases) EXPECT_EQ(MaskForName(c.name, c.previous), c.mask) << c.name;
}

}  // namespace

namespace {

TEST(FileSelectorCase, ATypedNameOpensInAnyCaseOfItsLettersAndANameThatMatchesNothingSaysSo) {
  const struct {
    const char* typed;    // code page 437
    const char* message;  // nullptr: the bank opens
  } cases[] = {
      {"\x9A"
       "ber.480",
       nullptr},  // Über, as on disk
      {"\x81"
       "ber.480",
       nullptr},  // über
      {"\x81"
       "BER.480",
       nullptr},                               // üBER
      {"uber.480", "Cannot open uber.480 !"},  // another letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A directory and a session for each case, so bank 1 starts empty and a count of 0 can only
    // mean that this name opened nothing.
    TempDir dir;
    Session s;
    // The name on disk is UTF-8 while the typed one is in code page 437, so it has to be converted
    // as well as matched without regard to case. The literal is split because "b" and "e" are hex
    // digits and would be read as part of the escape.
    WriteFileBytes(
        "\xC3\x9C"
        "ber.480",
        Bytes(48, 0x41));
    RunWithName(s, FileItem::Open, c.typed);
    EXPECT_FALSE(SelectorOpen());
    if (c.message) {
      EXPECT_TRUE(ShowsMessage(c.message));
      EXPECT_EQ(BankAt(1).count, 0);
      PressOk(s);
    } else {
      EXPECT_EQ(BankAt(1).count, 1);
      // The bank keeps the name as it is on disk, with the capital letter, however it was typed.
      EXPECT_TRUE(
          BankAt(1).filePath.View().ends_with("/\xC3\x9C"
                                              "ber.480"));
    }
  }
}

}  // namespace
