// The graph over a large library's sounds as the program keeps it: saved
// and loaded it answers as it did, in whatever order the catalogue loads
// its sounds; a file that is damaged, made by another version or over other
// sounds is never used; a scan keeps it beside the catalogue, extends it
// when sounds come, and a load that cannot use it removes it so that the
// next scan makes it again.
#include "library/sound_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "core/voice_fields.h"
#include "driver/banks.h"
#include "driver/temp_dir.h"
#include "library/library.h"
#include "library/queries.h"
#include "library/scan_job.h"

namespace {

// count sounds, each one voice with bytes and features drawn from seed,
// the voices in one bank file each 16.
LibraryIndex DrawIndex(int count, uint32_t seed) {
  std::mt19937 random(seed);
  LibraryIndex index;
  for (int i = 0; i < count; ++i) {
    if (i % kSlotCount == 0)
      index.files.push_back(
          {"/banks/" + std::to_string(i / kSlotCount) + ".480", VoiceFileKind::Bank});
    LibraryVoice v{};
    v.file = static_cast<uint32_t>(index.files.size() - 1);
    v.slot = static_cast<uint16_t>(i % kSlotCount + 1);
    v.name.Assign("V" + std::to_string(i));
    for (uint8_t& b : v.data.bytes) b = static_cast<uint8_t>(random());
    v.fingerprint = FingerprintVoice(v.data);
    SetVoiceSounding(v, SoundingFields(v.data));
    v.features = static_cast<int32_t>(index.features.size());
    SoundFeatures f;
    for (uint8_t& b : f.bytes) b = static_cast<uint8_t>(random() % 120);
    index.features.push_back(f);
    index.voices.push_back(v);
  }
  return index;
}

// The same library with its sounds in another order, as another load of
// the catalogue may give them.
LibraryIndex Copy(const LibraryIndex& index) {
  LibraryIndex copy;
  copy.files = index.files;
  copy.voices = index.voices;
  copy.features = index.features;
  return copy;
}

LibraryIndex Reordered(const LibraryIndex& index) {
  LibraryIndex other = Copy(index);
  const auto n = static_cast<int32_t>(index.features.size());
  for (LibraryVoice& v : other.voices) v.features = n - 1 - v.features;
  std::reverse(other.features.begin(), other.features.end());
  return other;
}

// The fingerprints of the graph's nearest sounds to index's sound q.
std::vector<VoiceFingerprint> Nearest(SoundIndex& sounds, const LibraryIndex& index,
                                      const LibraryVoice& q, int count) {
  std::vector<VoiceFingerprint> prints;
  const SoundFeatures& f = index.features[static_cast<size_t>(q.features)];
  for (const SoundHit& h : SearchSoundIndex(sounds, index, f, q.data, count)) {
    std::vector<uint32_t> voices;
    AppendSoundVoices(sounds, h.sound, voices);
    EXPECT_EQ(voices.size(), 1u);
    prints.push_back(index.voices[voices[0]].fingerprint);
  }
  return prints;
}

class SoundIndexFileTest : public testing::Test {
 protected:
  void SetUp() override {
    built = BuildSoundIndex(index, 4);
    ASSERT_TRUE(built);
    ASSERT_TRUE(SaveSoundIndex(*built, file));
  }
  SoundIndexFile LoadWith(const Bytes& bytes) {
    WriteFileBytes(file.bytes, bytes);
    const SoundIndexLoad load = LoadSoundIndex(file, index);
    EXPECT_EQ(load.sounds != nullptr, load.file == SoundIndexFile::Loaded);
    return load.file;
  }
  TempDir dir;
  LibraryIndex index = DrawIndex(400, 7);
  SoundIndexHandle built;
  DiskPath file = {dir.path() + "/library.sqlite.sounds"};
};

constexpr size_t kHeaderBytes = 56;
constexpr size_t kEngineAt = 12, kFeaturesAt = 16, kDistanceAt = 20, kLinksAt = 24,
                 kElementsAt = 28;

TEST_F(SoundIndexFileTest, SavedAndLoadedItAnswersAsBuiltInAnyOrderOfTheSounds) {
  const LibraryIndex other = Reordered(index);
  SoundIndexLoad load = LoadSoundIndex(file, other);
  ASSERT_EQ(load.file, SoundIndexFile::Loaded);
  EXPECT_EQ(CountIndexedSounds(*load.sounds), 400u);
  for (int q = 0; q < 400; q += 37) {
    const std::vector<VoiceFingerprint> before = Nearest(*built, index, index.voices[q], 10);
    EXPECT_EQ(Nearest(*load.sounds, other, other.voices[q], 10), before) << "query " << q;
    // Over 400 sounds the graph is exact: the whole library's nearest.
    EXPECT_EQ(before.front(), index.voices[q].fingerprint);
  }
  // Saved again from the loaded graph, the file is the same bytes.
  const Bytes first = ReadFileBytes(file.bytes);
  const DiskPath again = {dir.path() + "/again.sounds"};
  ASSERT_TRUE(SaveSoundIndex(*load.sounds, again));
  EXPECT_EQ(ReadFileBytes(again.bytes), first);
  // And --like asks it.
  LibraryIndex held = Copy(other);
  held.sounds = std::move(load.sounds);
  const LibraryVoice& q = held.voices[5];
  const auto hits =
      FindLikeVoices(held, held.features[static_cast<size_t>(q.features)], q.data, 3, kNoVoice);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].voice, 5u);
}

TEST_F(SoundIndexFileTest, ADamagedOrStaleFileIsNeverUsed) {
  const Bytes good = ReadFileBytes(file.bytes);
  ASSERT_GT(good.size(), kHeaderBytes + 1000);
  EXPECT_EQ(LoadWith(good), SoundIndexFile::Loaded);
  const auto changed = [&](size_t at, uint8_t byte) {
    Bytes b = good;
    b[at] = byte;
    return b;
  };
  const auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + size); };
  // A link past the last element, with the checksum made again for it: the
  // links are checked as well as the bytes.
  Bytes farLink = good;
  {
    const size_t firstLink = kHeaderBytes + 8 + 4 + 4;
    const uint32_t far = 400;
    std::memcpy(&farLink[firstLink], &far, 4);
    const uint64_t hash =
        HashSoundIndexBytes(farLink.data() + kHeaderBytes, farLink.size() - kHeaderBytes);
    std::memcpy(&farLink[48], &hash, 8);
  }
  // A count of elements no payload holds, with the checksum it has.
  Bytes countless = good;
  for (size_t i = 0; i < 4; ++i) countless[kElementsAt + i] = 0xFF;
  const struct {
    const char* what;
    Bytes bytes;
    SoundIndexFile file;
  } cases[] = {
      {"more elements than bytes", countless, SoundIndexFile::Damaged},
      {"empty", {}, SoundIndexFile::Damaged},
      {"cut inside the header", cut(30), SoundIndexFile::Damaged},
      {"cut inside the graph", cut(good.size() - 7), SoundIndexFile::Damaged},
      {"a byte of the graph changed", changed(good.size() / 2, good[good.size() / 2] ^ 4),
       SoundIndexFile::Damaged},
      {"not a graph file", Bytes(good.size(), 'x'), SoundIndexFile::Damaged},
      {"a link out of the graph", farLink, SoundIndexFile::Damaged},
      {"another engine", changed(kEngineAt, good[kEngineAt] + 1), SoundIndexFile::Stale},
      {"another measurement", changed(kFeaturesAt, good[kFeaturesAt] + 1), SoundIndexFile::Stale},
      {"another distance", changed(kDistanceAt, good[kDistanceAt] + 1), SoundIndexFile::Stale},
      // A graph kept with more links a sound (24, before 16 sufficed).
      {"another count of links", changed(kLinksAt, good[kLinksAt] + 8), SoundIndexFile::Stale},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadWith(c.bytes), c.file) << c.what;
}

TEST_F(SoundIndexFileTest, OverOtherSoundsItIsUsedOnlyToBeExtended) {
  // A sound gone from the library: never used.
  LibraryIndex fewer = Copy(index);
  fewer.voices.pop_back();
  EXPECT_EQ(LoadSoundIndex(file, fewer, true).file, SoundIndexFile::Partial);
  EXPECT_FALSE(LoadSoundIndex(file, fewer, true).sounds);
  // Sounds come: kept to be extended, and extended it is whole.
  LibraryIndex more = DrawIndex(430, 7);
  EXPECT_FALSE(LoadSoundIndex(file, more).sounds);
  SoundIndexLoad load = LoadSoundIndex(file, more, true);
  ASSERT_TRUE(load.sounds);
  EXPECT_EQ(load.missing.size(), 30u);
  ASSERT_TRUE(ExtendSoundIndex(*load.sounds, more, load.missing, 2));
  ASSERT_TRUE(SaveSoundIndex(*load.sounds, file));
  SoundIndexLoad whole = LoadSoundIndex(file, more);
  ASSERT_EQ(whole.file, SoundIndexFile::Loaded);
  EXPECT_EQ(CountIndexedSounds(*whole.sounds), 430u);
  EXPECT_EQ(Nearest(*whole.sounds, more, more.voices[420], 1).front(),
            more.voices[420].fingerprint);
}

// LikeDistance over a few fixed pairs goes with kLikeDistanceVersion: a
// change to the distance must raise it, so that a kept graph (built by the
// old distance) is made again. When this fails, raise the version and write
// the new checksum here.
TEST(SoundIndex, ItsAnswersAreTheWholeLibrarysDistanceForDistance) {
  // Copies of a sound under other names share its features: the graph
  // reads each sound's fields from its first voice.
  LibraryIndex index = DrawIndex(300, 11);
  index.files.push_back({"/copies.syx", VoiceFileKind::SysEx});
  for (uint32_t v = 0; v < 300; v += 7) {
    LibraryVoice copy = index.voices[v];
    copy.file = static_cast<uint32_t>(index.files.size() - 1);
    copy.slot = static_cast<uint16_t>(v / 7 + 1);
    copy.name.Assign("Copy" + std::to_string(v));
    index.voices.push_back(copy);
  }
  LibraryIndex graphed = Copy(index);
  graphed.sounds = BuildSoundIndex(graphed, 2);
  ASSERT_TRUE(graphed.sounds);
  for (uint32_t q = 0; q < index.voices.size(); q += 23) {
    const LibraryVoice& v = index.voices[q];
    const SoundFeatures& f = index.features[static_cast<size_t>(v.features)];
    const std::vector<LibraryHit> whole = FindLikeVoices(index, f, v.data, 12, q);
    const std::vector<LibraryHit> byGraph = FindLikeVoices(graphed, f, v.data, 12, q);
    ASSERT_EQ(byGraph.size(), whole.size()) << "query " << q;
    for (size_t k = 0; k < whole.size(); ++k) {
      EXPECT_EQ(byGraph[k].voice, whole[k].voice) << "query " << q << " hit " << k;
      EXPECT_EQ(byGraph[k].distance, whole[k].distance) << "query " << q << " hit " << k;
    }
  }
}

TEST(SoundIndex, TheDistanceVersionNamesTheDistance) {
  const LibraryIndex index = DrawIndex(8, 31);
  uint64_t hash = 14695981039346656037ull;
  for (size_t a = 0; a < 8; ++a)
    for (size_t b = 0; b < 8; ++b) {
      const float d = LikeDistance(index.features[a], PlaceVoice(index.voices[a].data),
                                   index.features[b], PlaceVoice(index.voices[b].data));
      const auto rounded = static_cast<uint64_t>(d * 16 + 0.5f);
      hash = (hash ^ rounded) * 1099511628211ull;
    }
  constexpr struct {
    int version;
    uint64_t hash;
  } kKnown = {2, 9078356849748551799ull};
  EXPECT_EQ(kLikeDistanceVersion, kKnown.version);
  EXPECT_EQ(hash, kKnown.hash) << "LikeDistance changed: raise kLikeDistanceVersion";
}

// Bank files of distinct voices that sound: a modulator's LEVEL and a
// carrier's attack apart.
Bytes Bank(int first) {
  Bytes bytes;
  for (int i = first; i < first + kSlotCount; ++i) {
    VoiceData v{};
    WriteVoiceField(v, kCarAr, 40 + i % 24);
    WriteVoiceField(v, kModLevel, i / 24 * 4);
    WriteVoiceField(v, kCarRr, 10);
    const Bytes record = BankRecord("S" + std::to_string(i), v);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

class KeptSoundIndex : public testing::Test {
 protected:
  void SetUp() override {
    ResetScanJob();
    std::filesystem::create_directories(tree);
    WriteFileBytes(tree + "/a.480", Bank(0));
    WriteFileBytes(tree + "/b.480", Bank(16));
  }
  void TearDown() override { ResetScanJob(); }
  ScanReport Scan(size_t from = 1) {
    ScanRequest request;
    request.folders = {{tree}};
    request.threads = 4;
    request.graphFrom = from;
    EXPECT_TRUE(StartScanJob(db, request));
    return FinishScanJob();
  }
  // The library as the program opens it: the sounds its graph holds, 0
  // without one.
  size_t GraphSounds() {
    Library library;
    EXPECT_TRUE(OpenLibrary(db, library));
    return library.index.sounds ? CountIndexedSounds(*library.index.sounds) : 0;
  }
  TempDir dir;
  std::string tree = dir.path() + "/tree";
  DiskPath db = {dir.path() + "/data/library.sqlite"};
  std::string file = db.bytes + ".sounds";
};

TEST_F(KeptSoundIndex, AScanKeepsItAndALoadUsesIt) {
  ASSERT_FALSE(Scan().failed);
  ASSERT_TRUE(PathExists(file));
  EXPECT_EQ(GraphSounds(), 32u);
  // Sounds come: the graph holds them at once.
  WriteFileBytes(tree + "/c.480", Bank(32));
  const ScanReport more = Scan();
  EXPECT_TRUE(more.notes.empty());
  EXPECT_EQ(ScanJobProgress().graphDue, 16);
  EXPECT_NE(FormatScanProgress(ScanJobProgress()).find(", graph 16/16"), std::string::npos);
  EXPECT_EQ(GraphSounds(), 48u);
  // Sounds go: made anew without them.
  std::remove((tree + "/a.480").c_str());
  Scan();
  EXPECT_EQ(GraphSounds(), 32u);
  // The library below the size: none kept.
  Scan(1000);
  EXPECT_EQ(GraphSounds(), 32u) << "an unchanged library keeps its file";
  std::remove((tree + "/b.480").c_str());
  Scan(1000);
  EXPECT_FALSE(PathExists(file));
  EXPECT_EQ(GraphSounds(), 0u);
}

TEST_F(KeptSoundIndex, OneALoadCannotUseIsRemovedAndMadeAgain) {
  ASSERT_FALSE(Scan().failed);
  Bytes bytes = ReadFileBytes(file);
  bytes.resize(bytes.size() / 2);
  WriteFileBytes(file, bytes);
  EXPECT_EQ(GraphSounds(), 0u) << "a damaged graph is not used";
  EXPECT_FALSE(PathExists(file));
  Scan();
  EXPECT_EQ(GraphSounds(), 32u) << "an unchanged library's next scan makes it again";
}

// A graph that cannot be written is one line of the scan's report; the
// scan itself has landed.
TEST_F(KeptSoundIndex, AGraphThatCannotBeWrittenIsTold) {
  std::filesystem::create_directories(file);
  const ScanReport report = Scan();
  EXPECT_FALSE(report.failed);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].find("could not be kept"), std::string::npos);
  EXPECT_EQ(GraphSounds(), 0u);
}

// The window opens its library without the graph and loads it at the first
// Like; a graph it cannot use then is left for the scan that may be
// replacing it, not removed.
TEST_F(KeptSoundIndex, ALibraryOpenedWithoutItLoadsItWhenAsked) {
  ASSERT_FALSE(Scan().failed);
  Library library;
  library.withSounds = false;
  ASSERT_TRUE(OpenLibrary(db, library));
  EXPECT_FALSE(library.index.sounds);
  LoadLibrarySounds(library);
  ASSERT_TRUE(library.index.sounds);
  EXPECT_EQ(CountIndexedSounds(*library.index.sounds), 32u);
  // Reloaded after a scan that brought sounds, the graph waits again; a
  // file over the sounds before them is not used, and stays.
  const Bytes before = ReadFileBytes(file);
  WriteFileBytes(tree + "/c.480", Bank(32));
  ASSERT_FALSE(Scan().failed);
  ASSERT_TRUE(ReloadLibrary(library));
  EXPECT_FALSE(library.index.sounds);
  WriteFileBytes(file, before);
  LoadLibrarySounds(library);
  EXPECT_FALSE(library.index.sounds);
  EXPECT_EQ(ReadFileBytes(file), before);
}

}  // namespace
