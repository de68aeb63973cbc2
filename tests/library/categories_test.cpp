// Categories by sound: the label table is read (its stored features those
// the voices measure now, or measured again when the versions differ), the
// nearest labelled voices vote by nearness, names are read in any case, and
// a library's voices are answered by the model's category.
#include "library/categories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "driver/measure_voice.h"
#include "instrument/factory_voices.h"
#include "instrument/fm_engine.h"
#include "library/scan.h"

namespace {

std::string Hex(const SoundFeatures& f) {
  std::string hex;
  char two[3];
  for (uint8_t b : f.bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

std::string Versions(int engine, int measurement) {
  return "# labelled voices\nversions\t" + std::to_string(engine) + "\t" +
         std::to_string(measurement) + "\n";
}

TEST(Categories, TheLabelTableHoldsEveryCategoryMeasuredAsNow) {
  CategoryModel model;
  ASSERT_TRUE(MakeCategoryModel(model));
  // The example banks first, labelled by hand as docs/banks.md names them.
  ASSERT_GT(model.features.size(), 400u);
  const struct {
    size_t row;
    const char* place;
    VoiceCategory category;
  } kRows[] = {
      {0, "banks/keys.480:1", VoiceCategory::Keys},
      {16, "banks/organs.480:1", VoiceCategory::Organ},
      {38, "banks/ensemble.480:7", VoiceCategory::ReedWind},
      {60, "banks/basslead.480:13", VoiceCategory::Percussion},
      {67, "factory:4", VoiceCategory::Bass},
  };
  for (const auto& r : kRows) {
    EXPECT_EQ(model.places[r.row], r.place);
    EXPECT_EQ(model.categories[r.row], r.category) << r.place;
  }
  for (int c = 0; c < kVoiceCategoryCount; ++c)
    EXPECT_GE(
        std::count(model.categories.begin(), model.categories.end(), static_cast<VoiceCategory>(c)),
        32)
        << kVoiceCategoryNames[c];
  // Every stored row is what its voice measures now: a change to the
  // engine or the measurement wants bench_categories --write data.
  const std::string data = CategoryDataDirectory();
  std::string bank;
  ReadFile read;
  for (size_t k = 0; k < model.places.size(); k += 7) {
    SCOPED_TRACE(model.places[k]);
    const std::string& place = model.places[k];
    const size_t colon = place.rfind(':');
    const int slot = std::stoi(place.substr(colon + 1));
    VoiceData voice;
    if (place.rfind("factory:", 0) == 0) {
      voice = kFactoryVoices[slot - 1];
    } else {
      if (bank != place.substr(0, colon)) {
        bank = place.substr(0, colon);
        read = ReadVoiceFile({data + "/" + bank});
      }
      ASSERT_LE(static_cast<size_t>(slot), read.voices.size());
      voice = read.voices[static_cast<size_t>(slot) - 1].data;
    }
    EXPECT_EQ(Hex(MeasureOne(voice)), Hex(model.features[k]));
  }
}

// Features of another version are not trusted: the voice is measured again.
TEST(Categories, FeaturesOfAnotherVersionAreMeasuredAgain) {
  const SoundFeatures bell = MeasureOne(kFactoryVoices[2]);
  SoundFeatures stale{};
  const std::string row = "factory\t3\tBell/Mallet\t" + Hex(stale) + "\n";
  CategoryModel model;
  ASSERT_TRUE(
      ReadCategoryModel(Versions(kFmEngineVersion, kSoundFeaturesVersion) + row, "", model));
  EXPECT_EQ(Hex(model.features[0]), Hex(stale));
  ASSERT_TRUE(
      ReadCategoryModel(Versions(kFmEngineVersion - 1, kSoundFeaturesVersion) + row, "", model));
  EXPECT_EQ(Hex(model.features[0]), Hex(bell));
  EXPECT_EQ(model.places[0], "factory:3");
  // Rows that cannot be read make no model.
  const struct {
    const char* row;
    bool current;  // the versions the program's: the features read, not measured
  } kBad[] = {
      {"factory\t3\tBell\t", false},        // no such category
      {"factory\tthree\tPad\t", false},     // no slot
      {"factory\t9\tPad\t", false},         // no such factory voice
      {"banks/none.480\t1\tPad\t", false},  // no such file
      {"factory\t3\tPad\t00", true},        // features cut short
  };
  for (const auto& bad : kBad) {
    SCOPED_TRACE(bad.row);
    EXPECT_FALSE(ReadCategoryModel(
        Versions(bad.current ? kFmEngineVersion : 0, kSoundFeaturesVersion) + bad.row, "/nowhere",
        model));
  }
  EXPECT_FALSE(ReadCategoryModel(row, "", model));  // no versions line
}

// One labelled voice nearest of one category, four a little further of
// another: the four outvote it.
TEST(Categories, TheNearestVoicesVoteByNearness) {
  SoundFeatures asked{}, near{}, further{};
  near.bytes[kFeatureBytes - 1] = 1;     // a contour byte: distance 3
  further.bytes[kFeatureBytes - 1] = 4;  // 12
  CategoryModel model;
  model.features = {near, further, further, further, further};
  model.categories = {VoiceCategory::Lead, VoiceCategory::Organ, VoiceCategory::Organ,
                      VoiceCategory::Organ, VoiceCategory::Organ};
  model.places.assign(5, "x");
  EXPECT_EQ(CategorizeSound(model, asked), VoiceCategory::Organ);
  EXPECT_EQ(CategorizeSound(model, near), VoiceCategory::Organ);
  // The two alone: the nearer wins.
  model.features.resize(2);
  model.categories.resize(2);
  EXPECT_EQ(CategorizeSound(model, asked), VoiceCategory::Lead);
  EXPECT_EQ(CategorizeSound(model, asked, 0), VoiceCategory::Organ);  // the Lead held out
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
TEST(Categories, ALibrarysVoicesByTheNearestLabelledSounds) {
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
  // The same library measured anew (as many sounds): asked again, not the
  // answer kept from before.
  index.features[1] = model.features[16];
  EXPECT_EQ(FindVoicesOfCategory(index, VoiceCategory::Organ).size(), 3u);
  EXPECT_TRUE(FindVoicesOfCategory(index, VoiceCategory::Percussion).empty());
}

}  // namespace
