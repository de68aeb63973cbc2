// Categories by sound: the labelled example voices each fall in their own
// category, names read in any case, and a library's voices are answered by
// the category of the nearest labelled sound.
#include "library/categories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(Categories, EveryLabelledVoiceIsMeasuredAndFallsInItsOwnCategory) {
  CategoryModel model;
  ASSERT_TRUE(MakeCategoryModel(model));
  ASSERT_EQ(model.features.size(), std::size(kLabelledVoices));
  for (size_t k = 0; k < model.features.size(); ++k) {
    SCOPED_TRACE(std::string(kLabelledVoices[k].bank) + ":" +
                 std::to_string(kLabelledVoices[k].slot));
    EXPECT_EQ(CategorizeSound(model, model.features[k]), kLabelledVoices[k].category);
  }
  // Every category has a labelled voice.
  for (int c = 0; c < kVoiceCategoryCount; ++c)
    EXPECT_NE(
        std::find(model.categories.begin(), model.categories.end(), static_cast<VoiceCategory>(c)),
        model.categories.end())
        << kVoiceCategoryNames[c];
}

TEST(Categories, NamesAreReadInAnyCase) {
  const struct {
    const char* name;
    bool known;
    VoiceCategory category;
  } kNames[] = {
      {"Keys", true, VoiceCategory::Keys},  {"reed/wind", true, VoiceCategory::ReedWind},
      {"fx", true, VoiceCategory::Fx},      {"BELL/MALLET", true, VoiceCategory::BellMallet},
      {"Reed", false, VoiceCategory::Keys}, {"", false, VoiceCategory::Keys},
  };
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.name);
    VoiceCategory c = VoiceCategory::Keys;
    EXPECT_EQ(ParseVoiceCategory(n.name, c), n.known);
    if (n.known) {
      EXPECT_EQ(c, n.category);
    }
  }
}

// A library of two sounds: one measured as the labelled Drawbar Organ is,
// the other as the Snare Drum; voices without features are in none.
TEST(Categories, ALibrarysVoicesByTheNearestLabelledSound) {
  CategoryModel model;
  ASSERT_TRUE(MakeCategoryModel(model));
  LibraryIndex index;
  index.files = {{"/lib/a.480", VoiceFileKind::Bank}};
  index.features = {model.features[16], model.features[60]};  // organs.480:1, basslead.480:13
  for (int32_t f : {1, 0, kNoFeatures, 0}) {
    LibraryVoice v{};
    v.slot = static_cast<uint16_t>(index.voices.size() + 1);
    v.name.Assign("V" + std::to_string(v.slot));
    v.features = f;
    index.voices.push_back(v);
  }
  const std::vector<LibraryHit> organs = FindVoicesOfCategory(index, VoiceCategory::Organ);
  ASSERT_EQ(organs.size(), 2u);
  EXPECT_EQ(organs[0].voice, 1u);
  EXPECT_EQ(organs[1].voice, 3u);
  EXPECT_EQ(FindVoicesOfCategory(index, VoiceCategory::Percussion).size(), 1u);
  VoiceCategory c;
  EXPECT_FALSE(CategorizeVoice(index, 2, c));
  ASSERT_TRUE(CategorizeVoice(index, 0, c));
  EXPECT_EQ(c, VoiceCategory::Percussion);
}

}  // namespace
