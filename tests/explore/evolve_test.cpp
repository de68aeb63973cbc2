// Evolve: children that sound and differ from their parents, crossovers
// made of the parents' groups, names that tell the lineage.
#include "explore/evolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "driver/voices.h"
#include "explore/example_voices.h"
#include "explore/voice_sound.h"
#include "instrument/fm_engine.h"

namespace {

// The loudest sample of the voice's note rendered as --render does, apart
// from the check Evolve uses.
double RenderedPeak(FmEngine& engine, const VoiceData& v, std::vector<float>& frames) {
  const int n = FmRenderNote(engine, kFmDefaultSampleRate, v.bytes, 60, 0.5, frames.data(),
                             static_cast<int>(frames.size() / 2));
  double peak = 0;
  for (int i = 0; i < 2 * n; ++i) peak = std::max(peak, std::fabs(static_cast<double>(frames[i])));
  return peak;
}

// Four children of each example voice, and four of each neighbouring pair:
// every one heard and none the same as a parent.
TEST(Evolve, ChildrenOfTheExampleVoicesSoundAndDifferFromTheirParents) {
  const std::vector<VoiceSlot> voices = ExampleVoices();
  FmEngineHandle engine = MakeFmEngine();
  std::vector<float> frames(2 * static_cast<size_t>(FmRenderMaxFrames(kFmDefaultSampleRate)));
  ExploreRng rng(5);
  int silent = 0, sameAsParent = 0, children = 0;
  for (size_t i = 0; i < voices.size(); ++i) {
    for (const int parents : {1, 2}) {
      const VoiceSlot pair[] = {voices[i], voices[(i + 1) % voices.size()]};
      EvolveRequest r;
      r.parents = pair;
      r.parentCount = parents;
      r.count = 4;
      VoiceSlot out[kEvolveChildren];
      ASSERT_TRUE(EvolveChildren(r, rng, out));
      for (int c = 0; c < r.count; ++c, ++children) {
        if (RenderedPeak(*engine, out[c].data, frames) < kSilentPeak) ++silent;
        for (int p = 0; p < parents; ++p) sameAsParent += SameFields(out[c].data, pair[p].data);
      }
    }
  }
  EXPECT_EQ(children, 512);
  EXPECT_EQ(silent, 0);
  EXPECT_EQ(sameAsParent, 0);
}

// A silent parent (its carrier at LEVEL 99) still gives children that sound.
TEST(Evolve, ASilentParentGivesChildrenThatSound) {
  VoiceData quiet = ExampleVoices()[3].data;
  WriteVoiceField(quiet, kCarLevel, 99);
  FmEngineHandle engine = MakeFmEngine();
  ASSERT_FALSE(VoiceSounds(*engine, quiet));
  const VoiceSlot parent = NamedSlot("Quiet", quiet);
  EvolveRequest r;
  r.parents = &parent;
  r.parentCount = 1;
  ExploreRng rng(3);
  VoiceSlot out[kEvolveChildren];
  ASSERT_TRUE(EvolveChildren(r, rng, out));
  for (const VoiceSlot& child : out) EXPECT_TRUE(VoiceSounds(*engine, child.data));
}

// Children that cannot sound however they are drawn (a silent parent whose
// only free group is the LFO's) are counted as unmet, every one.
TEST(Evolve, ChildrenThatStaySilentAreCountedUnmet) {
  VoiceData silent{};
  WriteVoiceField(silent, kCarLevel, 99);
  FmEngineHandle engine = MakeFmEngine();
  ASSERT_FALSE(VoiceSounds(*engine, silent));
  const VoiceSlot parent = NamedSlot("Silent", silent);
  EvolveRequest r;
  r.parents = &parent;
  r.parentCount = 1;
  r.count = 2;
  for (bool& locked : r.locks.group) locked = true;
  r.locks.group[static_cast<int>(FieldGroup::Lfo)] = false;
  ExploreRng rng(5);
  VoiceSlot out[kEvolveChildren];
  int unmet = -1;
  ASSERT_TRUE(EvolveChildren(r, rng, out, &unmet));
  EXPECT_EQ(unmet, 2);
  const std::vector<VoiceSlot> examples = ExampleVoices();
  r.parents = &examples[3];
  r.locks = FieldLocks{};
  ASSERT_TRUE(EvolveChildren(r, rng, out, &unmet));
  EXPECT_EQ(unmet, 0) << "a voice that sounds";
}

// With every group locked no child can differ: nothing is made.
TEST(Evolve, EveryGroupLockedMakesNoChild) {
  const VoiceSlot parent = NamedSlot("Brass", ExampleVoices()[32].data);
  EvolveRequest r;
  r.parents = &parent;
  r.parentCount = 1;
  for (bool& g : r.locks.group) g = true;
  ExploreRng rng(1);
  VoiceSlot out[kEvolveChildren] = {};
  EXPECT_FALSE(EvolveChildren(r, rng, out));
  EXPECT_EQ(out[0].name.length, 0);
}

// A crossover's locked groups are the first parent's; its other groups come
// whole from one parent or the other before the mutation.
TEST(Evolve, CrossoverTakesEachGroupWholeFromAParent) {
  const std::vector<VoiceSlot> v = ExampleVoices();
  const VoiceData parents[] = {v[0].data, v[40].data};
  FieldLocks locks;
  locks.group[static_cast<int>(FieldGroup::Pitch)] = true;
  ExploreRng rng(8);
  bool fromSecond = false;
  for (int n = 0; n < 50; ++n) {
    const VoiceData child = CrossVoices(parents, 2, locks, rng);
    for (int g = 0; g < kFieldGroupCount; ++g) {
      bool likeFirst = true, likeSecond = true;
      for (int i = 0; i < kVoiceFieldCount; ++i) {
        const auto id = static_cast<VoiceFieldId>(i);
        if (static_cast<int>(kVoiceFields[id].group) != g) continue;
        likeFirst &= ReadVoiceField(child, id) == ReadVoiceField(parents[0], id);
        likeSecond &= ReadVoiceField(child, id) == ReadVoiceField(parents[1], id);
      }
      EXPECT_TRUE(likeFirst || likeSecond) << kFieldGroupNames[g];
      if (g == static_cast<int>(FieldGroup::Pitch)) {
        EXPECT_TRUE(likeFirst);
      }
      if (!likeFirst) fromSecond = true;
    }
  }
  EXPECT_TRUE(fromSecond);
}

TEST(Evolve, TheSameSeedGivesTheSameChildren) {
  const VoiceSlot parent = NamedSlot("Brass", ExampleVoices()[32].data);
  auto children = [&](uint64_t seed) {
    EvolveRequest r;
    r.parents = &parent;
    r.parentCount = 1;
    ExploreRng rng(seed);
    VoiceSlot out[kEvolveChildren];
    EvolveChildren(r, rng, out);
    std::string bytes;
    for (const VoiceSlot& c : out) {
      bytes.append(c.name.View());
      bytes.append(reinterpret_cast<const char*>(c.data.bytes), kVoiceBytes);
    }
    return bytes;
  };
  EXPECT_EQ(children(11), children(11));
  EXPECT_NE(children(11), children(12));
}

TEST(Evolve, NamesTellTheLineageIn16Characters) {
  const struct {
    std::vector<const char*> parents;
    int index;
    const char* child;
  } kCases[] = {
      {{"Brass"}, 1, "Brass 1.01"},
      {{"Brass"}, 16, "Brass 1.16"},
      {{"Brass 1.07"}, 3, "Brass 2.03"},
      {{"Brass 2.07", "Organ 5.01"}, 12, "Brass 6.12"},  // after the latest generation
      {{"Brass'"}, 2, "Brass' 1.02"},                    // a mutation stays in the name
      {{"Brass Section"}, 1, "Brass Secti 1.01"},        // cut to fit 16
      {{"String Ens 9.16"}, 4, "String Ens 10.04"},
      {{"Pad  "}, 1, "Pad 1.01"},
      {{"V1.05"}, 1, "V1.05 1.01"},  // no space: not a lineage
      {{""}, 1, "1.01"},             // no name: the lineage alone
      {{"1.01"}, 2, "2.02"},
      {{"A 99999999.01"}, 1, "A 100000000.01"},
      {{"A 2147483647.01"}, 1, "A 1.01"},  // too long to count on: a new lineage
      {{"A 99999999999.01"}, 1, "A 1.01"},
  };
  for (const auto& c : kCases) {
    std::vector<VoiceSlot> parents;
    for (const char* p : c.parents) parents.push_back(NamedSlot(p, VoiceData{}));
    const VoiceName name = ChildName(parents.data(), static_cast<int>(parents.size()), c.index);
    EXPECT_EQ(name.View(), c.child) << c.parents[0];
    EXPECT_LE(name.length, kVoiceNameMax);
  }
  EXPECT_EQ(MutatedName("Brass").View(), "Brass'");
  EXPECT_EQ(MutatedName("Sixteen chars ok").View(), "Sixteen chars o'");
  EXPECT_EQ(MorphName("Brass Section", "Organ", 40).View(), "Brass/Organ 40%");
  EXPECT_EQ(MorphName("Tine EP", "Jazz Organ", 100).View(), "Tine/Jazz 100%");
}

}  // namespace
