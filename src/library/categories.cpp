#include "library/categories.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "library/scan.h"
#include "platform/example_banks.h"

const char* const kVoiceCategoryNames[kVoiceCategoryCount] = {
    "Keys", "Organ", "Brass",       "Reed/Wind", "Strings",    "Pad",
    "Bass", "Lead",  "Bell/Mallet", "Pluck",     "Percussion", "FX"};

namespace {

using enum VoiceCategory;

}  // namespace

const LabelledVoice kLabelledVoices[64] = {
    {"keys.480", 1, Keys},
    {"keys.480", 2, Keys},
    {"keys.480", 3, Keys},
    {"keys.480", 4, Keys},
    {"keys.480", 5, Keys},
    {"keys.480", 6, Keys},
    {"keys.480", 7, Keys},
    {"keys.480", 8, Keys},
    {"keys.480", 9, Keys},
    {"keys.480", 10, Keys},
    {"keys.480", 11, Keys},
    {"keys.480", 12, Keys},
    {"keys.480", 13, Keys},
    {"keys.480", 14, Pluck},
    {"keys.480", 15, Pluck},
    {"keys.480", 16, Pluck},
    {"organs.480", 1, Organ},
    {"organs.480", 2, Organ},
    {"organs.480", 3, Organ},
    {"organs.480", 4, Organ},
    {"organs.480", 5, Organ},
    {"organs.480", 6, Organ},
    {"organs.480", 7, Organ},
    {"organs.480", 8, ReedWind},
    {"organs.480", 9, BellMallet},
    {"organs.480", 10, BellMallet},
    {"organs.480", 11, BellMallet},
    {"organs.480", 12, BellMallet},
    {"organs.480", 13, BellMallet},
    {"organs.480", 14, BellMallet},
    {"organs.480", 15, BellMallet},
    {"organs.480", 16, BellMallet},
    {"ensemble.480", 1, Brass},
    {"ensemble.480", 2, Brass},
    {"ensemble.480", 3, Brass},
    {"ensemble.480", 4, Brass},
    {"ensemble.480", 5, Brass},
    {"ensemble.480", 6, Brass},
    {"ensemble.480", 7, ReedWind},
    {"ensemble.480", 8, Brass},
    {"ensemble.480", 9, Strings},
    {"ensemble.480", 10, Strings},
    {"ensemble.480", 11, Strings},
    {"ensemble.480", 12, Pluck},
    {"ensemble.480", 13, Pad},
    {"ensemble.480", 14, Pad},
    {"ensemble.480", 15, Pad},
    {"ensemble.480", 16, Pad},
    {"basslead.480", 1, Bass},
    {"basslead.480", 2, Bass},
    {"basslead.480", 3, Bass},
    {"basslead.480", 4, Bass},
    {"basslead.480", 5, Bass},
    {"basslead.480", 6, Bass},
    {"basslead.480", 7, Lead},
    {"basslead.480", 8, Lead},
    {"basslead.480", 9, Lead},
    {"basslead.480", 10, Lead},
    {"basslead.480", 11, Lead},
    {"basslead.480", 12, Percussion},
    {"basslead.480", 13, Percussion},
    {"basslead.480", 14, Percussion},
    {"basslead.480", 15, Fx},
    {"basslead.480", 16, Fx},
};

bool MakeCategoryModel(CategoryModel& model) {
  model = CategoryModel{};
  const DiskPath examples = ExampleDirectory();
  if (examples.bytes.empty()) return false;
  FeatureRenderer* renderer = MakeFeatureRenderer();
  std::string bank;
  ReadFile read;
  bool ok = true;
  for (const LabelledVoice& l : kLabelledVoices) {
    if (bank != l.bank) {
      bank = l.bank;
      read = ReadVoiceFile({examples.bytes + "/" + bank});
    }
    if (l.slot > read.voices.size()) {
      ok = false;
      break;
    }
    SoundFeatures f;
    MeasureVoice(*renderer, read.voices[l.slot - 1u].data, f);
    model.features.push_back(f);
    model.categories.push_back(l.category);
  }
  FreeFeatureRenderer(renderer);
  return ok;
}

VoiceCategory CategorizeSound(const CategoryModel& model, const SoundFeatures& features,
                              int leaveOut) {
  bool any = false;
  float best = 0;
  VoiceCategory category = VoiceCategory::Keys;
  for (size_t k = 0; k < model.features.size(); ++k) {
    if (static_cast<int>(k) == leaveOut) continue;
    const float d = FeatureDistance(features.bytes, model.features[k].bytes);
    if (!any || d < best) {
      any = true;
      best = d;
      category = model.categories[k];
    }
  }
  return category;
}

bool ParseVoiceCategory(std::string_view name, VoiceCategory& category) {
  for (int c = 0; c < kVoiceCategoryCount; ++c) {
    const std::string_view known = kVoiceCategoryNames[c];
    if (known.size() == name.size() &&
        std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      category = static_cast<VoiceCategory>(c);
      return true;
    }
  }
  return false;
}

namespace {

// The model, made at the first question that needs it.
struct CategoryState {
  bool tried = false, made = false;
  CategoryModel model;
};
CategoryState gCategories;

const CategoryModel* Model() {
  CategoryState& s = gCategories;
  if (!s.tried) {
    s.tried = true;
    s.made = MakeCategoryModel(s.model);
  }
  return s.made ? &s.model : nullptr;
}

}  // namespace

void ResetCategories() {
  gCategories = CategoryState{};
}

std::vector<LibraryHit> FindVoicesOfCategory(const LibraryIndex& index, VoiceCategory category) {
  const CategoryModel* model = Model();
  if (!model) return {};
  std::vector<bool> in(index.features.size());
  for (size_t f = 0; f < index.features.size(); ++f)
    in[f] = CategorizeSound(*model, index.features[f]) == category;
  std::vector<uint32_t> found;
  for (uint32_t v = 0; v < index.voices.size(); ++v)
    if (index.voices[v].features != kNoFeatures &&
        in[static_cast<size_t>(index.voices[v].features)])
      found.push_back(v);
  std::sort(found.begin(), found.end(), [&](uint32_t a, uint32_t b) {
    const LibraryVoice &va = index.voices[a], &vb = index.voices[b];
    if (va.name.View() != vb.name.View()) return va.name.View() < vb.name.View();
    if (va.file != vb.file) return index.files[va.file].path < index.files[vb.file].path;
    return va.slot < vb.slot;
  });
  std::vector<LibraryHit> hits;
  hits.reserve(found.size());
  for (uint32_t v : found) hits.push_back({v, 0});
  return hits;
}

bool CategorizeVoice(const LibraryIndex& index, uint32_t voice, VoiceCategory& category) {
  const CategoryModel* model = Model();
  const int32_t f = index.voices[voice].features;
  if (!model || f == kNoFeatures) return false;
  category = CategorizeSound(*model, index.features[static_cast<size_t>(f)]);
  return true;
}
