// Each sound's category kept in the catalogue: made by the scan as the
// sound is measured, read back by the questions, and made again when the
// labelled set that gave it is another than the program's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/temp_dir.h"
#include "library/catalogue.h"
#include "library/categories.h"
#include "library/scan.h"
#include "platform/example_banks.h"

namespace fs = std::filesystem;

namespace {

// The example banks (64 voices of many kinds) as a library folder.
struct Library {
  TempDir dir;
  std::string tree = dir.path() + "/tree";
  DiskPath db = {dir.path() + "/data/library.sqlite"};
  CatalogueHandle catalogue;
  Library() {
    fs::create_directories(tree);
    fs::copy(ExampleDirectory().bytes, tree);
    CatalogueOpening o = OpenCatalogue(db);
    catalogue = std::move(o.catalogue);
  }
  ScanReport Scan() {
    ScanRequest request;
    request.folders = {{tree}};
    ScanProgress progress;
    return ScanFolders(*catalogue, request, progress);
  }
  LibraryIndex Load() {
    LibraryIndex index;
    EXPECT_TRUE(LoadLibraryIndex(*catalogue, index));
    return index;
  }
};

// The categories the model gives the index's sounds, as asked in memory.
std::vector<uint8_t> AskModel(const LibraryIndex& index) {
  CategoryModel model;
  EXPECT_TRUE(MakeCategoryModel(model));
  std::vector<uint8_t> asked;
  for (const SoundFeatures& f : index.features)
    asked.push_back(static_cast<uint8_t>(CategorizeSound(model, f)));
  return asked;
}

// Every category's voices, as FindVoicesOfCategory answers.
std::vector<std::vector<uint32_t>> AnswerEvery(const LibraryIndex& index) {
  std::vector<std::vector<uint32_t>> answers;
  for (int c = 0; c < kVoiceCategoryCount; ++c) {
    answers.emplace_back();
    for (const LibraryHit& h : FindVoicesOfCategory(index, static_cast<VoiceCategory>(c)))
      answers.back().push_back(h.voice);
  }
  return answers;
}

// The fingerprint of each of the index's sounds.
std::vector<VoiceFingerprint> SoundPrints(const LibraryIndex& index) {
  std::vector<VoiceFingerprint> prints(index.features.size());
  for (const LibraryVoice& v : index.voices)
    if (v.features != kNoFeatures) prints[static_cast<size_t>(v.features)] = v.fingerprint;
  return prints;
}

TEST(StoredCategories, AScanStoresWhatTheModelGivesAndTheAnswersAreTheSame) {
  Library library;
  ASSERT_TRUE(library.catalogue);
  const ScanReport r = library.Scan();
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.categorized, 0);  // each made with its features
  const LibraryIndex index = library.Load();
  ASSERT_FALSE(index.features.empty());
  EXPECT_EQ(index.categories, AskModel(index));
  // The answers from the stored categories are those of the model asked
  // in memory, as an index without them (made in memory) is answered.
  LibraryIndex unstored = library.Load();
  unstored.categories.clear();
  EXPECT_EQ(AnswerEvery(index), AnswerEvery(unstored));
  int kinds = 0;
  for (const std::vector<uint32_t>& voices : AnswerEvery(index)) kinds += !voices.empty();
  EXPECT_GE(kinds, 4) << "the example banks are of many kinds";
  // Nothing is due the next time.
  EXPECT_EQ(library.Scan().categorized, 0);
}

// A category in the catalogue is what the questions answer; one given by
// another labelled set is not believed, the sound asked of the model
// until the next scan gives it again.
TEST(StoredCategories, AnotherLabelledSetsCategoriesAreMadeAgain) {
  Library library;
  ASSERT_TRUE(library.catalogue);
  ASSERT_FALSE(library.Scan().failed);
  LibraryIndex index = library.Load();
  const std::vector<uint8_t> right = index.categories;
  const std::vector<std::vector<uint32_t>> answers = AnswerEvery(index);
  const std::vector<VoiceFingerprint> prints = SoundPrints(index);
  const uint64_t labels = ReadCategoryLabels();
  ASSERT_NE(labels, 0u);
  // Every sound called FX by the current labelled set: so answered.
  for (VoiceFingerprint p : prints)
    ASSERT_TRUE(
        PutSoundCategory(*library.catalogue, p, {static_cast<uint8_t>(VoiceCategory::Fx), labels}));
  index = library.Load();
  EXPECT_EQ(FindVoicesOfCategory(index, VoiceCategory::Fx).size(), index.voices.size());
  VoiceCategory c;
  ASSERT_TRUE(CategorizeVoice(index, 0, c));
  EXPECT_EQ(c, VoiceCategory::Fx);
  // The same by another labelled set: asked of the model instead.
  for (VoiceFingerprint p : prints)
    ASSERT_TRUE(PutSoundCategory(*library.catalogue, p,
                                 {static_cast<uint8_t>(VoiceCategory::Fx), labels + 1}));
  index = library.Load();
  for (uint8_t stored : index.categories) EXPECT_EQ(stored, kNoCategory);
  EXPECT_EQ(AnswerEvery(index), answers);
  // The next scan gives them again, without measuring.
  const ScanReport r = library.Scan();
  EXPECT_EQ(r.featuresMade, 0);
  EXPECT_EQ(r.categorized, static_cast<int>(prints.size()));
  index = library.Load();
  EXPECT_EQ(index.categories, right);
  EXPECT_EQ(library.Scan().categorized, 0);
}

// A catalogue of the schema before categories that this process may not
// bring up to date (a read-only directory) still answers, by the model.
TEST(StoredCategories, AReadOnlyCatalogueFromBeforeCategoriesStillAnswers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Library library;
  ASSERT_TRUE(library.catalogue);
  ASSERT_FALSE(library.Scan().failed);
  const std::vector<std::vector<uint32_t>> answers = AnswerEvery(library.Load());
  library.catalogue.reset();
  const std::string sql = "sqlite3 '" + library.db.bytes +
                          "' 'ALTER TABLE features DROP COLUMN category;"
                          " ALTER TABLE features DROP COLUMN labels; PRAGMA user_version = 3;'"
                          " 2>/dev/null";
  if (std::system(sql.c_str()) != 0) GTEST_SKIP() << "no sqlite3 shell";
  const fs::path data = fs::path(library.db.bytes).parent_path();
  fs::permissions(library.dir.path(), fs::perms::all);
  fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const auto& e : fs::directory_iterator(data))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
  ActAsOrdinaryUser nobody;
  CatalogueOpening o = OpenCatalogue(library.db);
  ASSERT_TRUE(o.catalogue) << o.error;
  LibraryIndex index;
  ASSERT_TRUE(LoadLibraryIndex(*o.catalogue, index));
  ASSERT_FALSE(index.features.empty());
  for (uint8_t stored : index.categories) EXPECT_EQ(stored, kNoCategory);
  EXPECT_EQ(AnswerEvery(index), answers);
}

// The version changes with the table's text, so that a label changed by
// hand or a table written again is told.
TEST(StoredCategories, TheLabelledSetsVersionFollowsItsText) {
  const std::string table = "versions\t3\t4\nbanks/keys.480\t1\tKeys\t00\n";
  EXPECT_EQ(HashCategoryLabels(table), HashCategoryLabels(table));
  EXPECT_NE(HashCategoryLabels(table), HashCategoryLabels(table + "x"));
  std::string relabelled = table;
  relabelled.replace(relabelled.find("Keys"), 4, "Bass");
  EXPECT_NE(HashCategoryLabels(table), HashCategoryLabels(relabelled));
  EXPECT_NE(HashCategoryLabels(""), 0u);
}

}  // namespace
