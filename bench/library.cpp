// The voice library over a generated corpus of 10,000 bank files and 10,000
// SysEx files (about 170,000 voices, made in a temporary directory from the
// example banks' voices with a few fields moved, one in ten a renamed copy):
// a cold scan without and with sound features, a re-scan of the unchanged
// corpus, the library opened (time and resident memory), each query, and
// the validation of the sound features: 500 voices mutated by one step of a
// field that sounds, and where --like ranks their parents, in a library of
// 500 distinct voices (the example banks' and the randomizer's) and in the
// dense corpus of 170,000 near copies.
//   bench_library [bank files, default 10000] [SysEx files, default 10000]
//   bench_library --like-only [bank files] [SysEx files]: the same corpus's
//     voices made in memory, measured on all cores and validated, without
//     files or catalogue (to try a change to the features quickly);
//     TAVREL_BENCH_BY_FIELD=1 adds the ranks by the field stepped;
//     TAVREL_BENCH_SEED=N draws other corpora and mutants (to tune the
//     features on voices other than those the figures are validated on)
#include "library/library.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/voice_fields.h"
#include "explore/explore_random.h"
#include "explore/voice_ops.h"
#include "explore/voice_sound.h"
#include "instrument/fm_engine.h"
#include "instrument/virtual_instrument.h"
#include "known_voices.h"
#include "library/catalogue.h"
#include "library/categories.h"
#include "library/queries.h"
#include "library/scan.h"
#include "library/sound_features.h"
#include "midi/voice_dump_codec.h"
#include "platform/example_banks.h"
#include "resident_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kFilesPerFolder = 200;
constexpr int kMutants = 500;
constexpr int kDistinctVoices = 500;
// Voices nearer than this by their fields count as copies of one another:
// about three steps of one field of 16 values.
constexpr float kNearCopy = 0.2f;
constexpr int kQueryRuns = 21;

// Added to every seed: 0 for the figures, another for tuning.
uint32_t SeedOffset() {
  const char* seed = std::getenv("TAVREL_BENCH_SEED");
  return seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 0;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Corpus {
  std::mt19937 random{20261225 + SeedOffset()};
  std::vector<VoiceData> bases;
  std::vector<VoiceData> made;  // every voice so far, for the copies
};

// A voice as users collect them: one of the bases edited (3 to 10 fields
// moved by up to a quarter of their range), or a copy of one made before.
VoiceData NextVoice(Corpus& c) {
  if (!c.made.empty() && c.random() % 10 == 0) return c.made[c.random() % c.made.size()];
  VoiceData v = c.bases[c.random() % c.bases.size()];
  const int moves = 3 + static_cast<int>(c.random() % 8);
  for (int m = 0; m < moves; ++m) {
    const auto id = static_cast<VoiceFieldId>(c.random() % kVoiceFieldCount);
    const VoiceField& f = kVoiceFields[id];
    const int reach = std::max(1, (f.max - f.min) / 4);
    const int value = ClampVoiceField(id, ReadVoiceField(v, id)) +
                      static_cast<int>(c.random() % (2 * reach + 1)) - reach;
    WriteVoiceField(v, id, std::clamp(value, static_cast<int>(f.min), static_cast<int>(f.max)));
  }
  c.made.push_back(v);
  return v;
}

void WriteName(std::ofstream& out, const std::string& name) {
  char bytes[kVoiceNameMax] = {};
  std::copy_n(name.begin(), std::min<size_t>(name.size(), kVoiceNameMax), bytes);
  out.write(bytes, kVoiceNameMax);
}

int MakeCorpus(const fs::path& root, int banks, int sysex) {
  Corpus c;
  c.bases = ExampleAndFactoryVoices();
  static const char* const kWords[] = {"Brass",   "Pad",  "Piano", "Organ", "Bass",  "Lead",
                                       "Strings", "Bell", "Flute", "Synth", "Choir", "Pluck"};
  int voices = 0;
  for (int i = 0; i < banks + sysex; ++i) {
    const fs::path dir = root / ("set" + std::to_string(i / kFilesPerFolder));
    if (i % kFilesPerFolder == 0) fs::create_directories(dir);
    if (i < banks) {
      std::ofstream out(dir / ("bank" + std::to_string(i) + ".480"), std::ios::binary);
      for (int s = 0; s < kSlotCount; ++s, ++voices) {
        WriteName(out,
                  std::string(kWords[c.random() % 12]) + " " + std::to_string(c.random() % 1000));
        const VoiceData v = NextVoice(c);
        out.write(reinterpret_cast<const char*>(v.bytes), kVoiceBytes);
      }
    } else {
      std::ofstream out(dir / ("voice" + std::to_string(i) + ".syx"), std::ios::binary);
      uint8_t m[kVoiceDumpBytes];
      BuildVoiceDump(NextVoice(c), 0, m);
      out.write(reinterpret_cast<const char*>(m), kVoiceDumpBytes);
      ++voices;
    }
  }
  return voices;
}

// The voices MakeCorpus writes, in the same order, without the files.
std::vector<VoiceData> MakeCorpusVoices(int banks, int sysex) {
  Corpus c;
  c.bases = ExampleAndFactoryVoices();
  std::vector<VoiceData> voices;
  for (int i = 0; i < banks + sysex; ++i) {
    for (int s = 0; s < (i < banks ? kSlotCount : 1); ++s) {
      if (i < banks) c.random(), c.random();  // the name's word and number
      voices.push_back(NextVoice(c));
    }
  }
  return voices;
}

double ScanMs(Catalogue& catalogue, const fs::path& root, bool features, ScanReport* report) {
  ScanRequest request;
  request.folders = {{root.string()}};
  request.features = features;
  ScanProgress progress;
  const auto start = Clock::now();
  const ScanReport r = ScanFolders(catalogue, request, progress);
  const double ms = MsSince(start);
  if (r.failed) std::fprintf(stderr, "scan failed: %s\n", r.error.c_str());
  if (report) *report = r;
  return ms;
}

template <typename F>
double MedianMs(F query) {
  std::vector<double> ms;
  for (int i = 0; i < kQueryRuns; ++i) {
    const auto start = Clock::now();
    query();
    ms.push_back(MsSince(start));
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// One step of a field that sounds, away from the parent's value; fields
// stored beyond their range (a LEVEL of 127) are left alone.
bool Mutate(std::mt19937& random, const VoiceData& parent, VoiceData& mutant, VoiceFieldId& id) {
  const uint64_t sounding = SoundingFields(parent);
  for (int attempt = 0; attempt < 100; ++attempt) {
    id = static_cast<VoiceFieldId>(random() % kVoiceFieldCount);
    const VoiceField& f = kVoiceFields[id];
    const int value = ReadVoiceField(parent, id);
    if (!(sounding >> id & 1) || value > f.max) continue;
    int next = value + (random() % 2 ? f.step : -f.step);
    if (next < f.min || next > f.max) next = value + (value + f.step <= f.max ? f.step : -f.step);
    mutant = parent;
    WriteVoiceField(mutant, id, next);
    if (FingerprintVoice(mutant) != FingerprintVoice(parent)) return true;
  }
  return false;
}

// A step that moves the sound a little: a scale field other than the
// frequency ratio (whose step is an interval) and not a choice.
bool IsSlightStep(VoiceFieldId id) {
  return kVoiceFields[id].kind == FieldKind::Scale && id != kModFreq && id != kCarFreq;
}

struct Validation {
  int tried = 0, first = 0, topFive = 0;
};

void Count(Validation& v, int nearer) {
  ++v.tried;
  v.first += nearer == 0;
  v.topFive += nearer < 5;
}

double Percent(int part, int whole) {
  return whole ? 100.0 * part / whole : 0;
}

// The validation: mutants of voices that have features, ranked by --like.
// A parent's rank counts the sounds strictly nearer (a tie shares it). The
// parents are drawn at random, or with eachOnce every voice in turn.
void Validate(const LibraryIndex& index, const char* population, bool eachOnce) {
  std::mt19937 random(500 + SeedOffset());
  FeatureRenderer* renderer = MakeFeatureRenderer();
  // Each distinct sound's fields, from its first voice.
  std::vector<FieldPoint> points(index.features.size());
  for (const LibraryVoice& v : index.voices)
    if (v.features != kNoFeatures) points[static_cast<size_t>(v.features)] = PlaceVoice(v.data);
  Validation all, slight;
  Validation byField[kVoiceFieldCount];
  int renamedZero = 0;
  for (size_t next = 0; all.tried < kMutants && (!eachOnce || next < index.voices.size()); ++next) {
    const LibraryVoice& parent = index.voices[eachOnce ? next : random() % index.voices.size()];
    VoiceData mutant;
    VoiceFieldId field;
    if (parent.features == kNoFeatures || !Mutate(random, parent.data, mutant, field)) continue;
    SoundFeatures f;
    MeasureVoice(*renderer, mutant, f);
    // Ranked as --like ranks: by sound and, a smaller part, by fields.
    const FieldPoint at = PlaceVoice(mutant);
    const float toParent = LikeDistance(f, at, index.features[static_cast<size_t>(parent.features)],
                                        points[static_cast<size_t>(parent.features)]);
    int nearer = 0;
    for (size_t k = 0; k < index.features.size(); ++k)
      nearer += LikeDistance(f, at, index.features[k], points[k]) < toParent;
    Count(all, nearer);
    if (IsSlightStep(field)) Count(slight, nearer);
    Count(byField[field], nearer);
    // The parent itself, renamed: at 0 by fields and by sound.
    SoundFeatures same;
    MeasureVoice(*renderer, parent.data, same);
    const auto near = FindNearVoices(index, parent.data, 1, kNoVoice);
    const auto like = FindLikeVoices(index, same, parent.data, 1, kNoVoice);
    renamedZero += !near.empty() && near[0].distance == 0 && !like.empty() && like[0].distance == 0;
  }
  FreeFeatureRenderer(renderer);
  std::printf(
      "sound similarity, %s, %zu voices (%d mutants, one step of one field that sounds, "
      "renamed):\n",
      population, index.voices.size(), all.tried);
  std::printf("  parent ranked first: %.1f %% (target >= 90 %%)\n", Percent(all.first, all.tried));
  std::printf("  parent in the first five: %.1f %% (target >= 99 %%)\n",
              Percent(all.topFive, all.tried));
  std::printf("  slight steps (%d, of a scale field, not FREQ), parent first: %.1f %%\n",
              slight.tried, Percent(slight.first, slight.tried));
  std::printf("  slight steps, parent in the first five: %.1f %%\n",
              Percent(slight.topFive, slight.tried));
  if (std::getenv("TAVREL_BENCH_BY_FIELD"))
    for (int k = 0; k < kVoiceFieldCount; ++k)
      if (byField[k].tried)
        std::printf("  field %d %s (%d): first %d, first five %d\n", k, kVoiceFields[k].name,
                    byField[k].tried, byField[k].first, byField[k].topFive);
  std::printf("  renamed voice at distance 0 by --near and --like: %.1f %% (target 100 %%)\n",
              Percent(renamedZero, all.tried));
}

// The voices in an index of their own, each distinct sound measured on all
// cores.
LibraryIndex IndexInMemory(const std::vector<VoiceData>& voices) {
  LibraryIndex index;
  index.files.push_back({});
  std::vector<VoiceData> distinct;
  std::vector<std::pair<VoiceFingerprint, int32_t>> seen;
  for (const VoiceData& v : voices) {
    LibraryVoice row{};
    row.data = v;
    SetVoiceSounding(row, SoundingFields(v));
    const VoiceFingerprint fp = FingerprintVoice(v);
    row.fingerprint = fp;
    auto at = std::lower_bound(seen.begin(), seen.end(), std::make_pair(fp, int32_t{-1}));
    if (at == seen.end() || at->first != fp) {
      at = seen.insert(at, {fp, static_cast<int32_t>(distinct.size())});
      distinct.push_back(v);
    }
    row.features = at->second;
    index.voices.push_back(row);
  }
  index.features.resize(distinct.size());
  std::vector<std::thread> workers;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned w = 0; w < cores; ++w)
    workers.emplace_back([&, w] {
      FeatureRenderer* r = MakeFeatureRenderer();
      for (size_t i = w; i < distinct.size(); i += cores)
        MeasureVoice(*r, distinct[i], index.features[i]);
      FreeFeatureRenderer(r);
    });
  for (std::thread& t : workers) t.join();
  return index;
}

// A collection of distinct voices: the example banks' voices, then voices
// the randomizer draws, each kept only when it is heard and lies no nearer
// by its fields than a near copy to one kept before.
std::vector<VoiceData> DistinctVoices() {
  const std::vector<VoiceData> bases = ExampleAndFactoryVoices();
  ExploreRng rng(2026 + SeedOffset());
  const FmEngineHandle engine = MakeFmEngine();
  std::vector<VoiceData> kept;
  std::vector<FieldPoint> points;
  for (size_t drawn = 0; kept.size() < kDistinctVoices; ++drawn) {
    VoiceData v = drawn < bases.size() ? bases[drawn] : InitVoice();
    if (drawn >= bases.size()) RandomizeVoice(v, FieldLocks{}, rng);
    if (!VoiceSounds(*engine, v)) continue;
    const FieldPoint p = PlaceVoice(v);
    if (std::any_of(points.begin(), points.end(),
                    [&](const FieldPoint& q) { return FieldDistance(p, q) < kNearCopy; }))
      continue;
    kept.push_back(v);
    points.push_back(p);
  }
  return kept;
}

void ValidateDistinct() {
  const LibraryIndex index = IndexInMemory(DistinctVoices());
  Validate(index, "distinct voices", true);
}

// The corpus's voices in memory, without files or catalogue.
int ValidateInMemory(int banks, int sysex) {
  const auto start = Clock::now();
  const LibraryIndex index = IndexInMemory(MakeCorpusVoices(banks, sysex));
  std::printf("%zu voices, %zu sounds measured on %u cores in %.0f ms\n", index.voices.size(),
              index.features.size(), std::thread::hardware_concurrency(), MsSince(start));
  std::printf(
      "  --like: %.1f ms\n", MedianMs([&] {
        (void)FindLikeVoices(index, index.features[0], index.voices[0].data, 20, kNoVoice).size();
      }));
  ValidateDistinct();
  Validate(index, "dense corpus", false);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--like-only")
    return ValidateInMemory(argc > 2 ? std::atoi(argv[2]) : 10000,
                            argc > 3 ? std::atoi(argv[3]) : 10000);
  const int banks = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int sysex = argc > 2 ? std::atoi(argv[2]) : 10000;
  char pattern[] = "/tmp/tavrel-library-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path work = pattern;
  const fs::path corpus = work / "corpus";
  const auto made = Clock::now();
  const int voices = MakeCorpus(corpus, banks, sysex);
  std::printf("corpus: %d bank files, %d SysEx files, %d voices (made in %.0f ms)\n", banks, sysex,
              voices, MsSince(made));

  double cold = 0, rescan = 0, coldFeatures = 0;
  ScanReport report;
  {
    CatalogueOpening o = OpenCatalogue({(work / "plain.sqlite").string()});
    if (!o.catalogue) return 1;
    cold = ScanMs(*o.catalogue, corpus, false, &report);
    rescan = ScanMs(*o.catalogue, corpus, false, nullptr);
  }
  const DiskPath full = {(work / "full.sqlite").string()};
  {
    CatalogueOpening o = OpenCatalogue(full);
    if (!o.catalogue) return 1;
    coldFeatures = ScanMs(*o.catalogue, corpus, true, &report);
  }
  std::printf("scan:\n");
  std::printf("  cold, without sound features: %.0f ms (target <= 5000 ms)\n", cold);
  std::printf("  cold, with sound features (%u cores, %d measured): %.0f ms (target <= 60000 ms)\n",
              std::thread::hardware_concurrency(), report.featuresMade, coldFeatures);
  std::printf("  again, nothing changed: %.0f ms (target <= 500 ms)\n", rescan);

  const long before = ResidentKiB();
  const auto opening = Clock::now();
  Library library;
  if (!OpenLibrary(full, library)) return 1;
  const double openMs = MsSince(opening);
  const LibraryIndex& index = library.index;
  std::printf("library open:\n");
  std::printf("  load of %zu voices: %.0f ms\n", index.voices.size(), openMs);
  std::printf("  resident memory: %ld KiB (%ld KiB before opening) (target <= 65536 KiB)\n",
              ResidentKiB(), before);

  const VoiceData probe = index.voices[index.voices.size() / 2].data;
  SoundFeatures probeFeatures = index.features[0];
  size_t found = 0;
  std::printf("queries (median of %d):\n", kQueryRuns);
  std::printf("  --find pad: %.2f ms (target <= 10 ms)\n",
              MedianMs([&] { found = FindVoicesByName(index, "pad").size(); }));
  std::printf("  --duplicates: %.1f ms (target <= 200 ms)\n",
              MedianMs([&] { found = FindDuplicates(index).size(); }));
  std::printf("  --same-names: %.1f ms\n", MedianMs([&] { found = FindSameNames(index).size(); }));
  std::printf("  --near: %.1f ms (target <= 50 ms)\n",
              MedianMs([&] { found = FindNearVoices(index, probe, 20, kNoVoice).size(); }));
  std::printf("  --like: %.1f ms (target <= 50 ms)\n", MedianMs([&] {
                found = FindLikeVoices(index, probeFeatures, probe, 20, kNoVoice).size();
              }));
  {
    // The first question by category: the categories the scan stored, then
    // as a catalogue from before them is asked (every sound of the model).
    auto start = Clock::now();
    found = FindVoicesOfCategory(index, VoiceCategory::Pad).size();
    const double stored = MsSince(start);
    std::vector<uint8_t> kept;
    kept.swap(library.index.categories);
    start = Clock::now();
    const size_t asked = FindVoicesOfCategory(index, VoiceCategory::Pad).size();
    const double unstored = MsSince(start);
    kept.swap(library.index.categories);
    std::printf(
        "  --category pad, first: %.1f ms stored by the scan, %.0f ms not stored (%zu voices%s)\n",
        stored, unstored, found, asked == found ? "" : ", NOT THE SAME");
  }

  ValidateDistinct();
  Validate(index, "dense corpus", false);
  (void)found;
  // bench/run measures the program's memory with this catalogue open.
  if (const char* keep = std::getenv("TAVREL_BENCH_KEEP_LIBRARY")) {
    fs::create_directories(fs::path(keep) / "tavrel");
    for (const char* part : {"", "-wal"})
      if (fs::exists(full.bytes + part))
        fs::copy_file(full.bytes + part,
                      fs::path(keep) / "tavrel" / ("library.sqlite" + std::string(part)),
                      fs::copy_options::overwrite_existing);
  }
  fs::remove_all(work);
  return 0;
}
