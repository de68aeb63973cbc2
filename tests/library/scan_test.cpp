// Scanning a small tree of files into a catalogue: what each kind of file
// gives, unchanged files skipped, changed ones read again, gone ones
// dropped, unreadable ones listed, a damaged database moved aside, and a
// scan killed between batches that the next scan completes.
#include "library/scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "core/voice_fields.h"
#include "driver/temp_dir.h"
#include "driver/voices.h"
#include "library/catalogue.h"
#include "library/categories.h"
#include "library/library.h"
#include "midi/voice_dump_codec.h"
#include "platform/file_locks.h"

namespace fs = std::filesystem;

namespace {

VoiceData Voice(int n) {
  return VoiceWith({{kModFreq, n % 16},
                    {kModAr, n % 64},
                    {kCarD1r, (n / 64) % 64},
                    {kCarLevel, (n / 4096) % 99}});
}

// Builds records of a name padded with zeros to kVoiceNameMax and then the voice bytes. Names
// count from 1 and voices from first: ("One ", 0, 2) gives "One 1" with Voice(0) and "One 2" with
// Voice(1).
Bytes BankBytes(const std::string& stem, int first, int count) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) {
    const std::string name = stem + std::to_string(i + 1);
    for (int k = 0; k < kVoiceNameMax; ++k)
      bytes.push_back(k < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[k]) : 0);
    const VoiceData v = Voice(first + i);
    bytes.insert(bytes.end(), v.bytes, v.bytes + kVoiceBytes);
  }
  return bytes;
}

// Every dump carries voice number 0, so the slots 1 and 2 expected of a file with two dumps come
// from their order in the file.
Bytes Message(int n) {
  uint8_t m[kVoiceDumpBytes];
  BuildVoiceDump(Voice(n), 0, m);
  return Bytes(m, m + kVoiceDumpBytes);
}

// Takes the left side by value, so a chain of pieces builds up in one vector and leaves the named
// operands as they were.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rows of the catalogue: "file|slot|name" for each voice.
std::vector<std::string> Rows(Catalogue& c) {
  LibraryIndex index;
  EXPECT_TRUE(LoadLibraryIndex(c, index));
  std::vector<std::string> rows;
  for (const LibraryVoice& v : index.voices)
    rows.push_back(fs::path(index.files[v.file].path).filename().string() + "|" +
                   std::to_string(v.slot) + "|" + std::string(v.name.View()));
  // Sorted so that a comparison does not depend on the order in which the catalogue gives its
  // voices. Only the file name is kept, as the folder is a temporary one.
  std::sort(rows.begin(), rows.end());
  return rows;
}

struct Fixture {
  TempDir dir;
  std::string tree = dir.path() + "/tree";
  DiskPath db = {dir.path() + "/data/library.sqlite"};
  Fixture() {
    fs::create_directories(tree + "/sub/deeper");
    WriteFileBytes(tree + "/one.480", BankBytes("One ", 0, 2));
    WriteFileBytes(tree + "/sub/two.syx", Message(10) + Message(11));
    WriteFileBytes(tree + "/sub/deeper/mixed.mid",
                   Bytes{0x90, 0x40, 0x40} + Message(12) + Bytes{1, 2});
    WriteFileBytes(tree + "/notes.txt", Bytes{'h', 'i'});
    WriteFileBytes(tree + "/broken.480", Bytes(20, 1));
    WriteFileBytes(tree + "/.hidden.480", BankBytes("Hidden ", 50, 1));
  }
  // Everyone may enter the folders and read the files, so that a test acting
  // as an ordinary user meets only the lock it makes itself.
  void OpenToEveryone() {
    fs::permissions(dir.path(), fs::perms::all);
    for (const auto& e : fs::recursive_directory_iterator(tree))
      fs::permissions(e.path(), e.is_directory() ? fs::perms::all
                                                 : fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::others_read);
    fs::permissions(tree, fs::perms::all);
  }
  ScanReport Scan(Catalogue& c, bool features = false) {
    ScanRequest request;
    request.folders = {{tree}};
    request.features = features;
    ScanProgress progress;
    return ScanFolders(c, request, progress);
  }
};

TEST(Scan, EveryKindOfFileGivesItsVoices) {
  Fixture f;
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue) << o.error;
  const ScanReport r = f.Scan(*o.catalogue);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.files, 5);  // the hidden file is not looked at
  EXPECT_EQ(r.voices, 5);
  EXPECT_EQ(Rows(*o.catalogue),
            (std::vector<std::string>{"mixed.mid|1|mixed", "one.480|1|One 1", "one.480|2|One 2",
                                      "two.syx|1|two 1", "two.syx|2|two 2"}));
  ASSERT_EQ(r.unreadable.size(), 1u);
  EXPECT_EQ(r.unreadable[0], f.tree + "/broken.480: no whole voice record");
  LibraryIndex index;
  ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
  std::map<std::string, VoiceFileKind> kinds;
  for (const LibraryFile& file : index.files)
    kinds[NameOfPath(fs::path(file.path).filename())] = file.kind;
  EXPECT_EQ(kinds, (std::map<std::string, VoiceFileKind>{{"one.480", VoiceFileKind::Bank},
                                                         {"two.syx", VoiceFileKind::SysEx},
                                                         {"mixed.mid", VoiceFileKind::Mixed}}));
  // The voice bytes are the file's.
  for (const LibraryVoice& v : index.voices)
    if (v.name.View() == "two 2") {
      EXPECT_EQ(FingerprintVoice(v.data), FingerprintVoice(Voice(11)));
    }
}

TEST(Scan, UnchangedSkippedChangedReadGoneDropped) {
  Fixture f;
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue);
  f.Scan(*o.catalogue);
  ScanReport again = f.Scan(*o.catalogue);
  EXPECT_EQ(again.read, 1);  // only the unreadable one is tried again
  // The text file is among the four: a file that gave no voices is remembered too, and is not read
  // again while it stays the same.
  EXPECT_EQ(again.skipped, 4);
  // Two voices become three, so the file changes in size as well as content. The old rows must be
  // replaced, not added to.
  WriteFileBytes(f.tree + "/one.480", BankBytes("New ", 5, 3));
  fs::remove(f.tree + "/sub/two.syx");
  again = f.Scan(*o.catalogue);
  // Counts files, not voices: the one removed file held two.
  EXPECT_EQ(again.dropped, 1);
  EXPECT_EQ(Rows(*o.catalogue), (std::vector<std::string>{"mixed.mid|1|mixed", "one.480|1|New 1",
                                                          "one.480|2|New 2", "one.480|3|New 3"}));
}

// A file copied over with its size and modification time kept (cp -p of a
// same-size file) is read again: its status changed, or its inode.
TEST(Scan, ACopyOverAFileThatKeepsItsSizeAndTimeIsReadAgain) {
  Fixture f;
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue);
  f.Scan(*o.catalogue);
  const std::string one = f.tree + "/one.480";
  const auto kept = fs::last_write_time(one);
  WriteFileBytes(one, BankBytes("Abc ", 7, 2));  // the same size: two records
  fs::last_write_time(one, kept);
  const ScanReport again = f.Scan(*o.catalogue);
  EXPECT_EQ(again.read, 2);  // it, and the unreadable one tried again
  const std::vector<std::string> rows = Rows(*o.catalogue);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "one.480|1|Abc 1"), rows.end());
  EXPECT_EQ(f.Scan(*o.catalogue).read, 1) << "unchanged since: skipped";
}

TEST(Scan, AFolderThatCannotBeEnteredKeepsItsVoices) {
  Fixture f;
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue);
  f.Scan(*o.catalogue);
  // A missing top folder may be a disk that is not mounted, so it is no proof that its files are
  // gone. The scan leaves a note and drops nothing.
  fs::rename(f.tree, f.dir.path() + "/unmounted");
  const ScanReport r = f.Scan(*o.catalogue);
  EXPECT_EQ(r.dropped, 0);
  EXPECT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(Rows(*o.catalogue).size(), 5u);
}

TEST(Scan, AFileThatCannotBeOpenedIsListedNotFatal) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Fixture f;
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue);
  f.OpenToEveryone();
  fs::permissions(f.tree + "/sub/two.syx", fs::perms::none);
  ScanReport r;
  {
    ActAsOrdinaryUser nobody;  // the catalogue stays open for writing
    r = f.Scan(*o.catalogue);
  }
  EXPECT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.unreadable, (std::vector<std::string>{f.tree + "/broken.480: no whole voice record",
                                                    f.tree + "/sub/two.syx: cannot be read"}));
  EXPECT_EQ(Rows(*o.catalogue).size(), 3u);
  // Readable again with the same time: read again all the same.
  r = f.Scan(*o.catalogue);
  EXPECT_EQ(Rows(*o.catalogue).size(), 5u);
}

// A subfolder that cannot be listed is told on the first scan, and one
// that becomes so later keeps its voices until it is forgotten.
TEST(Scan, ALockedSubfolderIsToldAndItsVoicesAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Fixture f;
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue);
  f.OpenToEveryone();
  const std::string sub = f.tree + "/sub";
  const auto scanAsNobody = [&] {
    ActAsOrdinaryUser nobody;  // the catalogue stays open for writing
    return f.Scan(*o.catalogue);
  };
  const std::vector<std::string> told = {sub + ": cannot be entered; its voices are kept"};
  chmod(sub.c_str(), 0);
  ScanReport r = scanAsNobody();
  EXPECT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.notes, told) << "the first scan";
  EXPECT_EQ(r.lockedFolders, std::vector<std::string>{sub});
  EXPECT_EQ(Rows(*o.catalogue), (std::vector<std::string>{"one.480|1|One 1", "one.480|2|One 2"}));
  chmod(sub.c_str(), 0755);
  r = scanAsNobody();
  EXPECT_TRUE(r.notes.empty());
  EXPECT_EQ(Rows(*o.catalogue).size(), 5u);
  chmod(sub.c_str(), 0);
  r = scanAsNobody();
  EXPECT_EQ(r.notes, told) << "a rescan";
  EXPECT_EQ(r.dropped, 0);
  EXPECT_EQ(Rows(*o.catalogue).size(), 5u) << "its voices kept";
  chmod(sub.c_str(), 0755);
}

// While another scan holds the measuring lock (a second program started
// on the same new library), a scan leaves the sounds to it; once it is
// free the next scan measures them, each once.
TEST(Scan, TheSoundsAreMeasuredByOneScanAtATime) {
  Fixture f;
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue);
  ScanRequest request;
  request.folders = {{f.tree}};
  request.measureLock = {f.db.bytes + ".measuring"};
  FileLock other;
  ASSERT_EQ(TakeFileLock(request.measureLock, other), LockResult::Taken);
  ScanProgress progress;
  ScanReport r = ScanFolders(*o.catalogue, request, progress);
  EXPECT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.featuresMade, 0);
  EXPECT_TRUE(r.measuredElsewhere);
  EXPECT_EQ(r.notes,
            std::vector<std::string>{
                "another scan is measuring the sounds; a rescan measures those it leaves"});
  EXPECT_EQ(ListFeaturesDue(*o.catalogue).size(), 5u);
  ReleaseFileLock(other);
  ScanProgress again;
  r = ScanFolders(*o.catalogue, request, again);
  EXPECT_EQ(r.featuresMade, 5);
  EXPECT_TRUE(r.notes.empty());
  EXPECT_TRUE(ListFeaturesDue(*o.catalogue).empty());
}

TEST(Scan, ADamagedDatabaseIsMovedAsideAndMadeAgain) {
  Fixture f;
  fs::create_directories(f.dir.path() + "/data");
  WriteFileBytes(f.db.bytes, Bytes(4096, 0x5A));
  Library library;
  ASSERT_TRUE(OpenLibrary(f.db, library)) << library.error;
  EXPECT_TRUE(library.fresh);
  EXPECT_NE(library.notice.find("damaged"), std::string::npos);
  // Nothing of its folders could be read: the notice does not say it is made from them.
  EXPECT_NE(library.notice.find("its folders could not be read from it"), std::string::npos)
      << library.notice;
  int aside = 0;
  for (const auto& e : fs::directory_iterator(f.dir.path() + "/data")) {
    const std::string name = NameOfPath(e.path().filename());
    if (name.rfind("library.sqlite.damaged-", 0) == 0) {
      ++aside;
      EXPECT_EQ(ReadFileBytes(NameOfPath(e.path())), Bytes(4096, 0x5A));
    }
  }
  EXPECT_EQ(aside, 1);
  EXPECT_TRUE(library.index.voices.empty());
  EXPECT_EQ(f.Scan(*library.catalogue).voices, 5);
}

// A directory where the library file goes is told as what it is, and left
// where it is.
TEST(Scan, ADirectoryInPlaceOfTheLibraryIsToldAsOne) {
  Fixture f;
  fs::create_directories(f.db.bytes);
  Library library;
  EXPECT_FALSE(OpenLibrary(f.db, library));
  EXPECT_EQ(library.error, "it is a directory, not a library file");
  EXPECT_TRUE(fs::is_directory(f.db.bytes));
}

TEST(Scan, ADatabaseDamagedInsideIsFoundWhenLoaded) {
  Fixture f;
  {
    // The catalogue lives in a block of its own so that it is gone before the file is read and
    // overwritten as plain bytes below.
    CatalogueOpening o = OpenCatalogue(f.db);
    ASSERT_TRUE(o.catalogue);
    f.Scan(*o.catalogue);
    AddCatalogueFolder(*o.catalogue, {f.tree});
  }
  // Every page after the first two overwritten: the schema still reads.
  Bytes bytes = ReadFileBytes(f.db.bytes);
  // Without a third page there would be nothing to overwrite, and the test would pass a sound
  // database off as a damaged one.
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (size_t i = 2 * 4096; i < bytes.size(); ++i) bytes[i] = 0xA5;
  WriteFileBytes(f.db.bytes, bytes);
  Library library;
  ASSERT_TRUE(OpenLibrary(f.db, library)) << library.error;
  EXPECT_TRUE(library.fresh);
  EXPECT_NE(library.notice.find("damaged"), std::string::npos);
}

// Two programs starting on a library that does not exist yet: both open it,
// one of them made it, and its schema is whole.
TEST(Scan, TwoOpenersOfANewCatalogueBothOpenIt) {
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    TempDir dir;
    const DiskPath db = {dir.path() + "/data/library.sqlite"};
    CatalogueOpening a, b;
    std::thread other([&] { b = OpenCatalogue(db); });
    a = OpenCatalogue(db);
    other.join();
    ASSERT_TRUE(a.catalogue) << a.error;
    ASSERT_TRUE(b.catalogue) << b.error;
    EXPECT_NE(a.created, b.created) << "made once";
    EXPECT_TRUE(PutCatalogueTag(*a.catalogue, "T", 1));
    EXPECT_TRUE(PutCatalogueTag(*b.catalogue, "T", 2));
    EXPECT_TRUE(fs::exists(db.bytes + "-wal")) << "in WAL mode";
  }
}

// Each older schema, made by taking the later tables away: its voices are
// kept, what it lacked is made (the features and categories by the next
// scan with features, the tags at once). The last one had measured its
// sounds already: they are categorized without measuring them again.
TEST(Scan, AnOlderSchemaIsBroughtUpToDate) {
  const struct {
    int version;
    bool measured;
    const char* sql;
  } kOlder[] = {
      {1, false,
       "DROP TABLE tags; DROP TABLE features; ALTER TABLE files DROP COLUMN changed;"
       " ALTER TABLE files DROP COLUMN inode; PRAGMA user_version = 1;"},
      {2, false,
       "DROP TABLE tags; ALTER TABLE files DROP COLUMN changed;"
       " ALTER TABLE files DROP COLUMN inode; ALTER TABLE features DROP COLUMN category;"
       " ALTER TABLE features DROP COLUMN labels; PRAGMA user_version = 2;"},
      {3, true,
       "ALTER TABLE features DROP COLUMN category; ALTER TABLE features DROP COLUMN labels;"
       " PRAGMA user_version = 3;"},
  };
  for (const auto& older : kOlder) {
    SCOPED_TRACE(older.version);
    Fixture f;
    fs::create_directories(f.dir.path() + "/data");
    {
      CatalogueOpening o = OpenCatalogue(f.db);
      ASSERT_TRUE(o.catalogue);
      f.Scan(*o.catalogue, older.measured);
    }
    const std::string sql = "sqlite3 '" + f.db.bytes + "' '" + older.sql + "' 2>/dev/null";
    if (std::system(sql.c_str()) != 0) GTEST_SKIP() << "no sqlite3 shell";
    CatalogueOpening o = OpenCatalogue(f.db);
    ASSERT_TRUE(o.catalogue) << o.error;
    EXPECT_FALSE(o.created);
    EXPECT_EQ(Rows(*o.catalogue).size(), 5u);
    LibraryIndex index;
    ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
    EXPECT_EQ(index.features.size(), older.measured ? 5u : 0u);
    for (uint8_t c : index.categories) EXPECT_EQ(c, kNoCategory);
    const ScanReport r = f.Scan(*o.catalogue, true);
    EXPECT_EQ(r.featuresMade, older.measured ? 0 : 5);
    EXPECT_EQ(r.categorized, older.measured ? 5 : 0);
    ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
    ASSERT_EQ(index.categories.size(), 5u);
    for (uint8_t c : index.categories) EXPECT_LT(c, kVoiceCategoryCount);
    EXPECT_TRUE(PutCatalogueTag(*o.catalogue, "Keep", index.voices[0].fingerprint));
    ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
    ASSERT_EQ(index.tags.size(), 1u);
    EXPECT_EQ(index.tags[0].tag, "Keep");
  }
}

// Features another engine or another measurement made (older bytes, of
// another length) are not used and are made again by the next scan that
// makes features; the one after finds nothing to make.
TEST(Scan, FeaturesOfAnotherVersionAreMadeAgain) {
  // Each statement ages one of the two version numbers and leaves the other, so either alone must
  // be enough to rule the features out.
  const char* const kAged[] = {
      "UPDATE features SET engine = engine - 1, vector = zeroblob(120)",
      "UPDATE features SET code = code - 1, vector = zeroblob(120)",
  };
  for (const char* aged : kAged) {
    SCOPED_TRACE(aged);
    Fixture f;
    fs::create_directories(f.dir.path() + "/data");
    {
      CatalogueOpening o = OpenCatalogue(f.db);
      ASSERT_TRUE(o.catalogue);
      EXPECT_EQ(f.Scan(*o.catalogue, true).featuresMade, 5);
    }
    const std::string sql = "sqlite3 '" + f.db.bytes + "' '" + aged + "' 2>/dev/null";
    if (std::system(sql.c_str()) != 0) GTEST_SKIP() << "no sqlite3 shell";
    CatalogueOpening o = OpenCatalogue(f.db);
    ASSERT_TRUE(o.catalogue) << o.error;
    LibraryIndex index;
    ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
    // Outdated features are left out on loading, and their voices are marked as having none, so no
    // query can compare vectors of different lengths.
    EXPECT_TRUE(index.features.empty());
    for (const LibraryVoice& v : index.voices) EXPECT_EQ(v.features, kNoFeatures);
    EXPECT_EQ(f.Scan(*o.catalogue, true).featuresMade, 5);
    ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
    EXPECT_EQ(index.features.size(), 5u);
    for (const LibraryVoice& v : index.voices) EXPECT_NE(v.features, kNoFeatures);
    EXPECT_EQ(f.Scan(*o.catalogue, true).featuresMade, 0);
  }
}

}  // namespace

namespace {

// A stop while the voices' sound is measured (the program ending) ends the
// scan without measuring the rest of the batch, and keeps none of it.
TEST(Scan, AStopWhileMeasuringLeavesTheBatchAtOnce) {
  Fixture f;
  for (int b = 0; b < 70; ++b)
    WriteFileBytes(f.tree + "/many" + std::to_string(b) + ".480", BankBytes("M", 100 + b * 16, 16));
  CatalogueOpening o = OpenCatalogue(f.db);
  ASSERT_TRUE(o.catalogue) << o.error;
  ScanRequest request;
  request.folders = {{f.tree}};
  request.threads = 1;
  ScanProgress progress;
  std::thread stopper([&] {
    while (progress.featuresMade.load() < 1) std::this_thread::yield();
    progress.stop = true;
  });
  ScanFolders(*o.catalogue, request, progress);
  stopper.join();
  ASSERT_GT(progress.featuresDue.load(), 1024);
  EXPECT_LT(progress.featuresMade.load(), 16) << "of a batch of 1024";
  EXPECT_EQ(ListFeaturesDue(*o.catalogue).size(), static_cast<size_t>(progress.featuresDue.load()));
}

}  // namespace
