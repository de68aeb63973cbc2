// --like and --near on a corpus drawn apart from the program's own voices:
// a model of six families (keys, organ, brass, bass, bell, pad), each a
// range per parameter, written into the 32 voice bytes from the layout
// docs/sound.md documents (a table of its own here, not the program's
// field table nor its randomizer), with renamed copies, copies that differ
// in unused bits and small edits of earlier voices among them. For 300
// parents in the corpus, each of six one-step mutations as the collection
// tests name them (an operator's LEVEL by 5 to 10, an envelope rate by 3 to
// 6, FEEDBACK by 1, another FORM, COARSE switched, a copy 6 dB quieter),
// renamed: where the parent ranks among the corpus's distinct sounds (ties
// share the rank), by sound and by parameters. Then the same over the
// example banks' and factory voices as parents. Two seeds.
//   bench_library_outside                the two seeds' figures, then a million voices
//   bench_library_outside VOICES SEEDS [FIRST]  seeds FIRST..SEEDS (31 + 1000 k) alone;
//                                        seed 0 is 31, the one the distance was tuned on
//   bench_library_outside --million [VOICES] [queries: without the graph]
//   bench_library_outside --catalogue DIR VOICES   that library as a catalogue in DIR/tavrel
//   TAVREL_BENCH_MISSES=1: each level or envelope step whose parent is not first, and why
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/voice_bank.h"
#include "explore/voice_sound.h"
#include "instrument/fm_engine.h"
#include "instrument/virtual_instrument.h"
#include "known_voices.h"
#include "library/catalogue.h"
#include "library/library.h"
#include "library/library_index.h"
#include "library/queries.h"
#include "library/scan.h"
#include "library/sound_features.h"
#include "library/sound_index.h"
#include "library/voice_prints.h"
#include "on_all_cores.h"
#include "platform/example_banks.h"
#include "resident_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kParents = 300;

// The documented layout: byte (1..32), first bit, width.
struct Bits {
  uint8_t byte, shift, width;
};
enum Param : uint8_t {
  MFreq,
  MForm,
  MDetune,
  MCoarse,
  MAmpmod,
  MLo,
  MHi,
  MRate,
  MLevel,
  CFreq,
  CForm,
  CDetune,
  CCoarse,
  CAmpmod,
  CLo,
  CHi,
  CRate,
  CLevel,
  Delay,
  GLevel,
  Vibrato,
  Tremolo,
  Sustain,
  Feedback,
  MAr,
  MD1l,
  MD1r,
  MD2r,
  MRr,
  MSrr,
  CAr,
  CD1l,
  CD1r,
  CD2r,
  CRr,
  CSrr,
  kParams
};
constexpr Bits kLayout[kParams] = {
    {1, 0, 4},  {11, 6, 2}, {1, 4, 4},  {9, 6, 1},  {9, 7, 1},  {5, 0, 4},  {5, 4, 4},  {7, 6, 2},
    {3, 0, 7},  {2, 0, 4},  {12, 6, 2}, {2, 4, 4},  {10, 6, 1}, {10, 7, 1}, {6, 0, 4},  {6, 4, 4},
    {8, 6, 2},  {4, 0, 7},  {22, 0, 7}, {16, 4, 3}, {24, 7, 1}, {16, 0, 2}, {24, 6, 1}, {15, 3, 3},
    {7, 0, 6},  {13, 4, 4}, {9, 0, 6},  {11, 0, 6}, {13, 0, 4}, {20, 0, 4}, {8, 0, 6},  {14, 4, 4},
    {10, 0, 6}, {12, 0, 6}, {14, 0, 4}, {21, 0, 4}};
// Bits no parameter covers, per byte (1..32), from the same page.
constexpr uint8_t kUnusedBits[32] = {
    0,    0,    0x80, 0x80, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0xc7, 0x8c,
    0xff, 0xff, 0xff, 0xf0, 0xf0, 0x80, 0xff, 0x3f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

int Get(const VoiceData& v, Param p) {
  const Bits b = kLayout[p];
  return v.bytes[b.byte - 1] >> b.shift & ((1 << b.width) - 1);
}

void Set(VoiceData& v, Param p, int value) {
  const Bits b = kLayout[p];
  const int mask = ((1 << b.width) - 1) << b.shift;
  uint8_t& byte = v.bytes[b.byte - 1];
  byte = static_cast<uint8_t>((byte & ~mask) | (value << b.shift & mask));
}

// A family: a range per parameter; the parameters it leaves at {0, 0} take
// the common range.
struct Range {
  uint8_t lo, hi;
};
struct Family {
  const char* name;
  Range ranges[kParams];
};
constexpr Range kCommon[kParams] = {
    {1, 2},  {0, 0},  {0, 3},  {0, 0},   {0, 0}, {0, 4},  {0, 4},   {0, 1},  {10, 35},
    {1, 1},  {0, 0},  {0, 3},  {0, 0},   {0, 0}, {0, 4},  {0, 4},   {0, 1},  {0, 6},
    {0, 60}, {4, 7},  {0, 0},  {0, 0},   {0, 1}, {0, 3},  {50, 63}, {0, 8},  {5, 30},
    {0, 20}, {4, 10}, {0, 15}, {50, 63}, {0, 8}, {5, 30}, {0, 20},  {4, 10}, {0, 15}};
Family MakeFamily(const char* name, std::initializer_list<std::pair<Param, Range>> own) {
  Family f{name, {}};
  std::copy(kCommon, kCommon + kParams, f.ranges);
  for (const auto& [p, r] : own) f.ranges[p] = r;
  return f;
}
const Family kFamilies[] = {
    MakeFamily("keys", {{MLevel, {12, 30}},
                        {CAr, {58, 63}},
                        {CD1r, {15, 35}},
                        {CD2r, {8, 25}},
                        {Sustain, {0, 0}},
                        {MForm, {0, 3}}}),
    MakeFamily("organ", {{MFreq, {1, 4}},
                         {CFreq, {1, 2}},
                         {MLevel, {18, 40}},
                         {CAr, {60, 63}},
                         {MAr, {60, 63}},
                         {CD1r, {0, 0}},
                         {CD2r, {0, 0}},
                         {MD1r, {0, 0}},
                         {Sustain, {1, 1}},
                         {Vibrato, {0, 1}},
                         {CForm, {0, 1}}}),
    MakeFamily("brass", {{CAr, {36, 50}},
                         {MAr, {32, 46}},
                         {MLevel, {12, 24}},
                         {Feedback, {3, 6}},
                         {Sustain, {1, 1}},
                         {CD1r, {0, 10}}}),
    MakeFamily("bass", {{MFreq, {0, 1}},
                        {CFreq, {0, 1}},
                        {MLevel, {8, 26}},
                        {Feedback, {2, 7}},
                        {CD1r, {20, 40}},
                        {MD1r, {20, 45}},
                        {CRr, {8, 14}}}),
    MakeFamily("bell", {{MFreq, {3, 14}},
                        {CFreq, {1, 4}},
                        {MLevel, {14, 36}},
                        {CD1r, {4, 14}},
                        {CD2r, {2, 10}},
                        {CRr, {2, 6}},
                        {MCoarse, {0, 1}},
                        {Sustain, {0, 0}}}),
    MakeFamily("pad", {{CAr, {18, 34}},
                       {MAr, {16, 34}},
                       {CRr, {1, 5}},
                       {Tremolo, {0, 3}},
                       {CAmpmod, {0, 1}},
                       {Vibrato, {0, 1}},
                       {CDetune, {2, 12}},
                       {Sustain, {1, 1}},
                       {CD1r, {0, 8}}}),
};

struct Drawn {
  std::vector<VoiceData> voices;
  std::vector<int> family;  // per voice; -1 for a copy or an edit
};

int Draw(std::mt19937& random, Range r) {
  return r.lo + static_cast<int>(random() % (r.hi - r.lo + 1u));
}

// A collection: family voices, renamed copies (the same bytes), copies with
// other unused bits, and edits of earlier voices (two to five parameters
// moved a little, as a collector's variations are).
Drawn DrawCorpus(uint32_t seed, int count) {
  std::mt19937 random(seed);
  Drawn d;
  while (static_cast<int>(d.voices.size()) < count) {
    const uint32_t what = random() % 100;
    if (what < 15 && !d.voices.empty()) {
      VoiceData v = d.voices[random() % d.voices.size()];
      if (what < 5)
        for (int k = 0; k < 32; ++k) v.bytes[k] ^= static_cast<uint8_t>(random() & kUnusedBits[k]);
      d.voices.push_back(v);
      d.family.push_back(-1);
    } else if (what < 30 && !d.voices.empty()) {
      VoiceData v = d.voices[random() % d.voices.size()];
      const int moves = 2 + static_cast<int>(random() % 4);
      for (int m = 0; m < moves; ++m) {
        const auto p = static_cast<Param>(random() % kParams);
        const int width = (1 << kLayout[p].width) - 1;
        const int top = p == MLevel || p == CLevel ? 99 : width;
        Set(v, p, std::clamp(Get(v, p) + static_cast<int>(random() % 5) - 2, 0, top));
      }
      d.voices.push_back(v);
      d.family.push_back(-1);
    } else {
      const int f = static_cast<int>(random() % std::size(kFamilies));
      VoiceData v{};
      for (int k = 0; k < 32; ++k) v.bytes[k] = static_cast<uint8_t>(random() & kUnusedBits[k]);
      for (int p = 0; p < kParams; ++p)
        Set(v, static_cast<Param>(p), Draw(random, kFamilies[f].ranges[p]));
      d.voices.push_back(v);
      d.family.push_back(f);
    }
  }
  return d;
}

// The mutations, one step each, as the tests outside name them.
enum Mutation : uint8_t { kLevel, kEnvelope, kFeedback, kForm, kCoarse, kQuieter, kMutations };
constexpr const char* kMutationNames[kMutations] = {
    "level +-5..10", "envelope rate +-3..6", "FEEDBACK +-1",
    "FORM change",   "COARSE step",          "a copy 6 dB quieter (global LEVEL -2)"};

bool Mutate(std::mt19937& random, Mutation m, const VoiceData& parent, VoiceData& out) {
  out = parent;
  switch (m) {
    case kLevel: {
      // The modulator's LEVEL, or the carrier's: either changes the sound.
      const Param p = random() % 2 ? MLevel : CLevel;
      const int by = (5 + static_cast<int>(random() % 6)) * (random() % 2 ? 1 : -1);
      const int value = Get(parent, p);
      if (value > 99) return false;
      const int next = value + by >= 0 && value + by <= 99 ? value + by : value - by;
      if (next < 0 || next > 99) return false;
      Set(out, p, next);
      return true;
    }
    case kEnvelope: {
      static constexpr Param kRates[] = {MAr, MD1r, MD2r, CAr, CD1r, CD2r};
      const Param p = kRates[random() % std::size(kRates)];
      const int by = (3 + static_cast<int>(random() % 4)) * (random() % 2 ? 1 : -1);
      const int value = Get(parent, p);
      const int next = value + by >= 0 && value + by <= 63 ? value + by : value - by;
      Set(out, p, std::clamp(next, 0, 63));
      return Get(out, p) != value;
    }
    case kFeedback: {
      const int value = Get(parent, Feedback);
      Set(out, Feedback, value == 0 ? 1 : value == 7 ? 6 : value + (random() % 2 ? 1 : -1));
      return true;
    }
    case kForm: {
      const Param p = random() % 2 ? MForm : CForm;
      Set(out, p, (Get(parent, p) + 1 + static_cast<int>(random() % 3)) % 4);
      return true;
    }
    case kCoarse: {
      const Param p = random() % 2 ? MCoarse : CCoarse;
      Set(out, p, 1 - Get(parent, p));
      return true;
    }
    case kQuieter: {
      const int value = Get(parent, GLevel);
      if (value < 2) return false;
      Set(out, GLevel, value - 2);
      return true;
    }
    case kMutations:
      break;
  }
  return false;
}

// The corpus's distinct sounds with their features and field points.
struct Sounds {
  std::vector<VoiceData> voices;
  std::vector<SoundFeatures> features;
  std::vector<FieldPoint> points;
};

Sounds MeasureDistinct(const std::vector<VoiceData>& voices) {
  Sounds s;
  std::vector<VoiceFingerprint> seen;
  for (const VoiceData& v : voices) {
    const VoiceFingerprint fp = FingerprintVoice(v);
    const auto at = std::lower_bound(seen.begin(), seen.end(), fp);
    if (at != seen.end() && *at == fp) continue;
    seen.insert(at, fp);
    s.voices.push_back(v);
    s.points.push_back(PlaceVoice(v));
  }
  s.features.resize(s.voices.size());
  OnAllCores(s.voices.size(),
             [&](FeatureRenderer& r, size_t i) { MeasureVoice(r, s.voices[i], s.features[i]); });
  return s;
}

struct Tally {
  int tried = 0, likeFirst = 0, likeFive = 0, nearFirst = 0, nearFive = 0;
};

struct Trial {
  size_t parent;
  Mutation mutation;
  VoiceData mutant;
};

// Prints where a level or envelope step's parent is not first: the parent
// and every sound nearer, each with its distances by sound and by fields
// and the parameters it differs in from the mutant (number:its>mutant's).
void PrintMiss(const Sounds& s, const Trial& trial, const SoundFeatures& f, const FieldPoint& p,
               float toParent, int rank) {
  std::printf("  %s, parent ranked %d:\n", kMutationNames[trial.mutation], rank + 1);
  for (size_t k = 0; k < s.voices.size(); ++k) {
    const float like = LikeDistance(f, p, s.features[k], s.points[k]);
    if (k != trial.parent && like >= toParent) continue;
    std::printf("    %s: --like %.0f, sound %.0f, fields %.3f |",
                k == trial.parent ? "parent" : "nearer", like,
                FeatureDistance(f.bytes, s.features[k].bytes), FieldDistance(p, s.points[k]));
    for (int i = 0; i < kParams; ++i)
      if (Get(s.voices[k], static_cast<Param>(i)) != Get(trial.mutant, static_cast<Param>(i)))
        std::printf(" %d:%d>%d", i, Get(s.voices[k], static_cast<Param>(i)),
                    Get(trial.mutant, static_cast<Param>(i)));
    std::printf("\n");
  }
}

// Where each trial's parent ranks by sound and by fields among the sounds.
void RankTrials(const Sounds& s, const std::vector<Trial>& trials, Tally tallies[kMutations]) {
  std::vector<int> likeNearer(trials.size()), nearNearer(trials.size());
  const bool showMisses = std::getenv("TAVREL_BENCH_MISSES") != nullptr;
  OnAllCores(trials.size(), [&](FeatureRenderer& r, size_t t) {
    SoundFeatures f;
    MeasureVoice(r, trials[t].mutant, f);
    const FieldPoint p = PlaceVoice(trials[t].mutant);
    const float toParentLike =
        LikeDistance(f, p, s.features[trials[t].parent], s.points[trials[t].parent]);
    const float toParentNear = FieldDistance(p, s.points[trials[t].parent]);
    int like = 0, near = 0;
    for (size_t k = 0; k < s.voices.size(); ++k) {
      like += LikeDistance(f, p, s.features[k], s.points[k]) < toParentLike;
      near += FieldDistance(p, s.points[k]) < toParentNear;
    }
    likeNearer[t] = like;
    nearNearer[t] = near;
    if (showMisses && like > 0 && (trials[t].mutation == kLevel || trials[t].mutation == kEnvelope))
      PrintMiss(s, trials[t], f, p, toParentLike, like);
  });
  for (size_t t = 0; t < trials.size(); ++t) {
    Tally& y = tallies[trials[t].mutation];
    ++y.tried;
    y.likeFirst += likeNearer[t] == 0;
    y.likeFive += likeNearer[t] < 5;
    y.nearFirst += nearNearer[t] == 0;
    y.nearFive += nearNearer[t] < 5;
  }
}

double Percent(int part, int whole) {
  return whole ? 100.0 * part / whole : 0;
}

void PrintTallies(const char* heading, const Tally tallies[kMutations]) {
  std::printf("%s:\n", heading);
  for (int m = 0; m < kMutations; ++m) {
    const Tally& y = tallies[m];
    std::printf(
        "  %s (%d), parent first / in the first five: --like %.1f / %.1f %%, "
        "--near %.1f / %.1f %%\n",
        kMutationNames[m], y.tried, Percent(y.likeFirst, y.tried), Percent(y.likeFive, y.tried),
        Percent(y.nearFirst, y.tried), Percent(y.nearFive, y.tried));
  }
}

// Parents drawn from the family voices that are heard, or every given one.
std::vector<Trial> MakeTrials(std::mt19937& random, const Sounds& s,
                              const std::vector<size_t>& parents) {
  std::vector<Trial> trials;
  for (size_t parent : parents)
    for (int m = 0; m < kMutations; ++m) {
      Trial t{parent, static_cast<Mutation>(m), {}};
      for (int attempt = 0; attempt < 20; ++attempt)
        if (Mutate(random, t.mutation, s.voices[parent], t.mutant) &&
            FingerprintVoice(t.mutant) != FingerprintVoice(s.voices[parent])) {
          trials.push_back(t);
          break;
        }
    }
  return trials;
}

void RunSeed(uint32_t seed, int count) {
  const auto start = Clock::now();
  const Drawn d = DrawCorpus(seed, count);
  std::vector<VoiceData> all = d.voices;
  const std::vector<VoiceData> known = ExampleAndFactoryVoices();
  all.insert(all.end(), known.begin(), known.end());
  const Sounds s = MeasureDistinct(all);
  std::printf("outside corpus, seed %u: %zu voices, %zu distinct sounds, measured in %.0f ms\n",
              seed, all.size(), s.voices.size(),
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());

  std::mt19937 random(seed * 7919 + 1);
  const FmEngineHandle engine = MakeFmEngine();
  std::vector<size_t> drawnParents, knownParents;
  std::vector<VoiceFingerprint> fingerprints(s.voices.size());
  for (size_t i = 0; i < s.voices.size(); ++i) fingerprints[i] = FingerprintVoice(s.voices[i]);
  auto indexOf = [&](const VoiceData& v) {
    const VoiceFingerprint fp = FingerprintVoice(v);
    return static_cast<size_t>(std::find(fingerprints.begin(), fingerprints.end(), fp) -
                               fingerprints.begin());
  };
  while (static_cast<int>(drawnParents.size()) < kParents) {
    const size_t k = random() % d.voices.size();
    if (d.family[k] >= 0 && VoiceSounds(*engine, d.voices[k]))
      drawnParents.push_back(indexOf(d.voices[k]));
  }
  for (const VoiceData& v : known)
    if (VoiceSounds(*engine, v)) knownParents.push_back(indexOf(v));

  Tally drawn[kMutations] = {}, examples[kMutations] = {};
  RankTrials(s, MakeTrials(random, s, drawnParents), drawn);
  RankTrials(s, MakeTrials(random, s, knownParents), examples);
  char heading[160];
  std::snprintf(heading, sizeof heading,
                "outside corpus seed %u, one-step mutants of %d family voices, renamed", seed,
                kParents);
  PrintTallies(heading, drawn);
  std::snprintf(heading, sizeof heading,
                "outside corpus seed %u, one-step mutants of the %zu example and factory voices",
                seed, knownParents.size());
  PrintTallies(heading, examples);
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename F>
double MedianMs(F query) {
  std::vector<double> ms;
  for (int i = 0; i < 7; ++i) {
    const auto start = Clock::now();
    query();
    ms.push_back(MsSince(start));
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A library of a million voices in memory, as the Library screen and the
// command line's queries hold it: the family voices in bank files of 16,
// each distinct sound with features (those of one of 20,000 measured
// sounds, each byte moved by up to 3, so that no two are alike); the
// queries as they run over it, the memory it takes, and the rate at which
// the sounds are measured on all cores.
void MeasureMillion(int count, bool graph) {
  const long before = ResidentKiB();
  Drawn d = DrawCorpus(4031, count);
  LibraryIndex index;
  static const char* const kWords[] = {"Brass", "Pad",  "Piano", "Organ", "Bass",  "Lead",
                                       "Bell",  "Reed", "Flute", "Synth", "Pluck", "Strings"};
  std::mt19937 random(4031);
  for (size_t i = 0; i < d.voices.size(); ++i) {
    if (i % kSlotCount == 0)
      index.files.push_back({"/collection/set" + std::to_string(i / 3200) + "/bank" +
                                 std::to_string(i / kSlotCount) + ".480",
                             VoiceFileKind::Bank});
    LibraryVoice v{};
    v.file = static_cast<uint32_t>(index.files.size() - 1);
    v.slot = static_cast<uint16_t>(i % kSlotCount + 1);
    v.name.Assign(std::string(kWords[random() % std::size(kWords)]) + " " +
                  std::to_string(random() % 1000));
    v.data = d.voices[i];
    v.fingerprint = FingerprintVoice(v.data);
    SetVoiceSounding(v, SoundingFields(v.data));
    index.voices.push_back(v);
  }
  // One features row per fingerprint, shared by its copies.
  std::vector<std::pair<VoiceFingerprint, uint32_t>> order;
  for (uint32_t i = 0; i < index.voices.size(); ++i)
    order.push_back({index.voices[i].fingerprint, i});
  std::sort(order.begin(), order.end());
  int32_t sounds = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && order[i].first == order[i - 1].first)
      index.voices[order[i].second].features = index.voices[order[i - 1].second].features;
    else
      index.voices[order[i].second].features = sounds++;
  }
  constexpr size_t kMeasured = 20000;
  std::vector<SoundFeatures> measured(kMeasured);  // 3 MB, left in the figure
  const auto measuring = Clock::now();
  OnAllCores(kMeasured, [&](FeatureRenderer& r, size_t i) {
    MeasureVoice(r, d.voices[i * 37 % d.voices.size()], measured[i]);
  });
  const double perSoundMs = MsSince(measuring) / kMeasured;
  OrderVoicesByName(index);  // as the library loads it
  // What the library keeps only: the drawing and the sort let go.
  std::vector<VoiceData>().swap(d.voices);
  std::vector<int>().swap(d.family);
  std::vector<std::pair<VoiceFingerprint, uint32_t>>().swap(order);
  index.features.resize(static_cast<size_t>(sounds));
  for (SoundFeatures& f : index.features) {
    f = measured[random() % kMeasured];
    for (uint8_t& b : f.bytes)
      b = static_cast<uint8_t>(std::clamp(b + static_cast<int>(random() % 7) - 3, 0, 255));
  }
  std::printf("a million voices in memory (%zu voices, %d distinct sounds):\n", index.voices.size(),
              sounds);
  {
    const long untrimmed = ResidentKiB() - before;
    malloc_trim(0);
    std::printf("  (library %ld KiB, after malloc_trim %ld KiB)\n", untrimmed,
                ResidentKiB() - before);
  }
  std::printf(
      "  sounds measured on %u cores: %.0f a second; %d sounds at that rate: %.0f s (target "
      "<= 180 s for the cold scan)\n",
      std::thread::hardware_concurrency(), 1000 / perSoundMs, sounds, perSoundMs * sounds / 1000);
  // The window's targets: 64 MB up to 200,000 voices, 256 MB at a million.
  const long windowKiB = count <= 200000 ? 65536 : 262144;
  std::printf(
      "  resident memory of the library in memory: %ld KiB (target <= %ld KiB for the "
      "window)\n",
      ResidentKiB() - before, windowKiB);
  const LibraryVoice probe = index.voices[index.voices.size() / 3];
  const SoundFeatures probeFeatures = index.features[static_cast<size_t>(probe.features)];
  size_t found = 0;
  std::printf("  --find pad: %.1f ms (target <= 20 ms)\n",
              MedianMs([&] { found += FindVoicesByName(index, "pad").size(); }));
  {
    // The worst case for Find: every name its own, so that each is judged.
    std::vector<VoiceName> names;
    for (LibraryVoice& v : index.voices) {
      names.push_back(v.name);
      v.name.Assign(std::string(v.name.View()).substr(0, 9) + std::to_string(names.size()));
    }
    OrderVoicesByName(index);
    std::printf("  --find pad, every name its own: %.1f ms (target <= 20 ms)\n",
                MedianMs([&] { found += FindVoicesByName(index, "pad").size(); }));
    for (size_t i = 0; i < names.size(); ++i) index.voices[i].name = names[i];
    OrderVoicesByName(index);
  }
  std::printf("  --near: %.1f ms (target <= 5 ms)\n",
              MedianMs([&] { found += FindNearVoices(index, probe.data, 20, kNoVoice).size(); }));
  std::printf("  --like: %.1f ms (target <= 5 ms)\n", MedianMs([&] {
                found += FindLikeVoices(index, probeFeatures, probe.data, 20, kNoVoice).size();
              }));
  // The graph over the sounds: its build, its answers' time and how many
  // of the ten nearest sounds by the whole library it finds (a sound as
  // near as the tenth counts), for queries that are sounds of the library
  // moved a little.
  if (!graph) return;
  constexpr int kRecallQueries = 200, kRecallOf = 10;
  struct Query {
    SoundFeatures features;
    VoiceData voice;
    float tenth;  // the whole library's tenth nearest distance
  };
  std::vector<Query> queries(kRecallQueries);
  std::vector<FieldPoint> fields(index.features.size());
  for (const LibraryVoice& v : index.voices)
    fields[static_cast<size_t>(v.features)] = PlaceVoice(v.data);
  for (Query& q : queries) {
    const LibraryVoice& v = index.voices[random() % index.voices.size()];
    q.features = index.features[static_cast<size_t>(v.features)];
    for (uint8_t& b : q.features.bytes)
      b = static_cast<uint8_t>(std::clamp(b + static_cast<int>(random() % 5) - 2, 0, 255));
    q.voice = v.data;
  }
  OnAllCores(queries.size(), [&](FeatureRenderer&, size_t k) {
    const FieldPoint at = PlaceVoice(queries[k].voice);
    std::vector<float> all(index.features.size());
    for (size_t f = 0; f < all.size(); ++f)
      all[f] = LikeDistance(queries[k].features, at, index.features[f], fields[f]);
    std::nth_element(all.begin(), all.begin() + kRecallOf - 1, all.end());
    queries[k].tenth = all[kRecallOf - 1];
  });
  std::vector<FieldPoint>().swap(fields);  // the bench's own, not the library's
  const auto building = Clock::now();
  index.sounds = BuildSoundIndex(index, std::thread::hardware_concurrency());
  const double buildMs = MsSince(building);
  std::printf("  sound graph built on %u cores: %.0f ms\n", std::thread::hardware_concurrency(),
              buildMs);
  // The cold scan measures every sound, then builds the graph over them.
  std::printf(
      "  the cold scan with its graph at these rates: %.0f s (target <= 180 s), the graph %.2f ms "
      "of processor time a sound\n",
      (perSoundMs * sounds + buildMs) / 1000,
      buildMs * std::thread::hardware_concurrency() / std::max(sounds, 1));
  std::printf("  resident memory with the graph: %ld KiB\n", ResidentKiB() - before);
  // Kept beside the catalogue: written, read back and checked whole.
  const fs::path keep = fs::temp_directory_path() / ("tavrel-graph-" + std::to_string(getpid()));
  const DiskPath keptAt = {keep.string()};
  const auto saving = Clock::now();
  const bool saved = SaveSoundIndex(*index.sounds, keptAt);
  const double saveMs = MsSince(saving);
  const auto fileBytes = saved ? fs::file_size(keep) : 0;
  // The graph as the window holds it: loaded from its file, without the
  // build's labels and locks (the built one's memory handed back first).
  index.sounds.reset();
  malloc_trim(0);
  const long withoutGraph = ResidentKiB();
  const auto loading = Clock::now();
  SoundIndexLoad loaded = LoadSoundIndex(keptAt, index);
  const double loadMs = MsSince(loading);
  fs::remove(keep);
  std::printf(
      "  the graph's file: %.1f MiB, written in %.0f ms, loaded and checked in %.0f ms (%s)\n",
      static_cast<double>(fileBytes) / (1 << 20), saveMs, loadMs,
      loaded.file == SoundIndexFile::Loaded ? "used" : "NOT USED");
  std::printf(
      "  resident memory of the library and its graph loaded from the file: %ld KiB (the graph "
      "%ld KiB) (target <= %ld KiB for the window)\n",
      ResidentKiB() - before, ResidentKiB() - withoutGraph, windowKiB);
  malloc_trim(0);
  std::printf("  (after malloc_trim: %ld KiB, the graph %ld KiB)\n", ResidentKiB() - before,
              ResidentKiB() - withoutGraph);
  if (loaded.sounds) index.sounds = std::move(loaded.sounds);
  std::printf("  --like by the graph: %.2f ms (target <= 5 ms)\n", MedianMs([&] {
                found += FindLikeVoices(index, probeFeatures, probe.data, 20, kNoVoice).size();
              }));
  for (const size_t breadth : {size_t{200}, kSoundSearchBreadth, size_t{500}}) {
    int within = 0, whole = 0;
    std::vector<double> ms;
    for (const Query& q : queries) {
      const auto start = Clock::now();
      const std::vector<SoundHit> hits =
          SearchSoundIndex(*index.sounds, index, q.features, q.voice, kRecallOf, breadth);
      ms.push_back(MsSince(start));
      int mine = 0;
      for (const SoundHit& h : hits) mine += h.distance <= q.tenth;
      within += mine;
      whole += mine == kRecallOf;
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "  the graph's ten nearest sounds, breadth %zu%s (%d queries): %.2f ms median, recall@10 "
        "%.3f (target >= 0.99), all ten found for %d\n",
        breadth, breadth == kSoundSearchBreadth ? " (the program's)" : "", kRecallQueries,
        ms[ms.size() / 2], static_cast<double>(within) / (kRecallQueries * kRecallOf), whole);
  }
  (void)found;
}

// The library MeasureMillion holds, written as a catalogue at
// dir/tavrel/library.sqlite (and its graph beside it where a scan would
// keep one), for bench/run's window with the Library screen open on it.
// The files are not on disk: the window only lists them.
int WriteCatalogue(const fs::path& dir, int count) {
  fs::create_directories(dir / "tavrel");
  const DiskPath path = {(dir / "tavrel" / "library.sqlite").string()};
  CatalogueOpening o = OpenCatalogue(path);
  if (!o.catalogue) return 1;
  Catalogue& c = *o.catalogue;
  Drawn d = DrawCorpus(4031, count);
  static const char* const kWords[] = {"Brass", "Pad",  "Piano", "Organ", "Bass",  "Lead",
                                       "Bell",  "Reed", "Flute", "Synth", "Pluck", "Strings"};
  std::mt19937 random(4031);
  if (!AddCatalogueFolder(c, {"/collection"}) || !BeginCatalogueBatch(c)) return 1;
  ReadFile file;
  for (size_t i = 0; i < d.voices.size(); ++i) {
    if (i % kSlotCount == 0) {
      file = {};
      file.file.path = {"/collection/set" + std::to_string(i / 3200) + "/bank" +
                        std::to_string(i / kSlotCount) + ".480"};
      file.file.size = 8192;
      file.file.modifiedNs = 1;
      file.file.kind = VoiceFileKind::Bank;
    }
    FoundVoice v{};
    v.slot = static_cast<uint16_t>(i % kSlotCount + 1);
    v.name.Assign(std::string(kWords[random() % std::size(kWords)]) + " " +
                  std::to_string(random() % 1000));
    v.data = d.voices[i];
    file.voices.push_back(v);
    if (file.voices.size() == kSlotCount || i + 1 == d.voices.size())
      if (!PutCatalogueFile(c, file)) return 1;
  }
  if (!CommitCatalogueBatch(c)) return 1;
  // Each distinct sound's features: one of 20,000 measured, moved a little.
  constexpr size_t kMeasured = 20000;
  std::vector<SoundFeatures> measured(kMeasured);
  OnAllCores(kMeasured, [&](FeatureRenderer& r, size_t i) {
    MeasureVoice(r, d.voices[i * 37 % d.voices.size()], measured[i]);
  });
  const std::vector<FeaturesDue> due = ListFeaturesDue(c);
  if (!BeginCatalogueBatch(c)) return 1;
  for (const FeaturesDue& f : due) {
    SoundFeatures features = measured[random() % kMeasured];
    for (uint8_t& b : features.bytes)
      b = static_cast<uint8_t>(std::clamp(b + static_cast<int>(random() % 7) - 3, 0, 255));
    if (!PutSoundFeatures(c, f.fingerprint, features)) return 1;
  }
  if (!CommitCatalogueBatch(c)) return 1;
  const auto building = Clock::now();
  if (!KeepSoundIndex(c, path, true, kSoundIndexFrom, std::thread::hardware_concurrency()))
    return 1;
  std::printf("catalogue of %d voices, %zu distinct sounds, written (the graph %s in %.0f s)\n",
              count, due.size(), fs::exists(path.bytes + ".sounds") ? "built" : "not kept",
              MsSince(building) / 1000);
  return 0;
}

// The catalogue WriteCatalogue left in dir opened as the Library screen
// opens it (without the graph), then the graph loaded as the command line's
// --like loads it.
int OpenCatalogueAt(const fs::path& dir) {
  const long before = ResidentKiB();
  Library library;
  library.withSounds = false;
  const auto opening = Clock::now();
  if (!OpenLibrary({(dir / "tavrel" / "library.sqlite").string()}, library)) return 1;
  const double openMs = MsSince(opening);
  const long opened = ResidentKiB() - before;
  malloc_trim(0);
  std::printf("library opened: %zu voices in %.0f ms, %ld KiB (%ld KiB after malloc_trim)\n",
              library.index.voices.size(), openMs, opened, ResidentKiB() - before);
  const auto loading = Clock::now();
  LoadLibrarySounds(library);
  std::printf("the graph loaded, as --like loads it: %s in %.0f ms, %ld KiB in all\n",
              library.index.sounds ? "used" : "none", MsSince(loading), ResidentKiB() - before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Line by line: bench/run keeps what was printed before a timeout.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc > 2 && std::string(argv[1]) == "--open") return OpenCatalogueAt(argv[2]);
  if (argc > 3 && std::string(argv[1]) == "--catalogue")
    return WriteCatalogue(argv[2], std::atoi(argv[3]));
  if (argc > 1 && std::string(argv[1]) == "--million") {
    MeasureMillion(argc > 2 ? std::atoi(argv[2]) : 1000000,
                   argc <= 3 || std::string(argv[3]) != "queries");
    return 0;
  }
  const int count = argc > 1 ? std::atoi(argv[1]) : 60000;
  const int seeds = argc > 2 ? std::atoi(argv[2]) : 2;
  // Seed 31 tuned the distance; the figures come from the others.
  const int first = argc > 3 ? std::atoi(argv[3]) : 1;
  for (int k = first; k <= seeds; ++k) RunSeed(static_cast<uint32_t>(31 + k * 1000), count);
  if (argc > 1) return 0;
  MeasureMillion(1000000, true);
  return 0;
}
