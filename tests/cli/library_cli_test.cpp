// The library's command line: the rows each query prints (path, slot,
// name, fingerprint, distance, tab-separated) and its exit statuses.
#include "cli/library_cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/voice_fields.h"
#include "driver/banks.h"
#include "driver/catalogue_damage.h"
#include "driver/scoped_env.h"
#include "driver/temp_dir.h"
#include "driver/voices.h"
#include "library/catalogue.h"
#include "library/categories.h"
#include "library/library.h"
#include "library/scan.h"
#include "library/sound_features.h"
#include "library/sound_index.h"
#include "library/voice_prints.h"
#include "midi/voice_dump_codec.h"
#include "platform/host.h"

namespace fs = std::filesystem;

namespace {

VoiceData Voice(int freq, int ar) {
  return VoiceWith({{kModFreq, freq},
                    {kCarFreq, 1},
                    {kModLevel, 20},
                    {kCarAr, ar},
                    {kModAr, 63},
                    {kGlobalLevel, 7}});
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunTavrel(std::vector<std::string> args) {
  ResetPlatformOptions();
  std::vector<char*> argv{const_cast<char*>("tavrel")};
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = RunFromCommandLine(static_cast<int>(argv.size()), argv.data());
  Outcome o{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  ResetPlatformOptions();
  return o;
}

std::string Fp(const VoiceData& v) {
  return FormatFingerprint(FingerprintVoice(v));
}

// A library of its own with one folder: a bank with an "Über Pad" (code
// page 437 0x9A), its renamed copy in a SysEx file, a near neighbour.
struct CliLibrary {
  TempDir dir;
  ScopedEnv data{"XDG_DATA_HOME", (dir.path() + "/data").c_str()};
  std::string tree = dir.path() + "/voices";
  VoiceData pad = Voice(3, 40), near = Voice(4, 40), far = Voice(15, 2);
  CliLibrary() {
    fs::create_directories(tree);
    WriteFileBytes(tree + "/pads.480",
                   Concat({BankRecord("\x9A"
                                      "ber Pad",
                                      pad),
                           BankRecord("Zq Near", near), BankRecord("Zq Far", far)}));
    uint8_t m[kVoiceDumpBytes];
    BuildVoiceDump(pad, 0, m);
    WriteFileBytes(tree + "/copy.syx", Bytes(m, m + kVoiceDumpBytes));
  }
};

TEST(LibraryCli, ScanThenFindPrintsRows) {
  CliLibrary lib;
  const Outcome scan = RunTavrel({"--scan", lib.tree});
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_NE(scan.err.find("Scanned 2 files, read 2, 4 voices"), std::string::npos) << scan.err;
  const Outcome find = RunTavrel({"--find", "über"});
  EXPECT_EQ(find.status, 0);
  EXPECT_EQ(find.out, lib.tree + "/pads.480\t1\tÜber Pad\t" + Fp(lib.pad) + "\n");
  EXPECT_EQ(RunTavrel({"--find", "ZQ"}).out, lib.tree + "/pads.480\t3\tZq Far\t" + Fp(lib.far) +
                                                 "\n" + lib.tree + "/pads.480\t2\tZq Near\t" +
                                                 Fp(lib.near) + "\n");
  const Outcome folders = RunTavrel({"--library-folders"});
  EXPECT_NE(folders.out.find(lib.tree + "\n"), std::string::npos);
}

TEST(LibraryCli, DuplicatesAndNearestRows) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string dup = RunTavrel({"--duplicates"}).out;
  EXPECT_NE(dup.find(lib.tree + "/copy.syx\t1\tcopy\t" + Fp(lib.pad) + "\n" + lib.tree +
                     "/pads.480\t1\tÜber Pad\t" + Fp(lib.pad) + "\n"),
            std::string::npos)
      << dup;
  // The renamed copy first at 0, in both; the query itself is left out.
  for (const char* option : {"--near", "--like"}) {
    const Outcome o = RunTavrel({option, lib.tree + "/pads.480:1"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
              lib.tree + "/copy.syx\t1\tcopy\t" + Fp(lib.pad) + "\t0.0000")
        << option;
    EXPECT_EQ(o.out.find(lib.tree + "/pads.480\t1\t"), std::string::npos) << option;
  }
  const std::string near = RunTavrel({"--near", lib.tree + "/pads.480:1"}).out;
  EXPECT_NE(near.find("/pads.480\t2\tZq Near\t" + Fp(lib.near) + "\t0.0667\n"), std::string::npos)
      << near;
}

// A tag is the sound's: given to the bank's Über Pad it is on its renamed
// copy too; a list keeps the order its voices were tagged in; --untag takes
// it back; --tags counts the voices.
TEST(LibraryCli, TagsFollowTheSoundAndListsKeepTheirOrder) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string pads = lib.tree + "/pads.480";
  const Outcome tag = RunTavrel({"--tag", "Set", pads + ":1", pads + ":3"});
  EXPECT_EQ(tag.status, 0) << tag.err;
  EXPECT_EQ(RunTavrel({"--tag", "Star", lib.tree + "/copy.syx"}).status, 0);
  const std::string padRow = pads + "\t1\tÜber Pad\t" + Fp(lib.pad) + "\n";
  const std::string copyRow = lib.tree + "/copy.syx\t1\tcopy\t" + Fp(lib.pad) + "\n";
  const std::string farRow = pads + "\t3\tZq Far\t" + Fp(lib.far) + "\n";
  EXPECT_EQ(RunTavrel({"--tagged", "Star"}).out, copyRow + padRow);
  EXPECT_EQ(RunTavrel({"--tagged", "Set"}).out, farRow + copyRow + padRow);
  EXPECT_EQ(RunTavrel({"--list", "Set"}).out, copyRow + padRow + farRow);
  EXPECT_EQ(RunTavrel({"--tags"}).out, "Set\t3\nStar\t2\n");
  EXPECT_EQ(RunTavrel({"--untag", "Set", pads + ":3"}).status, 0);
  EXPECT_EQ(RunTavrel({"--list", "Set"}).out, copyRow + padRow);
  EXPECT_EQ(RunTavrel({"--tagged", "None"}).out, "");
  const Outcome bare = RunTavrel({"--tag", "Set"});
  EXPECT_EQ(bare.status, kLibraryNoVoice);
  EXPECT_NE(bare.err.find("needs a voice"), std::string::npos) << bare.err;
  EXPECT_EQ(RunTavrel({"--tag", "Set", pads + ":9"}).status, kLibraryNoVoice);
}

// Paths print as UTF-8 where they are; a tab, a newline, ESC, a byte that is
// no UTF-8 and a backslash as \xHH, so that two paths never give one row and
// each can be read back.
TEST(LibraryCli, RowsEscapeWhatWouldBreakThem) {
  CliLibrary lib;
  uint8_t m[kVoiceDumpBytes];
  BuildVoiceDump(lib.far, 0, m);
  const struct {
    std::string name, shown;
  } kNames[] = {
      {"tab\there.syx", "tab\\x09here.syx"},
      {"line\nbreak.syx", "line\\x0Abreak.syx"},
      {"esc\x1b[31m.syx", "esc\\x1B[31m.syx"},
      {"latin\xe9.syx", "latin\\xE9.syx"},
      {"back\\slash.syx", "back\\x5Cslash.syx"},
      {"caf\xc3\xa9 \xe2\x99\xaa.syx", "caf\xc3\xa9 \xe2\x99\xaa.syx"},
  };
  for (const auto& n : kNames)
    WriteFileBytes(lib.tree + "/" + n.name, Bytes(m, m + kVoiceDumpBytes));
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string dup = RunTavrel({"--duplicates"}).out;
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.shown);
    EXPECT_NE(("\n" + dup).find("\n" + lib.tree + "/" + n.shown + "\t1\t"), std::string::npos)
        << dup;
  }
  // One row a voice: the far voice's group is the six files and the bank.
  const size_t group = dup.find(lib.tree + "/back");
  ASSERT_NE(group, std::string::npos);
  const std::string rows = dup.substr(group, dup.find("\n\n", group) - group);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 6) << rows;
}

// A folder deleted keeps its voices through a rescan (an unmounted disk is
// not a deleted one) until it is forgotten; a folder inside another of the
// library's leaves its files to the other.
TEST(LibraryCli, AForgottenFolderLeavesWithItsVoices) {
  CliLibrary lib;
  const std::string gone = lib.dir.path() + "/gone", inner = lib.tree + "/inner";
  fs::create_directories(gone);
  fs::create_directories(inner);
  WriteFileBytes(gone + "/old.480", BankRecord("Zq Gone", Voice(7, 30)));
  WriteFileBytes(inner + "/in.480", BankRecord("Zq Inner", Voice(8, 30)));
  ASSERT_EQ(RunTavrel({"--scan", lib.tree, gone, inner}).status, 0);
  fs::remove_all(gone);
  EXPECT_EQ(RunTavrel({"--rescan"}).status, 0);
  EXPECT_NE(RunTavrel({"--find", "zq gone"}).out, "");
  const Outcome forget = RunTavrel({"--forget-folder", gone, inner});
  EXPECT_EQ(forget.status, 0) << forget.err;
  EXPECT_EQ(RunTavrel({"--find", "zq gone"}).out, "");
  EXPECT_EQ(RunTavrel({"--find", "zq inner"}).out.substr(0, inner.size()), inner);
  const std::string folders = RunTavrel({"--library-folders"}).out;
  EXPECT_EQ(folders.find(gone), std::string::npos) << folders;
  EXPECT_EQ(folders.find(inner + "\n"), std::string::npos) << folders;
  EXPECT_NE(folders.find(lib.tree + "\n"), std::string::npos) << folders;
  const Outcome again = RunTavrel({"--forget-folder", gone});
  EXPECT_EQ(again.status, kLibraryNoVoice);
  EXPECT_NE(again.err.find("not one of the library's folders"), std::string::npos) << again.err;
}

// A question's answer becomes a file: a bank of its first 16 voices by
// name and bytes, or every voice as a message; a file that cannot be made
// exits 73.
TEST(LibraryCli, AnAnswerBecomesABankOrSysEx) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string bank = lib.dir.path() + "/found.480", syx = lib.dir.path() + "/found.syx";
  EXPECT_EQ(RunTavrel({"--find", "zq", "--out", bank}).status, 0);
  const ReadFile b = ReadVoiceFile({bank});
  ASSERT_EQ(b.voices.size(), 2u);
  EXPECT_EQ(b.voices[0].name.View(), "Zq Far");
  EXPECT_EQ(FingerprintVoice(b.voices[0].data), FingerprintVoice(lib.far));
  EXPECT_EQ(b.voices[1].name.View(), "Zq Near");
  EXPECT_EQ(RunTavrel({"--duplicates", "--out", syx}).status, 0);
  EXPECT_EQ(fs::file_size(syx), 2u * kVoiceDumpBytes);
  const ReadFile m = ReadVoiceFile({syx});
  ASSERT_EQ(m.voices.size(), 2u);
  EXPECT_EQ(FingerprintVoice(m.voices[1].data), FingerprintVoice(lib.pad));
  EXPECT_EQ(RunTavrel({"--find", "zq", "--out", lib.dir.path() + "/no/such/dir/x.480"}).status,
            kLibraryCannotWrite);
  EXPECT_NE(RunTavrel({"--rescan", "--out", bank}).status, 0);
}

// A character the names' code page lacks finds nothing, not every name
// that holds the mark put in its place.
TEST(LibraryCli, FindWithACharacterNoNameCanHoldFindsNothing) {
  CliLibrary lib;
  WriteFileBytes(lib.tree + "/what.480", BankRecord("What?", Voice(9, 9)));
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  EXPECT_NE(RunTavrel({"--find", "?"}).out, "");
  const Outcome o = RunTavrel({"--find", "\xe5\x90\x8d"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
}

// --like compares only voices whose sound was measured, and says how many
// it leaves out.
TEST(LibraryCli, LikeTellsOfTheVoicesNotMeasured) {
  CliLibrary lib;
  {
    Library library;
    ASSERT_TRUE(OpenLibrary(CataloguePath(), library)) << library.error;
    AddCatalogueFolder(*library.catalogue, {lib.tree});
    ScanRequest request;
    request.folders = {{lib.tree}};
    request.features = false;
    ScanProgress progress;
    ScanFolders(*library.catalogue, request, progress);
  }
  const Outcome o = RunTavrel({"--like", lib.tree + "/pads.480:2"});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.err.find("4 voices are not measured yet and are left out"), std::string::npos)
      << o.err;
  EXPECT_EQ(RunTavrel({"--rescan"}).status, 0);
  EXPECT_EQ(RunTavrel({"--like", lib.tree + "/pads.480:2"}).err, "");
}

// A graph kept beside the catalogue answers --like as the whole library
// does (a small graph is exact); only --like loads it, and a damaged one it
// does not use but removes, so that the next scan makes it again.
TEST(LibraryCli, LikeAsksTheKeptGraphAndOnlyLikeLoadsIt) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string whole = RunTavrel({"--like", lib.tree + "/pads.480:2"}).out;
  ASSERT_FALSE(whole.empty());
  const std::string graph = CataloguePath().bytes + ".sounds";
  {
    CatalogueOpening o = OpenCatalogue(CataloguePath());
    ASSERT_TRUE(o.catalogue && KeepSoundIndex(*o.catalogue, CataloguePath(), true, 1, 2));
  }
  ASSERT_TRUE(PathExists(graph));
  EXPECT_EQ(RunTavrel({"--like", lib.tree + "/pads.480:2"}).out, whole);
  Bytes bytes = ReadFileBytes(graph);
  bytes.resize(bytes.size() - 1);
  WriteFileBytes(graph, bytes);
  EXPECT_EQ(RunTavrel({"--find", "pad"}).status, 0);
  EXPECT_TRUE(PathExists(graph)) << "--find does not load the graph";
  EXPECT_EQ(RunTavrel({"--like", lib.tree + "/pads.480:2"}).out, whole);
  EXPECT_FALSE(PathExists(graph)) << "a damaged graph is removed";
}

// --format json: every row an object with all its columns and its sound's
// tags; the groups of --duplicates numbered; --tags an array too.
TEST(LibraryCli, JsonRowsCarryEveryColumnAndTheTags) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  ASSERT_EQ(RunTavrel({"--tag", "Star \"1\"", lib.tree + "/pads.480"}).status, 0);
  const std::string pads =
      "{\"path\":\"" + lib.tree + "/pads.480\",\"slot\":1,\"name\":\"Über Pad\",";
  const std::string copy = "{\"path\":\"" + lib.tree + "/copy.syx\",\"slot\":1,\"name\":\"copy\",";
  // The pad's category as the model gives it.
  CategoryModel model;
  ASSERT_TRUE(MakeCategoryModel(model));
  FeatureRenderer* renderer = MakeFeatureRenderer();
  SoundFeatures padSound;
  MeasureVoice(*renderer, lib.pad, padSound);
  FreeFeatureRenderer(renderer);
  const std::string category =
      kVoiceCategoryNames[static_cast<int>(CategorizeSound(model, padSound))];
  const std::string fp = "\"fingerprint\":\"" + Fp(lib.pad) + "\"";
  const std::string cat = ",\"category\":\"" + category + "\"";
  EXPECT_EQ(RunTavrel({"--find", "über", "--format", "json"}).out,
            "[\n" + pads + fp + cat + ",\"tags\":[\"Star \\\"1\\\"\"]}\n]\n");
  EXPECT_EQ(RunTavrel({"--find", "nothing", "--format", "json"}).out, "[]\n");
  const std::string dup = RunTavrel({"--duplicates", "--format", "json"}).out;
  EXPECT_EQ(dup, "[\n" + copy + fp + ",\"group\":1" + cat + ",\"tags\":[\"Star \\\"1\\\"\"]},\n" +
                     pads + fp + ",\"group\":1" + cat + ",\"tags\":[\"Star \\\"1\\\"\"]}\n]\n");
  const std::string like = RunTavrel({"--like", lib.tree + "/pads.480", "--format", "json"}).out;
  const std::string likeFirst = "[\n" + copy + fp + ",\"distance\":0.0000,";
  EXPECT_EQ(like.substr(0, likeFirst.size()), likeFirst);
  EXPECT_EQ(RunTavrel({"--tags", "--format", "json"}).out,
            "[\n{\"tag\":\"Star \\\"1\\\"\",\"voices\":2}\n]\n");
  EXPECT_NE(RunTavrel({"--find", "x", "--format", "xml"}).status, 0);
}

// Damage the loading does not meet (the pages of the index by fingerprint)
// but a scan's writing does: the catalogue is moved aside and made again
// from its folders, and the scan done, rather than failing every time.
TEST(LibraryCli, DamageFoundWhileWritingIsRepaired) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string db = CataloguePath().bytes;
  const Damage damage = DamageFingerprintIndex(db);
  if (damage == Damage::NoShell) GTEST_SKIP() << "no sqlite3 shell";
  ASSERT_EQ(damage, Damage::Done);
  WriteFileBytes(lib.tree + "/more.480", BankRecord("Zq More", Voice(9, 20)));
  const Outcome rescan = RunTavrel({"--rescan"});
  EXPECT_EQ(rescan.status, 0) << rescan.err;
  EXPECT_NE(rescan.err.find("damaged"), std::string::npos) << rescan.err;
  const std::string found = RunTavrel({"--find", "zq"}).out;
  EXPECT_NE(found.find(lib.tree + "/more.480\t1\tZq More\t"), std::string::npos) << found;
  EXPECT_NE(found.find(lib.tree + "/pads.480\t2\tZq Near\t"), std::string::npos) << found;
  EXPECT_EQ(RunTavrel({"--rescan"}).status, 0);
}

// Every measured voice falls in one category exactly (the example banks'
// in their labelled one), which its JSON row names; a name no category has
// exits 65.
TEST(LibraryCli, EachVoiceIsInOneCategory) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  std::string all;
  int rows = 0;
  for (const char* name : kVoiceCategoryNames) {
    const Outcome o = RunTavrel({"--category", name});
    EXPECT_EQ(o.status, 0) << name;
    all += o.out;
    rows += static_cast<int>(std::count(o.out.begin(), o.out.end(), '\n'));
  }
  const std::string every = RunTavrel({"--find", ""}).out;  // the example banks' too
  EXPECT_EQ(rows, static_cast<int>(std::count(every.begin(), every.end(), '\n'))) << all;
  for (const char* row : {"/pads.480\t1\t", "/pads.480\t2\t", "/pads.480\t3\t", "/copy.syx\t1\t"})
    EXPECT_NE(all.find(row), std::string::npos) << row;
  EXPECT_NE(RunTavrel({"--category", "organ"}).out.find("\tDrawbar Organ\t"), std::string::npos);
  const std::string json = RunTavrel({"--find", "zq far", "--format", "json"}).out;
  const size_t at = json.find("\"category\":\"");
  ASSERT_NE(at, std::string::npos) << json;
  const std::string named = json.substr(at + 12, json.find('"', at + 12) - at - 12);
  EXPECT_NE(RunTavrel({"--category", named}).out.find("\tZq Far\t"), std::string::npos) << named;
  const Outcome bad = RunTavrel({"--category", "Kazoo"});
  EXPECT_EQ(bad.status, kLibraryNoVoice);
  EXPECT_NE(bad.err.find("no category Kazoo"), std::string::npos) << bad.err;
}

TEST(LibraryCli, ExitStatuses) {
  CliLibrary lib;
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--near", lib.tree + "/pads.480:4"}, 65},  {{"--like", lib.tree + "/pads.480:0"}, 65},
      {{"--near", lib.tree + "/missing.480"}, 66}, {{"--scan", lib.tree + "/missing"}, 66},
      {{"--near", lib.tree + "/pads.480:3"}, 0},   {{"--find", "x", "--duplicates"}, 64},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunTavrel(c.args).status, c.status) << c.args[0] << " " << c.args[1];
}

// A folder scanned again by another name (a link to it, or to a folder
// below it) is the same folder: its voices are not catalogued twice.
TEST(LibraryCli, ASecondNameOfAFolderDoesNotDoubleItsVoices) {
  CliLibrary lib;
  fs::create_directories(lib.tree + "/sub");
  WriteFileBytes(lib.tree + "/sub/more.480", BankRecord("Zq More", Voice(9, 20)));
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string before = RunTavrel({"--find", "zq"}).out;
  ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), 3) << before;
  fs::create_directory_symlink(lib.tree, lib.dir.path() + "/alias");
  fs::create_directory_symlink(lib.tree + "/sub", lib.dir.path() + "/subalias");
  for (const char* name : {"/alias", "/subalias", "/alias/"}) {
    SCOPED_TRACE(name);
    const Outcome scan = RunTavrel({"--scan", lib.dir.path() + name});
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(RunTavrel({"--find", "zq"}).out, before);
  }
  const std::string folders = RunTavrel({"--library-folders"}).out;
  EXPECT_EQ(folders.find(lib.dir.path() + "/alias"), std::string::npos) << folders;
  // Forgotten by its other name too; the folder below it, added by its own
  // other name, stays.
  EXPECT_EQ(RunTavrel({"--forget-folder", lib.dir.path() + "/alias"}).status, 0);
  EXPECT_EQ(RunTavrel({"--find", "zq"}).out,
            lib.tree + "/sub/more.480\t1\tZq More\t" + Fp(Voice(9, 20)) + "\n");
}

// A library file of no bytes (a disk that filled, a copy cut short) is
// taken as a new library, and said so.
TEST(LibraryCli, AnEmptyLibraryFileIsMadeNewWithAWord) {
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string db = CataloguePath().bytes;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
  WriteFileBytes(db, {});
  const Outcome o = RunTavrel({"--find", "Drawbar"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("tavrel: the library " + db + " was empty; it is made new"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.out.find("Drawbar Organ"), std::string::npos) << "the example banks scanned";
  EXPECT_EQ(RunTavrel({"--find", "Drawbar"}).err, "") << "said once";
}

// A library in a directory the user may not write (a shared one, a
// read-only disk) still answers every question; a scan says why it cannot
// write it.
TEST(LibraryCli, AReadOnlyLibraryStillAnswers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string db = CataloguePath().bytes;
  const std::string home = fs::path(db).parent_path().string();
  for (std::string d = home; d.size() > lib.dir.path().size();
       d = fs::path(d).parent_path().string())
    fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(lib.dir.path(), fs::perms::all);
  fs::permissions(lib.tree, fs::perms::all);
  for (const auto& e : fs::directory_iterator(home))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
  const std::string found = RunTavrel({"--find", "zq"}).out;
  ASSERT_FALSE(found.empty());
  {
    ActAsOrdinaryUser nobody;
    for (const std::vector<std::string>& question : {std::vector<std::string>{"--find", "zq"},
                                                     {"--near", lib.tree + "/pads.480:2"},
                                                     {"--duplicates"},
                                                     {"--like", lib.tree + "/pads.480:2"}}) {
      SCOPED_TRACE(question[0]);
      const Outcome o = RunTavrel(question);
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_FALSE(o.out.empty());
      if (question[0] == "--find") {
        EXPECT_EQ(o.out, found);
      }
    }
    const Outcome scan = RunTavrel({"--rescan"});
    EXPECT_EQ(scan.status, 66);
    EXPECT_NE(scan.err.find("cannot be written"), std::string::npos) << scan.err;
  }
  EXPECT_EQ(RunTavrel({"--rescan"}).status, 0) << "writable again for its owner";
}

#ifndef _WIN32  // chown: files of another owner
// A companion file of the library left read-only (-shm at 0444) while the
// library may be written does not keep every scan from writing it.
TEST(LibraryCli, AReadOnlyCompanionDoesNotKeepTheLibraryReadOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  CliLibrary lib;
  ASSERT_EQ(RunTavrel({"--scan", lib.tree}).status, 0);
  const std::string db = CataloguePath().bytes;
  fs::permissions(lib.dir.path(), fs::perms::all);
  for (const auto& e : fs::recursive_directory_iterator(lib.dir.path()))
    ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
  WriteFileBytes(db + "-shm", {});
  ASSERT_EQ(chown((db + "-shm").c_str(), 65534, 65534), 0);
  fs::permissions(db + "-shm",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteFileBytes(lib.tree + "/more.480", BankRecord("Zq More", Voice(9, 20)));
  ASSERT_EQ(chown((lib.tree + "/more.480").c_str(), 65534, 65534), 0);
  ActAsOrdinaryUser nobody;
  const Outcome scan = RunTavrel({"--rescan"});
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_NE(RunTavrel({"--find", "zq more"}).out.find("\tZq More\t"), std::string::npos);
}
#endif

TEST(LibraryCli, ALibraryThatCannotBeMadeExits66) {
  TempDir dir;
  WriteFileBytes(dir.path() + "/file", {1});
  ScopedEnv data("XDG_DATA_HOME", (dir.path() + "/file").c_str());
  const Outcome o = RunTavrel({"--find", "a"});
  EXPECT_EQ(o.status, 66);
  EXPECT_NE(o.err.find("cannot open the library"), std::string::npos);
}

TEST(LibraryCli, ScanTakesEveryFolderUpToTheNextOption) {
  CliLibrary lib;
  fs::create_directories(lib.tree + "2");
  EXPECT_EQ(RunTavrel({"--scan", lib.tree, lib.tree + "2"}).status, 0);
  const std::string folders = RunTavrel({"--library-folders"}).out;
  EXPECT_NE(folders.find(lib.tree + "\n"), std::string::npos);
  EXPECT_NE(folders.find(lib.tree + "2\n"), std::string::npos);
}

}  // namespace

// The questions' options in the usage text, one line each as ever.
TEST(LibraryCli, TheUsageTextListsEachQuestion) {
  const std::string out = RunTavrel({"--help"}).out;
  for (const char* line : {
           "  --find TEXT        list the library's voices whose names contain TEXT\n",
           "  --duplicates       list the library's copies of one voice, whatever their names\n",
           "  --same-names       list the library's voices of one name that differ\n",
           "  --near FILE[:SLOT] list the library's voices nearest to a voice by its parameters\n",
           "  --like FILE[:SLOT] list the library's voices that sound most like a voice\n",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line;
}

// A scan's standard error: progress lines while it runs, then its report:
// the last count, the folders it could not enter, the files it could not
// read with why.
TEST(LibraryCli, AScanWritesItsProgressThenItsReport) {
  CliLibrary lib;
  WriteFileBytes(lib.tree + "/broken.480", Bytes(20, 1));
  fs::create_directories(lib.tree + "2");
  ASSERT_EQ(RunTavrel({"--scan", lib.tree + "2", lib.tree}).status, 0);
  fs::remove(lib.tree + "2");
  WriteFileBytes(lib.tree + "/broken.480", Bytes(30, 1));
  const Outcome o = RunTavrel({"--rescan"});
  EXPECT_EQ(o.status, 0);
  // The example banks' folder is one of the library's too: the count of
  // files looked at is theirs and these.
  const std::string report =
      " files, read 1, 0 voices, 1 unreadable\n"
      "tavrel: " +
      lib.tree + "2: cannot be entered; its voices are kept\n" + "tavrel: unreadable: " + lib.tree +
      "/broken.480: no whole voice record\n";
  ASSERT_GE(o.err.size(), report.size());
  EXPECT_EQ(o.err.substr(o.err.size() - report.size()), report) << o.err;
  const std::string lines = o.err.substr(0, o.err.size() - report.size());
  for (size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
    EXPECT_EQ(lines.compare(at, 16, "tavrel: Scanned "), 0) << o.err;
    if (lines.find('\n', at) == std::string::npos) break;
  }
  EXPECT_FALSE(HostTimerSet(kTimerLibraryScan)) << "a look left set";
}
