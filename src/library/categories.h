#pragma once
// Categories by sound: each sound takes the category of the nearest by its
// features among the example banks' voices, which the table in
// categories.cpp labels by what docs/banks.md says each one is.
#include <cstdint>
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

// A labelled voice: its bank file among the example banks, its slot.
struct LabelledVoice {
  const char* bank;
  uint8_t slot;
  VoiceCategory category;
};
extern const LabelledVoice kLabelledVoices[64];

// The labelled voices measured, in the table's order.
struct CategoryModel {
  std::vector<SoundFeatures> features;
  std::vector<VoiceCategory> categories;
};
// False when the example banks cannot be read.
bool MakeCategoryModel(CategoryModel& model);
// The category of the labelled voice nearest by sound; leaveOut, a place in
// the model, is not asked (to validate on voices held out).
VoiceCategory CategorizeSound(const CategoryModel& model, const SoundFeatures& features,
                              int leaveOut = -1);
// A category's name, case ignored ("reed/wind", "fx").
bool ParseVoiceCategory(std::string_view name, VoiceCategory& category);

// The voices whose sound falls in the category, in Find's order (by name,
// file and slot); the model made at the first ask and kept.
std::vector<LibraryHit> FindVoicesOfCategory(const LibraryIndex& index, VoiceCategory category);
// The category of one voice's sound, by the same model; false when the
// voice has no features or there is no model.
bool CategorizeVoice(const LibraryIndex& index, uint32_t voice, VoiceCategory& category);
void ResetCategories();
