#include "files/file_selector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/voice_bank.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"
#include "platform/surface.h"
#include "ui/zones.h"

namespace fs = std::filesystem;

namespace {

// The tests run from the build directory, so the examples are the source tree's.
const std::string kExampleDir = fs::canonical(TAVREL_SOURCE_DIR "/data/banks").string();

using Rows = std::vector<std::string>;

Rows Padded(Rows rows) {
  rows.resize(8);
  return rows;
}

std::string Numbered(const char* stem, int i, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d%s", stem, i, extension);
  return name;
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
  for (const char* name : {"a.480", "B.480", "c.SYX", "d.txt", "UPPER.480", ".hidden.480"})
    WriteFileBytes(name, {});
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(FileRowsShown(), Padded({"a.480", "B.480", "UPPER.480"}));
  TypeName(s_, "*.syx");
  EXPECT_EQ(FileRowsShown(), Padded({"c.SYX"}));
  TypeName(s_, "nodot");
  EXPECT_EQ(FileRowsShown(), Padded({"c.SYX"}));
  EXPECT_EQ(NameFieldShown(), "nodot");
  TypeName(s_, "SONG.TXT");
  EXPECT_EQ(FileRowsShown(), Padded({"d.txt"}));
  TypeName(s_, "*.*");
  EXPECT_EQ(FileRowsShown(), Padded({"a.480", "B.480", "c.SYX", "d.txt", "UPPER.480"}));
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, AFirstNameWithoutDotListsEveryFile) {
  WriteFileBytes("x.480", {});
  WriteFileBytes("y.syx", {});
  s_.Run([] { BankAt(1).filePath.Assign("MYBANK"); });
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(FileRowsShown(), Padded({"x.480", "y.syx"}));
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, PickingAFileFillsTheFieldAndOnlyAcceptReturnsIt) {
  WriteFileBytes("first.480", {});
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

TEST_F(FileSelectorTest, HoldingTheButtonOnAnArrowScrollsOneRow) {
  for (int i = 1; i <= 12; ++i) WriteFileBytes(Numbered("f", i, ".480"), {});
  ChooseFileItem(s_, FileItem::Open);
  s_.MoveTo(274, 260);
  s_.Press(274, 260);
  s_.WaitIdle();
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
  EXPECT_EQ(DirRowsShown(), Padded({"[..]", "[Alpha]", "[sub]", "[-a-]", "[examples]"}));
  EXPECT_EQ(ZoneCount(), 7 + 5 + 1) << "zones only on filled rows";
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, WalkingIntoADirectoryAndBack) {
  fs::create_directory("sub");
  WriteFileBytes("sub/inner.480", {});
  WriteFileBytes("outer.480", {});
  ChooseFileItem(s_, FileItem::Open);
  PickDirRow(s_, 2);  // [sub]
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()) / "sub");
  EXPECT_EQ(FileRowsShown(), Padded({"inner.480"}));
  EXPECT_EQ(DirRowsShown(), Padded({"[..]", "[-a-]", "[examples]"}));
  PickDirRow(s_, 1);  // [..]
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));
  EXPECT_EQ(FileRowsShown(), Padded({"outer.480"}));
  PickDirRow(s_, 2);  // [sub] again; the directory stays current after Cancel
  CancelSelector(s_);
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()) / "sub");
}

TEST_F(FileSelectorTest, TheExampleEntryGoesToTheExampleBanksWhereverTheSelectorIs) {
  fs::create_directory("sub");
  ChooseFileItem(s_, FileItem::Open);
  PickDirRow(s_, 2);  // [sub]
  PickDirRow(s_, 3);  // [examples], after [..] and [-a-]
  EXPECT_EQ(fs::current_path(), fs::path(kExampleDir));
  EXPECT_EQ(FileRowsShown(), Padded({"basslead.480", "ensemble.480", "keys.480", "organs.480"}));
  EXPECT_EQ(DirRowsShown(), Padded({"[..]", "[-a-]", "[examples]"}));
  PickFileRow(s_, 3);
  AcceptSelector(s_);
  EXPECT_EQ(BankAt(1).count, 16);
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Grand Piano");
  EXPECT_EQ(RowsShown(1)[0], "Grand Piano");
}

TEST_F(FileSelectorTest, EverySelectorEndsItsDirectoryListWithTheExamples) {
  for (const FileItem item : {FileItem::Open, FileItem::Save, FileItem::Import, FileItem::Export}) {
    ChooseFileItem(s_, item);
    if (item == FileItem::Import) ChooseImportFrom(s_, true);
    EXPECT_EQ(DirRowsShown(), Padded({"[..]", "[-a-]", "[examples]"}));
    CancelSelector(s_);
    EXPECT_FALSE(SelectorOpen());
  }
}

TEST_F(FileSelectorTest, ADirectoryNamedExamplesIsADirectoryLikeAnyOther) {
  fs::create_directory("examples");
  WriteFileBytes("examples/mine.480", {});
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(DirRowsShown(), Padded({"[..]", "[examples]", "[-a-]", "[examples]"}));
  PickDirRow(s_, 2);
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()) / "examples");
  EXPECT_EQ(FileRowsShown(), Padded({"mine.480"}));
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, TheDriveEntryListsTheCurrentDirectoryAgain) {
  fs::create_directory("-z-");  // taken for a drive entry, of a drive that does not exist
  WriteFileBytes("here.480", {});
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(DirRowsShown(), Padded({"[-z-]", "[..]", "[-a-]", "[examples]"}));
  PickDirRow(s_, 3);  // [-a-]
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));
  EXPECT_EQ(FileRowsShown(), Padded({"here.480"}));
  PickDirRow(s_, 1);  // [-z-]: no drive Z, nothing changes
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));
  EXPECT_EQ(DirRowsShown(), Padded({"[-z-]", "[..]", "[-a-]", "[examples]"}));
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, TheDirectoryListScrollsToTheExampleEntry) {
  for (int i = 1; i <= 10; ++i) fs::create_directory(Numbered("d", i, ""));
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(DirRowsShown()[0], "[..]");
  for (int i = 0; i < 6; ++i) ClickDirsDown(s_);  // 13 entries: 5 steps, then no more
  EXPECT_EQ(DirRowsShown(),
            (Rows{"[d05]", "[d06]", "[d07]", "[d08]", "[d09]", "[d10]", "[-a-]", "[examples]"}));
  PickDirRow(s_, 8);
  EXPECT_EQ(fs::current_path(), fs::path(kExampleDir));
  EXPECT_EQ(DirRowsShown()[0], "[..]") << "a new listing starts at the top";
  CancelSelector(s_);
}

TEST_F(FileSelectorTest, ALongNameIsShownAsFarAsItFitsAndPickedWhole) {
  const std::string name = "a very long bank file name.480";
  WriteFileBytes(name, {});
  fs::create_directory("a directory with a long name");
  ChooseFileItem(s_, FileItem::Open);
  EXPECT_EQ(FileRowsShown()[0], "a very long b");
  EXPECT_EQ(DirRowsShown()[1], "[a directory");
  EXPECT_EQ(s_.Pixel(259, 170), kBlack) << "nothing drawn over the list's outline";
  PickFileRow(s_, 1);
  EXPECT_EQ(NameFieldShown(), name);
  AcceptSelector(s_);
  EXPECT_EQ(BankAt(1).filePath.View(), name);
}

TEST_F(FileSelectorTest, ReadOnlyFilesAreListedAndExist) {
  WriteFileBytes("locked.480", {});
  WriteFileBytes("free.480", {});
  fs::permissions("locked.480",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions("free.480", fs::perms::all);
  ActAsOrdinaryUser user;
  ListFiles("*.480");
  ASSERT_EQ(FileListCount(), 2);
  EXPECT_EQ(FileListEntry(2).View(), "locked.480");
  EXPECT_TRUE(FileExists("locked.480")) << "reading needs read access only";
  EXPECT_TRUE(FileExists("free.480"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("*.480"));
}

TEST(FileSelectorLists, NothingIsStoredBeyondTheCapacities) {
  TempDir dir;
  for (int i = 1; i <= 300; ++i) WriteFileBytes("v" + std::to_string(1000 + i) + ".syx", {});
  for (int i = 1; i <= 70; ++i) fs::create_directory("d" + std::to_string(1000 + i));
  ResetFileSelector();
  const int total = FillSelectorLists("*.*");
  EXPECT_EQ(FileListCount(), 255);
  EXPECT_EQ(FileListEntry(255).View(), "v1255.syx") << "the first 255 in name order";
  EXPECT_EQ(DirListCount(), 62) << "room is left for the drive and the examples";
  EXPECT_EQ(total, 64);
  EXPECT_EQ(DirListEntry(1).View(), "..");
  EXPECT_EQ(DirListEntry(63).View(), "-a-");
  EXPECT_EQ(DirListEntry(64).View(), "examples");
}

struct MaskRuleCase {
  const char* name;
  const char* previous;
  const char* mask;
};

TEST(FileSelectorMask, TheLastDotOfTheNameDecides) {
  const MaskRuleCase cases[] = {
      {"*.480", "", "*.480"},  {"SONG.SYX", "*.480", "*.SYX"},
      {"*.*", "*.480", "*.*"}, {"nodot", "*.SYX", "*.SYX"},
      {"nodot", "", ""},       {"a.b.midi", "", "*.mid"},
      {"end.", "*.480", "*."}, {"my.bank.480", "", "*.480"},
  };
  for (const MaskRuleCase& c : cases) EXPECT_EQ(MaskForName(c.name, c.previous), c.mask) << c.name;
}

}  // namespace
