// The Windows file services on what only Windows has: UTF-16 names, paths
// past 260 characters, a replace while the old file is open, the lock as a
// file nobody else may open, the read-only attribute.
#include <gtest/gtest.h>
#include <windows.h>
#undef DeleteFile

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/temp_dir.h"
#include "platform/file_services.h"

namespace {

// Runs the program's file services against the real Windows file system, in a temporary directory
// wherever files are written. Save, Load and ListedDiskNames wrap writing, reading and searching,
// so that the tests can compare whole texts and names. A save is complete only when FinishByteFile
// succeeds. An assertion that fails inside Save ends Save alone, and the calling test goes on to
// its own checks. Where a state cannot be reached through the services, the tests use the system
// itself, such as attrib or RemoveDirectoryW.
void Save(const DiskPath& path, const std::string& text) {
  ByteFileHandle file = CreateByteFile(path);
  ASSERT_TRUE(file) << path.bytes;
  for (char c : text) WriteByteToFile(file.get(), static_cast<uint8_t>(c));
  ASSERT_TRUE(FinishByteFile(std::move(file)));
}

// Reads with a limit of 1 << 20 bytes; a failure comes back as the text "(unread)", so it shows up
// in the caller's comparison.
std::string Load(const DiskPath& path) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path, 1 << 20, bytes) != WholeRead::Read) return "(unread)";
  return std::string(bytes.begin(), bytes.end());
}

// Returns the names in the order the search gives them, with directories admitted by
// kAttrDirectory; nothing is sorted here.
std::vector<std::string> ListedDiskNames(const std::string& directory) {
  std::vector<std::string> names;
  DirSearch search;
  DirEntry entry;
  for (bool more = FindFirstEntryIn(search, {directory}, "*.*", kAttrDirectory, entry); more;
       more = FindNextEntry(search, entry))
    names.push_back(entry.diskName.bytes);
  return names;
}

TEST(WindowsFiles, UnicodeNamesAreSavedListedAndReadBack) {
  TempDir dir;
  // The literals are split after the escapes because a hex escape takes in every hex digit that
  // follows, and the "be" of "ber" would be read as part of it.
  const std::string names[] = {
      "\xC3\xBC"
      "ber.480",
      "\xE2\x82\xAC"
      "uro.syx",
      "\xE9\x9F\xB3\xE8\x89\xB2.480"};  // über, €uro, 音色
  for (const std::string& name : names) {
    // Each file holds its own name, so two names that ended up on one file would be noticed.
    Save(JoinDiskPath({dir.path()}, {name}), name);
    EXPECT_EQ(Load(JoinDiskPath({dir.path()}, {name})), name);
  }
  const std::vector<std::string> listed = ListedDiskNames(dir.path());
  for (const std::string& name : names)
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  // Code page 437 has ü: typed as text, the name finds the file.
  EXPECT_EQ(ConvertNameToText({names[0]}),
            "\x81"
            "ber.480");
  // The typed name is in capitals and the saved one is not: the file must be found without regard
  // to case.
  EXPECT_TRUE(OpenByteFile(std::string(dir.path()) + "/\x81"
                                                     "BER.480"));
}

TEST(WindowsFiles, APathOfThreeHundredCharactersWorks) {
  TempDir dir;
  // Each turn of the loop below adds 41 characters until the path has at least 280.
  std::string path = dir.path();
  while (path.size() < 280) path += "/" + std::string(40, 'd');
  ASSERT_TRUE(MakeDirectories({path}));
  const DiskPath file = {path + "/long-path-voices.480"};
  // The file name adds 21 characters with its slash, so the shortest possible path is 280 + 21 =
  // 301.
  ASSERT_GT(file.bytes.size(), 300u);
  Save(file, "deep");
  EXPECT_EQ(Load(file), "deep");
  FileStamp stamp;
  ASSERT_TRUE(ReadFileStamp(file, stamp));
  EXPECT_EQ(stamp.size, 4);
  EXPECT_EQ(ListedDiskNames(path).back(), "long-path-voices.480");
  // The file goes first, since RemoveDirectoryW removes only empty directories.
  EXPECT_TRUE(DeleteFile(file));
  // The fixture's clean-up cannot reach that deep: the directories go first.
  while (path.size() > dir.path().size()) {
    // This prefix lifts the limit of 260 characters but also turns off the system's tidying of
    // paths, so every slash has to become a backslash.
    std::wstring wide = L"\\\\?\\";
    for (char c : path) wide += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    EXPECT_TRUE(RemoveDirectoryW(wide.c_str()));
    // Goes up one directory at a time, the deepest removed first, and stops at the temporary
    // directory itself.
    path = ParentOfDiskPath({path}).bytes;
  }
}

TEST(WindowsFiles, ASaveReplacesAFileThatIsOpenForReading) {
  TempDir dir;
  const DiskPath path = {dir.path() + "/bank.480"};
  Save(path, "old");
  ByteFileHandle reader = OpenByteFile(path);
  ASSERT_TRUE(reader);
  // Must succeed while reader still holds the old file: the name then leads to the new bytes and
  // the open handle to the old ones.
  Save(path, "new!");
  EXPECT_EQ(Load(path), "new!");
  std::string seen;  // the open reader goes on with the old bytes
  while (!ByteFileAtEnd(reader.get())) seen += static_cast<char>(ReadByteFromFile(reader.get()));
  EXPECT_EQ(seen, "old");
}

TEST(WindowsFiles, ALockIsHeldUntilReleased) {
  TempDir dir;
  const DiskPath path = {dir.path() + "/session.lock"};
  FileLock first, second;
  ASSERT_EQ(TakeFileLock(path, first), LockResult::Taken);
  // Both attempts come from the same process, so the lock must also exclude a second holder within
  // one program.
  EXPECT_EQ(TakeFileLock(path, second), LockResult::HeldElsewhere);
  ReleaseFileLock(first);
  // The lock object that was refused can be used again once the first is released.
  EXPECT_EQ(TakeFileLock(path, second), LockResult::Taken);
  ReleaseFileLock(second);
}

TEST(WindowsFiles, AReadOnlyFileOpensButIsNotReplaced) {
  TempDir dir;
  const DiskPath path = {dir.path() + "/factory.480"};
  Save(path, "factory");
  ASSERT_EQ(system(("attrib +r \"" + path.bytes + "\" >NUL").c_str()), 0);
  EXPECT_EQ(Load(path), "factory");
  std::string reason;
  EXPECT_FALSE(CreateByteFile(path, &reason));
  EXPECT_EQ(reason, "Permission denied");
  DirSearch search;
  DirEntry entry;
  ASSERT_TRUE(FindFirstEntryIn(search, {dir.path()}, "factory.480", 0, entry));
  // Compared for equality: a newly written file carries the archive attribute, and attrib adds the
  // read-only one to it.
  EXPECT_EQ(entry.attributes, kAttrArchive | kAttrReadOnly);
  // Windows refuses to delete a read-only file, so the attribute comes off before the temporary
  // directory is cleared.
  system(("attrib -r \"" + path.bytes + "\" >NUL").c_str());
}

TEST(WindowsFiles, PathsAreTakenApartAtDrivesAndSlashes) {
  struct Case {
    const char* path;
    const char* parent;
    const char* base;
    bool absolute;
  };
  // A root keeps its slash and is its own parent and base, as with "C:/". "C:relative.480" has a
  // drive but is not absolute, since it depends on that drive's current directory. Separators come
  // back as they were written.
  constexpr Case kCases[] = {
      {"C:/Users/a/bank.480", "C:/Users/a", "bank.480", true},
      {"C:/bank.480", "C:/", "bank.480", true},
      {"C:/", "C:/", "C:/", true},
      {"C:\\Users\\b.syx", "C:\\Users", "b.syx", true},
      {"//server/share/x.480", "//server/share/", "x.480", true},
      {"C:relative.480", "C:", "relative.480", false},
      {"sub/x.480", "sub", "x.480", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParentOfDiskPath({c.path}).bytes, c.parent);
    EXPECT_EQ(BaseOfDiskPath({c.path}).bytes, c.base);
    EXPECT_EQ(IsAbsoluteDiskPath({c.path}), c.absolute);
  }
  // An absolute second path replaces the first; a relative one is added after a slash.
  EXPECT_EQ(JoinDiskPath({"C:/a"}, {"D:/b"}).bytes, "D:/b");
  EXPECT_EQ(JoinDiskPath({"C:/a"}, {"b"}).bytes, "C:/a/b");
}

}  // namespace

// The drives the selector lists are the system's: under wine C: (the
// prefix) and Z: (the root of this machine), and no A:.
TEST(WindowsFiles, TheDrivesAreTheSystemsLetters) {
  const uint32_t drives = ListDrives();
  // Bit 0 is A: and bit 25 is Z:, so the mask keeps the 26 bits that stand for letters.
  EXPECT_EQ(drives, GetLogicalDrives() & ((1u << 26) - 1));
  EXPECT_TRUE(drives & (1u << 2)) << "C:";
  EXPECT_FALSE(drives & 1u) << "A:";
  const uint8_t current = GetCurrentDrive();
  // GetCurrentDrive counts from 0 for A:, the same as the bits, so C: is 2 and tests bit 2.
  EXPECT_TRUE(drives & (1u << current)) << "the current drive is one of them";
}
