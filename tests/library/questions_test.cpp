// Each question through AskLibrary over one small index built by hand: the
// rows of Find, the groups of Duplicates and Same names with a gap between
// two, the nearest by fields and by sound with their distances.
#include "library/questions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/voice_fields.h"

namespace {

VoiceData Voice(int freq) {
  VoiceData v{};
  WriteVoiceField(v, kModFreq, freq);
  return v;
}

struct Row {
  int file, slot;
  std::string name;
  VoiceData data;
  int32_t features;
};

// Voices 0 and 2 are one voice under two names, 1 another "Pad", 3 and 4
// one "Organ" that sounds as 0 does; 1 sounds otherwise.
LibraryIndex MakeIndex() {
  const Row rows[] = {{0, 1, "Pad", Voice(3), 0},
                      {0, 2, "Pad", Voice(5), 1},
                      {1, 1, "Bell", Voice(3), 0},
                      {1, 2, "Organ", Voice(12), 0},
                      {1, 3, "Organ", Voice(12), 0}};
  LibraryIndex index;
  index.files = {{"/lib/a.480", VoiceFileKind::Bank}, {"/lib/b.syx", VoiceFileKind::SysEx}};
  index.features.resize(2);
  std::memset(index.features[0].bytes, 40, kFeatureBytes);
  std::memset(index.features[1].bytes, 90, kFeatureBytes);
  for (const Row& r : rows) {
    LibraryVoice v;
    EXPECT_TRUE(DecodeVoiceRow(r.slot, r.name.data(), static_cast<int>(r.name.size()), r.data.bytes,
                               kVoiceBytes, v));
    v.file = static_cast<uint32_t>(r.file);
    v.features = r.features;
    index.voices.push_back(v);
  }
  return index;
}

// An answer as "voice" and "-" for a gap.
std::string Shown(const std::vector<LibraryAnswerRow>& rows) {
  std::string shown;
  for (const LibraryAnswerRow& r : rows) shown += r.gap ? "-" : std::to_string(r.voice);
  return shown;
}

TEST(AskLibrary, EachQuestionGivesItsOwnRows) {
  const LibraryIndex index = MakeIndex();
  struct Case {
    LibraryQuestion question;
    const char* text;
    int count;
    const char* rows;
  };
  const Case cases[] = {
      {LibraryQuestion::Find, "PA", 0, "01"},
      {LibraryQuestion::Find, "bel", 0, "2"},
      {LibraryQuestion::Duplicates, "", 0, "34-02"},  // Organ's group first, by name
      {LibraryQuestion::SameNames, "", 0, "01"},      // one Organ over one fingerprint: none
      {LibraryQuestion::Near, "", 2, "21"},
      {LibraryQuestion::Like, "", 3, "234"},  // by sound the Organs lie at 0 too
  };
  for (const Case& c : cases) {
    LibraryAsk ask;
    ask.question = c.question;
    ask.text = c.text;
    ask.voice = Voice(3);
    ask.self = 0;
    ask.count = c.count;
    EXPECT_EQ(Shown(AskLibrary(index, ask)), c.rows) << QuestionRow(c.question).option;
  }
}

TEST(AskLibrary, OnlyTheNearestCarryADistance) {
  const LibraryIndex index = MakeIndex();
  LibraryAsk ask;
  ask.voice = Voice(3);
  ask.self = 0;
  ask.count = 4;
  for (const LibraryQuestion q : {LibraryQuestion::Near, LibraryQuestion::Like}) {
    ask.question = q;
    const std::vector<LibraryAnswerRow> rows = AskLibrary(index, ask);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].distance, 0.0f) << "the renamed copy";
    EXPECT_GT(rows[3].distance, 0.0f) << QuestionRow(q).option;
    EXPECT_TRUE(QuestionRow(q).distance);
  }
  ask.question = LibraryQuestion::Find;
  for (const LibraryAnswerRow& r : AskLibrary(index, ask)) EXPECT_EQ(r.distance, 0.0f);
}

}  // namespace
