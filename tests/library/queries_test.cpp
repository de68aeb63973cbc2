// The queries over a small index built by hand: by name (case ignored over
// code page 437, best matches first), copies, same names, nearest.
#include "library/queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/voice_fields.h"
#include "driver/voices.h"

namespace {

// One voice to be put in the index: file is a position in the index's list of files, and slot
// counts from 1.
struct Row {
  int file;
  int slot;
  std::string name;
  VoiceData data;
};

VoiceData Voice(int freq, int level = 0) {
  return VoiceWith({{kModFreq, freq}, {kCarLevel, level}});
}

// Passes each row through DecodeVoiceRow, so names and bytes take the form the queries work on.
// Voices keep the order of the rows, which lets the tests name them by row number.
LibraryIndex MakeIndex(const std::vector<Row>& rows) {
  LibraryIndex index;
  index.files = {{"/lib/a.480", VoiceFileKind::Bank}, {"/lib/b.syx", VoiceFileKind::SysEx}};
  for (const Row& r : rows) {
    LibraryVoice v;
    EXPECT_TRUE(DecodeVoiceRow(r.slot, r.name.data(), static_cast<int>(r.name.size()), r.data.bytes,
                               kVoiceBytes, v));
    v.file = static_cast<uint32_t>(r.file);
    index.voices.push_back(v);
  }
  return index;
}

std::vector<std::string> Names(const LibraryIndex& index, const std::vector<LibraryHit>& hits) {
  std::vector<std::string> names;
  for (const LibraryHit& h : hits) names.emplace_back(index.voices[h.voice].name.View());
  return names;
}

// Find's three ways to one answer: sorting for itself, walking the order
// by name, and judging each run of one name once (as the loaded index has).
enum class FindWay { Sorted, Kept, Runs };
constexpr FindWay kFindWays[] = {FindWay::Sorted, FindWay::Kept, FindWay::Runs};
void PrepareFind(LibraryIndex& index, FindWay way) {
  index.byName.clear();
  index.nameRuns.clear();
  if (way == FindWay::Kept) index.byName = SortVoicesByName(index);
  if (way == FindWay::Runs) OrderVoicesByName(index);
}

TEST(Queries, FindRanksWholeThenStartThenWordThenInside) {
  LibraryIndex index = MakeIndex({{0, 1, "Brass Pad", Voice(1)},
                                  {0, 2, "Soft brass", Voice(2)},
                                  {0, 3, "Brass", Voice(3)},
                                  {1, 1, "Sax", Voice(4)},
                                  {1, 2, "Superbrass", Voice(5)},
                                  {0, 4, "BRASS", Voice(6)},
                                  {1, 3, "Brass Pad", Voice(7)}});
  for (const FindWay way : kFindWays) {
    PrepareFind(index, way);
    EXPECT_EQ(Names(index, FindVoicesByName(index, "bRaSs")),
              (std::vector<std::string>{"BRASS", "Brass", "Brass Pad", "Brass Pad", "Soft brass",
                                        "Superbrass"}))
        << static_cast<int>(way);
  }
}

// Voices of one name come by file path (not the file's place in the
// index), then slot: from the order the loaded index keeps, or sorted for
// an index without it.
TEST(Queries, FindOrdersOneNameByFilePathThenSlot) {
  LibraryIndex index = MakeIndex({{1, 1, "Pad", Voice(1)},
                                  {0, 2, "Pad", Voice(2)},
                                  {0, 1, "Pad", Voice(3)},
                                  {2, 5, "Pad", Voice(4)},
                                  {0, 3, "Pa", Voice(5)}});
  index.files.push_back({"/lib/0.480", VoiceFileKind::Bank});
  for (const FindWay way : kFindWays) {
    SCOPED_TRACE(static_cast<int>(way));
    PrepareFind(index, way);
    std::vector<uint32_t> voices;
    for (const LibraryHit& h : FindVoicesByName(index, "pa")) voices.push_back(h.voice);
    EXPECT_EQ(voices, (std::vector<uint32_t>{4, 3, 2, 1, 0}));
  }
}

TEST(Queries, FindIgnoresCaseOfAccentedLetters) {
  // "Über" and "über" in code page 437.
  const LibraryIndex index = MakeIndex({{0, 1,
                                         "\x9A"
                                         "ber",
                                         Voice(1)},
                                        {0, 2,
                                         "\x81"
                                         "ber",
                                         Voice(2)},
                                        {0, 3, "uber", Voice(3)}});
  // The literals are split because a hex escape takes in every hex digit that follows, and b and B
  // are such digits. Both accented names match whichever case is asked for, but the plain "uber"
  // does not: case is folded, accents are not removed.
  EXPECT_EQ(FindVoicesByName(index,
                             "\x81"
                             "B")
                .size(),
            2u);
  EXPECT_EQ(FindVoicesByName(index, "\x9A").size(), 2u);
}

TEST(Queries, DuplicatesGroupOneFingerprintWhateverTheNames) {
  VoiceData other = Voice(3);
  VoiceByte(other, 32) = 0x55;  // no field there: the same sound
  const LibraryIndex index = MakeIndex({{0, 1, "Organ", Voice(3)},
                                        {1, 1, "Copy of organ", other},
                                        {0, 2, "Organ", Voice(4)},
                                        {0, 3, "Lonely", Voice(9)}});
  const auto groups = FindDuplicates(index);
  ASSERT_EQ(groups.size(), 1u);
  // The groups hold voice numbers, here row numbers. Rows 0 and 1 differ in name and in byte 32,
  // yet share a fingerprint.
  EXPECT_EQ(groups[0], (std::vector<uint32_t>{0, 1}));
  const auto names = FindSameNames(index);
  ASSERT_EQ(names.size(), 1u);
  // The other way round: rows 0 and 2 share the name "Organ" but sound different. Row 1 sounds
  // like row 0 and has another name, so it does not belong here.
  EXPECT_EQ(names[0], (std::vector<uint32_t>{0, 2}));
}

TEST(Queries, SameNamesLeaveOutCopiesOfOneVoice) {
  const LibraryIndex index =
      MakeIndex({{0, 1, "Organ", Voice(3)}, {1, 1, "Organ  ", Voice(3)}, {0, 2, "Bass", Voice(5)}});
  // The two organs are the same sound, so they are a matter for FindDuplicates, and one bass has
  // no namesake.
  EXPECT_TRUE(FindSameNames(index).empty());
}

TEST(Queries, NearestByFieldsSkipsTheQueryAndOrdersTies) {
  const LibraryIndex index = MakeIndex({{0, 1, "Self", Voice(5)},
                                        {1, 2, "Renamed", Voice(5)},
                                        {0, 2, "One off", Voice(6)},
                                        {0, 3, "Two off", Voice(7)},
                                        {0, 4, "Far", Voice(15)}});
  // The last argument is the voice to leave out, given by number and not by likeness: "Renamed" is
  // identical to the query and still comes first. The limit of 3 cuts off "Far".
  const auto hits = FindNearVoices(index, Voice(5), 3, 0);
  EXPECT_EQ(Names(index, hits), (std::vector<std::string>{"Renamed", "One off", "Two off"}));
  EXPECT_EQ(hits[0].distance, 0.0f);
  // One step in a field that runs from 0 to 15 counts as 1/15 of its range.
  EXPECT_NEAR(hits[1].distance, 1.0f / 15, 1e-6);
}

// The scan that drops a voice after a few fields answers as measuring every
// voice whole: a library of edits of a few voices (many near, copies tied)
// and voices of random bytes (silent ones, switches off), each asked about;
// a large one is scanned in parts on threads of their own.
TEST(Queries, NearestByFieldsAsEveryVoiceMeasuredWhole) {
  for (const int size : {1500, 140000}) {
    std::mt19937 random(12);
    std::vector<Row> rows;
    std::vector<VoiceData> bases;
    for (int i = 0; i < 6; ++i) {
      VoiceData v;
      for (uint8_t& b : v.bytes) b = static_cast<uint8_t>(random());
      bases.push_back(v);
    }
    for (int i = 0; i < size; ++i) {
      VoiceData v = bases[random() % bases.size()];
      if (i % 3 == 0)
        for (uint8_t& b : v.bytes) b = static_cast<uint8_t>(random());
      else if (i % 7 != 0)  // else a copy
        v.bytes[random() % kVoiceBytes] ^= static_cast<uint8_t>(1 << (random() % 8));
      rows.push_back({i % 4, i / 4 + 1, "V", v});
    }
    LibraryIndex index = MakeIndex(rows);
    index.files.push_back({"/lib/c.480", VoiceFileKind::Bank});
    index.files.push_back({"/lib/0.480", VoiceFileKind::Bank});
    for (const uint32_t q : {0u, 1u, 7u, 14u, 300u, 999u}) {
      const FieldPoint at = PlaceVoice(index.voices[q].data);
      std::vector<LibraryHit> all;
      for (uint32_t v = 0; v < index.voices.size(); ++v)
        if (v != q) all.push_back({v, FieldDistance(at, PlaceVoice(index.voices[v].data))});
      std::stable_sort(all.begin(), all.end(), [&](const LibraryHit& a, const LibraryHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        const LibraryVoice &va = index.voices[a.voice], &vb = index.voices[b.voice];
        if (va.file != vb.file) return index.files[va.file].path < index.files[vb.file].path;
        return va.slot < vb.slot;
      });
      for (const int count : {1, 5, 20}) {
        const auto hits = FindNearVoices(index, index.voices[q].data, count, q);
        ASSERT_EQ(hits.size(), static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
          EXPECT_EQ(hits[k].distance, all[k].distance) << size << " query " << q << " rank " << k;
          EXPECT_EQ(hits[k].voice, all[k].voice) << size << " query " << q << " rank " << k;
        }
      }
    }
  }
}

TEST(Queries, LikeRanksBySharedFeatures) {
  LibraryIndex index =
      MakeIndex({{0, 1, "A", Voice(1)}, {0, 2, "B", Voice(2)}, {0, 3, "C", Voice(3)}});
  index.features.resize(2);
  for (int i = 0; i < kFeatureBytes; ++i) {
    index.features[0].bytes[i] = 10;
    index.features[1].bytes[i] = 12;
  }
  index.voices[0].features = 1;
  index.voices[1].features = 0;
  index.voices[2].features = kNoFeatures;  // not measured: not ranked
  const auto hits = FindLikeVoices(index, index.features[0], Voice(2), 5, kNoVoice);
  EXPECT_EQ(Names(index, hits), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(hits[0].distance, 0.0f);
}

// Of two voices that measure alike, the one made nearly as the query is
// comes first, whatever the order of the files.
TEST(Queries, LikeRanksTheNearerMakingFirstAmongSoundsAlike) {
  LibraryIndex index = MakeIndex({{0, 1, "Far", Voice(12)}, {0, 2, "Near", Voice(6)}});
  index.features.resize(1);
  index.voices[0].features = 0;
  index.voices[1].features = 0;
  const auto hits = FindLikeVoices(index, index.features[0], Voice(5), 5, kNoVoice);
  EXPECT_EQ(Names(index, hits), (std::vector<std::string>{"Near", "Far"}));
  EXPECT_NEAR(hits[0].distance, kFieldsInLike / 15, 1e-3);
}

// Two sounds far from the query and a little apart, as a modulator's LEVEL
// moved by 6 is from its parent and from an edit of the parent with one
// AR step more, the edit measured nearer by noise: the fields decide.
// And a choice that differs weighs, though less than the sound it moves.
TEST(Queries, LikeLetsTheFieldsDecideBetweenSoundsFarOff) {
  const VoiceData asked = VoiceWith({{kModLevel, 20}, {kModAr, 54}});
  const VoiceData parent = VoiceWith({{kModLevel, 14}, {kModAr, 54}});
  const VoiceData edit = VoiceWith({{kModLevel, 14}, {kModAr, 55}});
  SoundFeatures query{}, parentSound{}, editSound{};
  for (int n = 0; n < kFeatureNotes; ++n) {
    uint8_t* p = parentSound.bytes + n * kFeaturesPerNote;
    uint8_t* e = editSound.bytes + n * kFeaturesPerNote;
    const int levels = kFeatureFrames * kFeatureBands, contour = levels + kFeatureFrames + 2;
    for (int k = 0; k < kFeatureFrames; ++k) p[levels + k] = e[levels + k] = 30;
    for (int k = 0; k < kContourPoints; ++k) p[contour + k] = 20, e[contour + k] = 18;
  }
  const float parentBySound = FeatureDistance(query.bytes, parentSound.bytes);
  const float editBySound = FeatureDistance(query.bytes, editSound.bytes);
  ASSERT_GT(parentBySound, 600);
  ASSERT_GT(parentBySound - editBySound, 5);
  const FieldPoint at = PlaceVoice(asked);
  EXPECT_LT(LikeDistance(query, at, parentSound, PlaceVoice(parent)),
            LikeDistance(query, at, editSound, PlaceVoice(edit)));
  // Alike in sound and scale fields, one FORM apart.
  const float same = LikeDistance(query, at, query, at);
  EXPECT_EQ(same, 0.0f);
  EXPECT_NEAR(LikeDistance(query, at, query,
                           PlaceVoice(VoiceWith({{kModLevel, 20}, {kModAr, 54}, {kModForm, 2}}))),
              kChoiceInLike, 1e-3);
}

// Tags are on fingerprints: every copy of a tagged sound carries it. Tagged
// orders as Find does (by name, then file and slot), a list by the tag's
// places.
TEST(Queries, TaggedVoicesAndTheirCounts) {
  LibraryIndex index = MakeIndex({{0, 1, "Bee", Voice(1)},
                                  {0, 2, "Ant", Voice(2)},
                                  {1, 1, "Cat", Voice(1)},
                                  {1, 2, "Dog", Voice(3)}});
  index.tags = {{"Keys", FingerprintVoice(Voice(1)), 2},
                {"Keys", FingerprintVoice(Voice(2)), 1},
                {"Solo", FingerprintVoice(Voice(3)), 1},
                {"Solo", FingerprintVoice(Voice(9)), 2}};  // a sound the library lost
  EXPECT_EQ(Names(index, FindTaggedVoices(index, "Keys", false)),
            (std::vector<std::string>{"Ant", "Bee", "Cat"}));
  EXPECT_EQ(Names(index, FindTaggedVoices(index, "Keys", true)),
            (std::vector<std::string>{"Ant", "Bee", "Cat"}));
  index.tags[0].place = 0;
  EXPECT_EQ(Names(index, FindTaggedVoices(index, "Keys", true)),
            (std::vector<std::string>{"Bee", "Cat", "Ant"}));
  EXPECT_TRUE(FindTaggedVoices(index, "keys", false).empty());
  const std::vector<TagCount> counts = CountTags(index);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].tag, "Keys");
  EXPECT_EQ(counts[0].voices, 3);
  EXPECT_EQ(counts[1].tag, "Solo");
  EXPECT_EQ(counts[1].voices, 1);
}

TEST(Queries, RowDecodingRefusesWhatNoVoiceIs) {
  const VoiceData v = Voice(1);
  LibraryVoice out;
  EXPECT_TRUE(DecodeVoiceRow(16, "Name", 4, v.bytes, kVoiceBytes, out));
  // Each refusal changes one thing from the accepted row above: a slot below 1, voice data a byte
  // short, a name of 17 characters, and no data at all.
  EXPECT_FALSE(DecodeVoiceRow(0, "Name", 4, v.bytes, kVoiceBytes, out));
  EXPECT_FALSE(DecodeVoiceRow(1, "Name", 4, v.bytes, kVoiceBytes - 1, out));
  EXPECT_FALSE(DecodeVoiceRow(1, "Seventeen chars!!", 17, v.bytes, kVoiceBytes, out));
  EXPECT_FALSE(DecodeVoiceRow(1, "Name", 4, nullptr, kVoiceBytes, out));
}

// The row keeps which fields sound in 40 bits: the last fields' bits (past
// 32) come back as SoundingFields gives them, whatever sounds.
TEST(Queries, ARowKeepsEverySoundingField) {
  std::mt19937 random(5);
  int highSeen = 0;
  for (int i = 0; i < 200; ++i) {
    VoiceData v;
    for (uint8_t& b : v.bytes) b = static_cast<uint8_t>(random());
    LibraryVoice out;
    ASSERT_TRUE(DecodeVoiceRow(1, "Name", 4, v.bytes, kVoiceBytes, out));
    EXPECT_EQ(VoiceSounding(out), SoundingFields(v)) << "voice " << i;
    highSeen += SoundingFields(v) >> 32 != 0;
  }
  EXPECT_GT(highSeen, 0) << "no voice sounds a field past the 32nd";
}

}  // namespace
