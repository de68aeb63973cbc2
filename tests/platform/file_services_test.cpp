/*
 * Exercises the file services through files in a temporary directory, plus mask matching and
 * environment lookup, which need none. Two kinds of name run through the tests. Text in code page
 * 437 is matched ignoring case, with "?" standing for what has no code, so it can fit several
 * entries; a DiskPath carries the bytes on disk and names one entry. Writing goes from
 * CreateByteFile through WriteByteToFile to FinishByteFile, and the old contents stay under the
 * name unless that last call succeeds.
 */
#include "platform/file_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/disk_faults.h"
#include "driver/temp_dir.h"
#include "platform/file_services_fixture.h"

namespace fs = std::filesystem;

namespace {

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

// The extension starts at the last dot: "my.bank.480" fits "*.480", but "bank.480.bak" does not. A
// "?" may also stand for nothing, so "A?.TXT" takes "A.TXT" and "AB.TXT" but not "ABC.TXT". A name
// without a dot counts as having an empty extension, which is why "README" fits "*.*" and "foo"
// fits "*.".
TEST(FileServicesMask, FollowsTheFileSystemsRule) {
  const MaskCase cases[] = {
      {"README", "*.*", true},
      {"bank.480", "*.*", true},
      {"bank.480", "*.480", true},
      {"BANK.480", "*.480", true},
      {"Song.syx", "*.SYX", true},
      {"bank.480", "*.SYX", false},
      {"bank.4800", "*.480", false},
      {"bank.480.bak", "*.480", false},
      {"my.bank.480", "*.480", true},
      {"README", "*.480", false},
      {"a.48", "*.???", true},
      {"a.4800", "*.???", false},
      {"a", "*.?", true},
      {"foo", "*.", true},
      {"a.b", "*.", false},
      {"A.TXT", "A?.TXT", true},
      {"AB.TXT", "a?.txt", true},
      {"ABC.TXT", "A?.TXT", false},
      {"x.syx", "*.s*", true},
      {"x.mid", "*.s*", false},
      {"name", "name.*", true},
      {"name.txt", "NAME.*", true},
      {"other.txt", "name.*", false},
      {"anything.at.all", "*", true},
      {"b1.480", "b?.480", true},
      {"b.480", "?.480", true},
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
}

TEST_F(FileServicesTest, DirectorySearchGivesDirectoriesTheirBitAndHidesDotNames) {
  fs::create_directory("Music");
  fs::create_directory("banks");
  fs::create_directory(".config");
  WriteFileBytes("song.syx", {1});
  // The expected order ignores case: by bytes "Music" (M is 0x4D) would come before "banks" (b is
  // 0x62). ".." is listed although it begins with a dot, while ".config" needs kAttrHidden.
  const auto found = FindAll("*.*", kAttrDirectory);
  // Ordinary files come too; the directory list keeps attribute 0x10 only.
  EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"..", "banks", "Music", "song.syx"}));
  EXPECT_EQ(AttributesOf(found, "Music"), kAttrDirectory);
  EXPECT_EQ(AttributesOf(found, ".."), kAttrDirectory);
  EXPECT_EQ(AttributesOf(found, "song.syx"), kAttrArchive);
  const auto withHidden = FindAll("*.*", kAttrDirectory | kAttrHidden);
  EXPECT_EQ(AttributesOf(withHidden, ".config"), kAttrDirectory | kAttrHidden);
}

TEST_F(FileServicesTest, AFileTheUserMayNotWriteIsReadOnlyAndOpensForReading) {
  WriteFileBytes("locked.480", {1, 2});
  WriteFileBytes("open.480", {1, 2});
  fs::permissions("locked.480",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions("open.480", fs::perms::all);
  // Root passes permission checks whatever the bits say, so in a run as root locked.480 would
  // otherwise count as writable.
  ActAsOrdinaryUser user;
  const auto found = FindAll("*.480", kAttrArchive);
  EXPECT_EQ(AttributesOf(found, "locked.480"), kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(AttributesOf(found, "open.480"), kAttrArchive);
  ByteFileHandle locked = OpenByteFile("locked.480");
  ASSERT_NE(locked, nullptr) << "reading needs read access only";
  EXPECT_EQ(ReadByteFromFile(locked.get()), 1);
  EXPECT_NE(OpenByteFile("open.480"), nullptr);
  // The refusal comes at creation, before a byte is written, so a caller learns of it without
  // having to finish the file.
  EXPECT_EQ(CreateByteFile("locked.480"), nullptr) << "a read-only file is not replaced";
  TextFile* text = OpenTextFile("locked.480");
  EXPECT_NE(text, nullptr);
  CloseTextFile(text);
}

// This needs a file system that tells upper case from lower; elsewhere the second WriteFileBytes
// would overwrite the first file instead of adding a rival.
TEST_F(FileServicesTest, ATypedNameIsFoundIgnoringCaseWhenOneNameMatches) {
  WriteFileBytes("Bank.480", {7});
  ByteFileHandle file = OpenByteFile("BANK.480");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadByteFromFile(file.get()), 7);
  WriteFileBytes("bank.480", {8});  // now two names match "BANK.480"
  // Neither "Bank.480" nor "bank.480" equals the typed name exactly, so the open fails instead of
  // picking one of them.
  EXPECT_EQ(OpenByteFile("BANK.480"), nullptr);
  // An exact spelling settles the choice even though the other name matches too.
  ByteFileHandle exact = OpenByteFile("bank.480");
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(ReadByteFromFile(exact.get()), 8);
}

TEST_F(FileServicesTest, ATypedNameInAnotherCaseIsFoundForEveryLetterWithBothCases) {
  // Some literals below are split after an escape because a hex escape takes in every hex digit
  // that follows: in "\x9Cber" the b and e would become part of the number.
  const struct {
    const char* onDisk;  // UTF-8
    const char* typed;   // code page 437
    bool found;
  } cases[] = {
      {"\xC3\x9C"
       "ber.480",
       "\x81"
       "ber.480",
       true},  // Über, typed über
      {"\xC3\xBC"
       "ber.480",
       "\x9A"
       "BER.480",
       true},                                                      // über, typed ÜBER
      {"\xC3\x89t\xC3\xA9.480", "\x82T\x90.480", true},            // Été, typed éTÉ
      {"\xC3\x85\xC3\x84\xC3\x96.syx", "\x86\x84\x94.SYX", true},  // ÅÄÖ, typed åäö
      {"\xC3\xB1\xC3\xA7\xC3\xA6.480", "\xA5\x80\x92.480", true},  // ñçæ, typed ÑÇÆ
      {"\xCE\xA3.480", "\xE5.480", true},                          // Σ, typed σ
      {"\xC3\xBF.480", "\x98.480", true},                          // ÿ matches itself
      {"\xC3\x9F.480", "SS.480", false},                           // ß is not SS
      {"\xC3\xBC"
       "ber.480",
       "uber.480", false},  // nor ü u
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteFileBytes(c.onDisk, {5});
    ByteFileHandle file = OpenByteFile(c.typed);
    EXPECT_EQ(file != nullptr, c.found);
    DirSearch search;
    DirEntry entry;
    // The same text must give the same answer as a search mask, so opening and searching have to
    // fold case alike.
    EXPECT_EQ(FindFirstEntry(search, c.typed, kAttrArchive, entry), c.found) << "as a mask";
    file.reset();
    // Each case needs the directory to itself. If "Über.480" from the first case stayed,
    // "ÜBER.480" in the second would match two names, neither exactly, and the open would fail.
    std::filesystem::remove(c.onDisk);
  }
}

TEST_F(FileServicesTest, ByteFileReadsEveryByteAndTheEndTestIsExact) {
  WriteFileBytes("two.bin", {0x00, 0x1A});
  // The bytes are chosen for their risks: 0x00 ends a C string and 0x1A is the DOS end-of-file
  // mark. Both must come through as data.
  ByteFileHandle file = OpenByteFile("two.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(ByteFileAtEnd(file.get()));
  EXPECT_EQ(ReadByteFromFile(file.get()), 0x00);
  EXPECT_FALSE(ByteFileAtEnd(file.get())) << "byte 26 is data in a byte file";
  EXPECT_EQ(ReadByteFromFile(file.get()), 0x1A);
  // The end shows as soon as the last byte is read, unlike C's feof, which turns true only after a
  // read has failed.
  EXPECT_TRUE(ByteFileAtEnd(file.get()));
  EXPECT_FALSE(ByteFileReadFailed(file.get()));
}

TEST_F(FileServicesTest, TextFileEndsOnlyAtThePhysicalEndAndReads26There) {
  WriteFileBytes("t.syx", {'A', 0x1A, 'B'});
  TextFile* file = OpenTextFile("t.syx");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(TextFileAtEnd(file));
  EXPECT_EQ(ReadTextChar(file), 'A');
  EXPECT_FALSE(TextFileAtEnd(file)) << "a byte 26 is data";
  EXPECT_EQ(ReadTextChar(file), 0x1A);
  EXPECT_FALSE(TextFileAtEnd(file));
  EXPECT_EQ(ReadTextChar(file), 'B');
  EXPECT_TRUE(TextFileAtEnd(file));
  // Reads past the end keep giving 26, the same value as the data byte above, so a caller must ask
  // TextFileAtEnd to tell the two apart.
  EXPECT_EQ(ReadTextChar(file), 26);
  EXPECT_EQ(ReadTextChar(file), 26);
  CloseTextFile(file);
}

TEST_F(FileServicesTest, CreatingReplacesTheFileKeepingItsPermissions) {
  WriteFileBytes("bank.480", {1, 2, 3});
  // These bits are 0640. A newly created file under the common umask of 022 would get 0644, so the
  // check below can tell kept permissions from default ones.
  fs::permissions("bank.480",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  CreateWith("bank.480", {9, 8});
  EXPECT_EQ(ReadFileBytes("bank.480"), (Bytes{9, 8}));
  EXPECT_EQ(fs::status("bank.480").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.480"})) << "nothing left beside it";
}

struct BackupCase {
  const char* name;    // the file replaced
  const char* backup;  // where its old bytes go; "" for no backup
};

// The suffix is added to the whole name and does not replace the extension; otherwise bank.480 and
// bank.SYX would share bank.bak and the second would overwrite the first's backup. A name already
// ending in .bak, in either case, gets no backup.
TEST_F(FileServicesTest, AKeptBackupHoldsTheReplacedBytesUnderTheNameWithBak) {
  const BackupCase cases[] = {
      {"bank.480", "bank.480.bak"},
      {"bank.SYX", "bank.SYX.bak"},  // one stem, two files: a backup each
      {"my.bank.480", "my.bank.480.bak"},
      {"README", "README.bak"},
      {"old.BAK", ""},  // a backup replaced keeps none of itself
      {"other.480.bak", ""},
  };
  for (const BackupCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(c.name, {1, 2, 3});
    if (*c.backup) WriteFileBytes(c.backup, {7});  // an older backup is replaced
    ByteFileHandle file = CreateByteFile(c.name);
    ASSERT_NE(file, nullptr);
    WriteByteToFile(file.get(), 9);
    // The second argument asks for the backup. Three old bytes against one new byte make it plain
    // which contents ended up under which name.
    ASSERT_TRUE(FinishByteFile(std::move(file), true));
    EXPECT_EQ(ReadFileBytes(c.name), (Bytes{9}));
    if (*c.backup) {
      EXPECT_EQ(ReadFileBytes(c.backup), (Bytes{1, 2, 3}));
    }
  }
  // The files of all the cases are still here, so this list also checks the rows with no backup:
  // an "old.BAK.bak" would show up in it. The names are in byte order, capitals first.
  EXPECT_EQ(DirectoryNames(),
            (std::vector<std::string>{"README", "README.bak", "bank.480", "bank.480.bak",
                                      "bank.SYX", "bank.SYX.bak", "my.bank.480", "my.bank.480.bak",
                                      "old.BAK", "other.480.bak"}))
      << "no temporary file left";
  // Asking for a backup where there is no old file must not make the finish fail, even when no
  // byte was written.
  ByteFileHandle fresh = CreateByteFile("fresh.480");
  ASSERT_TRUE(FinishByteFile(std::move(fresh), true));
  EXPECT_FALSE(PathExists("fresh.480.bak")) << "nothing was replaced";
}

// The file keeps the spelling it has on disk; the typed capitals neither rename it nor create a
// second file beside it.
TEST_F(FileServicesTest, ATypedNameReplacesTheFileItMatchesIgnoringCase) {
  WriteFileBytes("Bank.480", {1});
  CreateWith("BANK.480", {2});
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"Bank.480"}));
  EXPECT_EQ(ReadFileBytes("Bank.480"), (Bytes{2}));
}

TEST_F(FileServicesTest, AFileThatIsNotFinishedLeavesTheOldOneAndNoTrace) {
  WriteFileBytes("bank.480", {1, 2, 3});
  {
    // The inner block destroys the handle without FinishByteFile, which is how a caller gives up a
    // write. The byte 7 must then vanish along with any temporary file.
    ByteFileHandle file = CreateByteFile("bank.480");
    ASSERT_NE(file, nullptr);
    WriteByteToFile(file.get(), 7);
  }
  EXPECT_EQ(ReadFileBytes("bank.480"), (Bytes{1, 2, 3}));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.480"}));
}

TEST_F(FileServicesTest, AWriteThatFailsLeavesTheOldFileAsItWas) {
  if (const std::string why = WhyNoFullDisk(); !why.empty()) GTEST_SKIP() << why;
  // Old and new contents differ in length and in every byte, so a truncated or partly overwritten
  // file cannot pass for the old one.
  Bytes old(300, 0x55);
  WriteFileBytes("bank.480", old);
  ByteFileHandle file = CreateByteFile("bank.480");
  ASSERT_NE(file, nullptr);
  // Declared outside the block so that the result outlives the FullDisk limit, which must be gone
  // before the checks run.
  bool finished;
  {
    const FullDisk full(100);  // the file may not grow beyond 100 bytes
    // 200 bytes go past the limit of 100. The loop looks at no result for single bytes, so the
    // failure has to surface in what FinishByteFile returns.
    for (int i = 0; i < 200; ++i) WriteByteToFile(file.get(), 0xAA);
    finished = FinishByteFile(std::move(file));
  }
  EXPECT_FALSE(finished);
  EXPECT_EQ(ReadFileBytes("bank.480"), old);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.480"}));
}

// The four names fail for different reasons: a directory holds the name, the parent directory is
// missing, the name is a mask, or it is empty. POSIX itself would accept "*.480" as a file name,
// so that refusal is the services' own rule.
TEST_F(FileServicesTest, CreatingFailsWhereNoFileCanBe) {
  fs::create_directory("folder");
  EXPECT_EQ(CreateByteFile("folder"), nullptr);
  EXPECT_EQ(CreateByteFile("missing/bank.480"), nullptr);
  EXPECT_EQ(CreateByteFile("*.480"), nullptr);
  EXPECT_EQ(CreateByteFile(""), nullptr);
}

TEST_F(FileServicesTest, DeleteRemovesOnlyRegularFiles) {
  WriteFileBytes("Old.480", {1});
  fs::create_directory("folder");
  EXPECT_TRUE(DeleteFile("OLD.480"));
  EXPECT_FALSE(PathExists("Old.480"));
  EXPECT_FALSE(DeleteFile("Old.480"));
  // The folder is empty, so a plain std::filesystem::remove would have deleted it; DeleteFile has
  // to look at the type of the entry.
  EXPECT_FALSE(DeleteFile("folder"));
  EXPECT_TRUE(PathExists("folder"));
}

TEST_F(FileServicesTest, ChangeDirectoryMovesTheProcess) {
  fs::create_directory("sub");
  EXPECT_TRUE(ChangeDirectory("sub"));
  // current_path gives the path with symbolic links resolved, so this comparison relies on
  // dir_.path() being resolved as well.
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()) / "sub");
  EXPECT_TRUE(ChangeDirectory(".."));
  EXPECT_FALSE(ChangeDirectory("gone"));
  EXPECT_EQ(CurrentDirectory(), fs::current_path().string());
}

// Names on disk are UTF-8; the program's text is code page 437.
const std::string kEteOnDisk = "\u00e9t\u00e9.480";         // é is 0x82
// With UTF-8 as the execution character set, the default of GCC and Clang, the escape becomes the
// two bytes C3 9C, where the program's text has one.
const std::string kUeberOnDisk = "\u00dcber.480";           // Ü is 0x9A
const std::string kHouseOnDisk = "\u0414\u043e\u043c.480";  // Cyrillic: no codes
const std::string kGardenOnDisk = "\u0421\u0430\u0434.480";
// 0xE9 would open a three-byte UTF-8 sequence, but "t" and "." cannot continue one, so each 0xE9
// is a stray byte and shows as a mark of its own.
const std::string kLatin1OnDisk = "\xE9t\xE9.480";  // bytes that are not UTF-8

TEST_F(FileServicesTest, ANameIsWrittenOnDiskInUtf8) {
  CreateWith("\x82t\x82.480", {1});
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{kEteOnDisk}));
  fs::create_directory("\u00e9t\u00e9");
  EXPECT_TRUE(ChangeDirectory("\x82t\x82"));
  // One directory, two forms: the disk form keeps the UTF-8 bytes for further file calls, while
  // CurrentDirectory gives text with é as the single byte 0x82.
  EXPECT_EQ(CurrentDiskDirectory().bytes, fs::current_path().string());
  EXPECT_EQ(CurrentDirectory(), dir_.path() + "/\x82t\x82");
}

TEST_F(FileServicesTest, AUtf8NameOnDiskIsFoundByItsText) {
  WriteFileBytes(kUeberOnDisk, {3});
  ByteFileHandle file = OpenByteFile(
      "\x9A"
      "ber.480");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadByteFromFile(file.get()), 3);
  TextFile* text = OpenTextFile(
      "\x9A"
      "BER.480");  // case is ignored as ever
  EXPECT_NE(text, nullptr);
  CloseTextFile(text);
  CreateWith(
      "\x9A"
      "ber.480",
      {4});
  EXPECT_EQ(ReadFileBytes(kUeberOnDisk), (Bytes{4}));
  EXPECT_TRUE(
      DeleteFile("\x9A"
                 "ber.480"));
  // An empty directory also shows that CreateWith reused the UTF-8 name: a second file named with
  // the raw byte 0x9A would still be here.
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{});
}

struct ShownCase {
  std::string diskName;
  std::string text;
};

TEST_F(FileServicesTest, TheListingShowsTextAndKeepsTheNameOnDisk) {
  const ShownCase cases[] = {
      {kEteOnDisk, "\x82t\x82.480"}, {kHouseOnDisk, "???.480"},  {"5\u20ac.480", "5?.480"},
      {kLatin1OnDisk, "?t?.480"},    {"plain.480", "plain.480"},
  };
  for (const ShownCase& c : cases) WriteFileBytes(c.diskName, {7});
  const auto found = FindAll("*.480", kAttrArchive);
  // Names that have no full text must be listed too, not skipped, and nothing may be listed twice.
  ASSERT_EQ(found.size(), std::size(cases));
  for (const ShownCase& c : cases) {
    bool listed = false;
    for (const DirEntry& e : found) {
      // Entries are paired by their bytes on disk, since the shown text can be the same for
      // different files.
      if (e.diskName.bytes != c.diskName) continue;
      listed = true;
      EXPECT_EQ(e.name, c.text) << c.diskName;
      EXPECT_EQ(e.attributes, kAttrArchive);
      // A shown name such as "5?.480" has lost the character it stands for, so a caller that picks
      // an entry from a list should pass on its diskName.
      EXPECT_NE(OpenByteFile(e.diskName), nullptr) << c.diskName;
      EXPECT_EQ(ConvertNameToText(e.diskName), c.text);
    }
    EXPECT_TRUE(listed) << c.diskName;
  }
  // "?" in a mask is one character of the text, however many bytes it has on disk.
  EXPECT_EQ(NamesOf(FindAll("?t?.480", kAttrArchive)),
            (std::vector<std::string>{"?t?.480", "\x82t\x82.480"}));
}

TEST_F(FileServicesTest, AShownNameWithMarksOpensTheOneEntryItStandsFor) {
  WriteFileBytes(kHouseOnDisk, {1});
  ByteFileHandle house = OpenByteFile("???.480");
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(ReadByteFromFile(house.get()), 1);
  CreateWith("???.480", {2});
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{kHouseOnDisk})) << "replaced in place";
  EXPECT_EQ(ReadFileBytes(kHouseOnDisk), (Bytes{2}));
  // No entry reads like this, so the call would have to make a new file, and a mark does not say
  // which character to write.
  EXPECT_EQ(CreateByteFile("?new.480"), nullptr) << "a mark stands for no new name";

  WriteFileBytes(kGardenOnDisk, {3});  // now two names read "???.480"
  EXPECT_EQ(OpenByteFile("???.480"), nullptr);
  // A DiskPath skips the conversion to text, so the other file that reads the same does not get in
  // the way. DeleteFile below takes one for the same reason.
  ByteFileHandle garden = OpenByteFile(DiskPath{kGardenOnDisk});
  ASSERT_NE(garden, nullptr);
  EXPECT_EQ(ReadByteFromFile(garden.get()), 3);
  EXPECT_TRUE(DeleteFile(DiskPath{kGardenOnDisk}));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{kHouseOnDisk}));
}

TEST_F(FileServicesTest, ADirectoryIsSearchedAndEnteredByItsNameOnDisk) {
  const std::string folder = "\u0414\u043e\u043c";
  fs::create_directory(SystemName(folder));
  WriteFileBytes(folder + "/" + kEteOnDisk, {1});
  DirSearch search;
  DirEntry entry;
  // The folder is given by its bytes and the mask as text, and the search works without entering
  // the folder.
  ASSERT_TRUE(FindFirstEntryIn(search, DiskPath{folder}, "*.480", kAttrArchive, entry));
  EXPECT_EQ(entry.name, "\x82t\x82.480");
  // The entry holds only the bare name, so the caller has to put the searched folder in front of
  // it to open the file.
  EXPECT_NE(OpenByteFile(DiskPath{folder + "/" + entry.diskName.bytes}), nullptr);
  EXPECT_TRUE(ChangeDirectory("???")) << "the one directory that reads so";
  EXPECT_EQ(CurrentDiskDirectory().bytes, dir_.path() + "/" + folder);
  EXPECT_EQ(CurrentDirectory(), dir_.path() + "/???");
  EXPECT_TRUE(ChangeDirectory(DiskPath{".."}));
  EXPECT_TRUE(ChangeDirectory(DiskPath{folder}));
  EXPECT_FALSE(ChangeDirectory(DiskPath{"gone"}));
}

TEST(FileServicesEnvironment, OneVariableIsLookedUpByItsName) {
  // The value contains "=" itself, so only the first one in "NAME=x=y" may separate the name from
  // the value.
  ASSERT_EQ(setenv("TAVREL_TEST_VARIABLE", "x=y", 1), 0);
  EXPECT_EQ(EnvironmentValue("TAVREL_TEST_VARIABLE"), "x=y");
  ASSERT_EQ(setenv("TAVREL_TEST_VARIABLE", "", 1), 0);
  EXPECT_EQ(EnvironmentValue("TAVREL_TEST_VARIABLE"), "") << "set, and empty";
  unsetenv("TAVREL_TEST_VARIABLE");
  // An unset variable gives nullopt and not an empty string, which lets a caller tell it from one
  // that is set to nothing.
  EXPECT_EQ(EnvironmentValue("TAVREL_TEST_VARIABLE"), std::nullopt);
  EXPECT_EQ(EnvironmentValue("tavrel_test_variable"), std::nullopt);
}

}  // namespace
