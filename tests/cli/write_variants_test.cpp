// tavrel --mutate and --evolve: a bank file of variants written with no
// window, the same bytes for the same seed, and the exit statuses with their
// one line.
#include "cli/write_variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/voice_fields.h"
#include "driver/midi_bytes.h"
#include "driver/run_tavrel.h"
#include "driver/temp_dir.h"
#include "explore/example_voices.h"
#include "explore/explore_random.h"
#include "explore/voice_ops.h"
#include "files/bank_records.h"

namespace {

// Source banks are built from the example voices, passed through RunTavrel, and the bank written
// is compared as raw bytes or parsed back into slots. Slots on the command line count from 1,
// while the arrays here count from 0, so "in.480:2" is parents.slots[1]. The tests that run a
// command finish with ResetExploreRandom, since the seeds they use reach the shared random source.
// The last test only parses source text and needs no files.
Bytes ExampleBank(int first, int count) {
  const std::vector<VoiceSlot> voices = ExampleVoices();
  Bytes bytes;
  for (int i = first; i < first + count; ++i) {
    uint8_t record[kBankRecordBytes];
    BuildBankRecord(voices[static_cast<size_t>(i)], record);
    bytes = bytes + Bytes(record, record + kBankRecordBytes);
  }
  return bytes;
}

BankRecords ReadBank(const std::string& name) {
  const Bytes bytes = ReadFileBytes(name);
  BankRecords records;
  ParseBankRecords(bytes.data(), bytes.size(), records);
  return records;
}

TEST(WriteVariants, TheSameSeedWritesTheSameBankByteForByte) {
  TempDir dir;
  WriteFileBytes("in.480", ExampleBank(32, 4));
  // Each pass overwrites the files of the one before, so the status asserts also keep a failed run
  // from being compared through stale output.
  for (const char* command : {"--mutate", "--evolve"}) {
    ASSERT_EQ(RunTavrel({command, "in.480:2", "--seed", "77", "--out", "a.480"}).status, 0);
    ASSERT_EQ(RunTavrel({command, "in.480:2", "--seed", "77", "--out", "b.480"}).status, 0);
    ASSERT_EQ(RunTavrel({command, "in.480:2", "--seed", "78", "--out", "c.480"}).status, 0);
    // Without --count a full bank of 16 is written. The size check also rules out two empty files
    // passing as equal.
    EXPECT_EQ(ReadFileBytes("a.480").size(), 16u * kBankRecordBytes) << command;
    EXPECT_EQ(ReadFileBytes("a.480"), ReadFileBytes("b.480")) << command;
    // Without this a generator that ignored its seed would pass the equality check above.
    EXPECT_NE(ReadFileBytes("a.480"), ReadFileBytes("c.480")) << command;
  }
  // Must follow the last run, so that the seed used here doesn't carry into later tests.
  ResetExploreRandom();
}

TEST(WriteVariants, MutationsAndChildrenAreNamedAndDrawnFromTheVoicesAsked) {
  TempDir dir;
  WriteFileBytes("in.480", ExampleBank(32, 4));  // Brass Section, Trumpet, French Horn, Trombone
  const BankRecords parents = ReadBank("in.480");
  // The amount may carry a percent sign. Slot 2 is the Trumpet, example index 33.
  ASSERT_EQ(RunTavrel({"--mutate", "in.480:2", "--amount", "50%", "--count", "3", "--seed", "1",
                       "--out", "m.480"})
                .status,
            0);
  const BankRecords m = ReadBank("m.480");
  ASSERT_EQ(m.count, 3);
  // The variants share one name, so only their fields can show a change; all three must differ
  // from the parent.
  int changed = 0;
  for (int i = 0; i < m.count; ++i) {
    EXPECT_EQ(m.slots[i].name.View(), "Trumpet'");
    changed += !SameFields(m.slots[i].data, parents.slots[1].data);
  }
  EXPECT_EQ(changed, 3);

  ASSERT_EQ(
      RunTavrel({"--evolve", "in.480:1,3", "--count", "5", "--seed", "2", "--out", "e.480"}).status,
      0);
  const BankRecords e = ReadBank("e.480");
  ASSERT_EQ(e.count, 5);
  for (int i = 0; i < e.count; ++i) {
    // The first parent gives the name: "Brass Section" is cut to 11 characters and the five of "
    // 1.01" follow, 16 in all. The children run from 1.01 to 1.05.
    EXPECT_EQ(e.slots[i].name.View(), "Brass Secti 1.0" + std::to_string(i + 1));
    // Slots 1 and 3 are indices 0 and 2; a child that merely copied either parent fails here.
    EXPECT_FALSE(SameFields(e.slots[i].data, parents.slots[0].data));
    EXPECT_FALSE(SameFields(e.slots[i].data, parents.slots[2].data));
  }
  ResetExploreRandom();
}

TEST(WriteVariants, FailuresEndWithTheirStatusAndOneLine) {
  TempDir dir;
  WriteFileBytes("two.480", ExampleBank(0, 2));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* named;
  };
  // A well-formed slot that the file doesn't hold, 0 included, is a data error (65) found on
  // reading, not a usage error. Output into a folder that doesn't exist gives 73, and the last row
  // must name the option at fault instead of the file.
  const Case cases[] = {
      {{"--mutate", "missing.480", "--out", "o.480"}, 66, "missing.480"},
      {{"--mutate", "two.480:3", "--out", "o.480"}, 65, "two.480"},
      {{"--evolve", "two.480:1,9", "--out", "o.480"}, 65, "two.480"},
      {{"--evolve", "two.480", "--out", "nowhere/o.480"}, 73, "nowhere/o.480"},
      {{"--mutate", "two.480:0", "--out", "o.480"}, 65, "two.480"},
      {{"--mutate", "two.480:99", "--out", "o.480"}, 65, "two.480"},
      {{"--evolve", "two.480", "--amount", "0", "--out", "o.480"}, 65, "--amount 0"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTavrel(c.args);
    EXPECT_EQ(o.status, c.status) << c.args[1];
    EXPECT_EQ(o.err.rfind("tavrel: ", 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
  }
  // Checked after all the rows, so no failed run may leave an output file behind, not even an
  // empty one.
  EXPECT_FALSE(PathExists("o.480"));
  // Refused with 64 and the usage text. Here 123456 is too long to be a slot, whereas 99 above
  // parses and fails only against the file; a count of 17 is one more than a bank takes, and
  // --amount needs a command to belong to.
  const std::vector<std::string> usage[] = {
      {"--mutate", "two.480"},  // no --out
      {"--mutate", "two.480:1,,2", "--out", "o.480"},
      {"--mutate", "two.480:1,2", "--out", "o.480"},  // one voice only
      {"--mutate", "two.480:123456", "--out", "o.480"},
      {"--mutate", "two.480", "--amount", "101", "--out", "o.480"},
      {"--mutate", "two.480", "--amount", "x", "--out", "o.480"},
      {"--mutate", "two.480", "--count", "17", "--out", "o.480"},
      {"--mutate", "two.480", "--evolve", "two.480", "--out", "o.480"},
      {"--amount", "10"},
      {"--seed", "-3"},
      {"--seed", " -1"},
      {"--seed", " 5"},
      {"--seed", "+5"},
      {"--seed", "18446744073709551616"},  // 2^64
      {"--seed", "99999999999999999999999"},
  };
  for (const auto& args : usage) {
    const Outcome o = RunTavrel(args);
    EXPECT_EQ(o.status, 64) << args[0] << " " << args.back();
    EXPECT_NE(o.err.find("Usage: tavrel"), std::string::npos);
  }
  ResetExploreRandom();
}

// Any slot the file holds, past the 64 of four banks too (a SysEx file may
// hold more), and a seed anywhere in 0 to 2^64 - 1.
TEST(WriteVariants, AnySlotTheFileHoldsAndAnySeedInRangeAreTaken) {
  TempDir dir;
  Bytes seventy;
  // The index wraps at 40, so slot 41 repeats example 0 and slot 65 holds example 24. Only the
  // number of messages matters.
  for (int i = 0; i < 70; ++i)
    seventy = seventy + Message(ExampleVoices()[static_cast<size_t>(i % 40)].data, 0);
  WriteFileBytes("seventy.syx", seventy);
  // Slot 65 is the first past four banks of 16, and the seed is 2^64 - 1, the largest allowed.
  EXPECT_EQ(RunTavrel({"--mutate", "seventy.syx:65", "--count", "1", "--seed",
                       "18446744073709551615", "--out", "m.480"})
                .status,
            0);
  EXPECT_EQ(RunTavrel({"--evolve", "seventy.syx:2,70", "--count", "1", "--out", "e.480"}).status,
            0);
  // One past the 70 voices held, so the limit is the file's own count.
  const Outcome o = RunTavrel({"--mutate", "seventy.syx:71", "--out", "x.480"});
  EXPECT_EQ(o.status, 65);
  EXPECT_NE(o.err.find("holds no voice 71"), std::string::npos) << o.err;
  ResetExploreRandom();
}

// A file name may hold a colon; only a list of slots after the last one is taken.
TEST(WriteVariants, TheSourceNamesAFileAndItsSlots) {
  // With no list the slot is 1. In "a:b.480" the text after the last colon isn't a list of slots,
  // so the whole is the file name; in "a:b.480:2" only the final 2 is split off. A trailing comma
  // or an empty file name is refused.
  const struct {
    const char* text;
    bool ok;
    const char* file;
    std::vector<int> slots;
  } kCases[] = {
      {"bank.480", true, "bank.480", {1}},
      {"bank.480:7", true, "bank.480", {7}},
      {"bank.480:1,4,9", true, "bank.480", {1, 4, 9}},
      {"a:b.480", true, "a:b.480", {1}},
      {"a:b.480:2", true, "a:b.480", {2}},
      {"bank.480:0", true, "bank.480", {0}},  // told when the file is read
      {"bank.480:65", true, "bank.480", {65}},
      {"bank.480:123456", false, "", {}},
      {"bank.480:3,", false, "", {}},
      {":3", false, "", {}},
  };
  for (const auto& c : kCases) {
    // A fresh request for each row, so no slots carry over from the row before.
    VariantRequest r;
    EXPECT_EQ(ParseVariantSource(c.text, r), c.ok) << c.text;
    // After a refusal the contents of r are not checked; the empty file and slots in those rows
    // are just fillers.
    if (!c.ok) continue;
    EXPECT_EQ(r.file, c.file);
    EXPECT_EQ(r.slots, c.slots);
  }
}

}  // namespace
