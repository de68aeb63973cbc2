#pragma once
// Categories by sound: each sound takes the category most of its nearest
// labelled voices have, by their features. The labelled voices are those
// data/categories/labels.tsv names: the example banks' voices and the
// factory voices labelled by hand, and the voices of data/categories/*.480
// drawn per category by bench_categories from its table of archetypes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_index.h"
#include "library/queries.h"

enum class VoiceCategory : uint8_t {
  Keys,
  Organ,
  Brass,
  ReedWind,
  Strings,
  Pad,
  Bass,
  Lead,
  BellMallet,
  Pluck,
  Percussion,
  Fx,
};
constexpr int kVoiceCategoryCount = 12;
extern const char* const kVoiceCategoryNames[kVoiceCategoryCount];

// The labelled voices, in the label table's order: where each is ("banks/
// keys.480:3" under the data directory, "factory:2"), its features.
struct CategoryModel {
  std::vector<std::string> places;
  std::vector<SoundFeatures> features;
  std::vector<VoiceCategory> categories;
  uint64_t labels = 0;  // HashCategoryLabels of the table it was made from
};
// The version of a label table's text as the catalogue keeps it beside
// each sound's category: the text, the engine's and the measurement's
// versions and the vote's rule, so that a change to any asks again.
uint64_t HashCategoryLabels(std::string_view table);
// That of the program's own label table; 0 when it cannot be read.
uint64_t ReadCategoryLabels();
// The label table's text: a comment line or more, "versions ENGINE
// MEASUREMENT", then per voice FILE SLOT CATEGORY FEATURES (hex), split by
// tabs. Features of other versions than the program's are measured again
// from the voices (FILE under dataDirectory; "factory" the factory voices).
// False when the table or a file it names cannot be read.
bool ReadCategoryModel(std::string_view table, const std::string& dataDirectory,
                       CategoryModel& model);
// The same from the program's own data directory (beside the example banks).
bool MakeCategoryModel(CategoryModel& model);
// The data directory the label table's files are under; empty when none.
std::string CategoryDataDirectory();
// The category most of the nearest labelled voices have, each weighing by
// its nearness; leaveOut, a place in the model, is not asked (to validate
// on voices held out).
VoiceCategory CategorizeSound(const CategoryModel& model, const SoundFeatures& features,
                              int leaveOut = -1);
// A category's name, case ignored ("reed/wind", "fx").
bool ParseVoiceCategory(std::string_view name, VoiceCategory& category);

// The voices whose sound falls in the category, in Find's order (by name,
// file and slot). Each sound's category is the one the scan stored
// (LibraryIndex::categories); only those without one (a catalogue a scan
// has not categorized yet, an index made in memory) are asked of the
// model, made at the first such ask and kept.
std::vector<LibraryHit> FindVoicesOfCategory(const LibraryIndex& index, VoiceCategory category);
// The category of one voice's sound, stored or by the same model; false
// when the voice has no features or neither tells.
bool CategorizeVoice(const LibraryIndex& index, uint32_t voice, VoiceCategory& category);
void ResetCategories();
