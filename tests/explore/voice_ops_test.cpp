// The operations of exploring voices over the example voices and random
// bytes: each keeps every field in its range and the voice message valid,
// keeps the bits outside the fields and the locked groups, and the same seed
// draws the same voices.
#include "explore/voice_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "explore/example_voices.h"
#include "instrument/fm_engine.h"
#include "midi/voice_dump_codec.h"

namespace {

// The bits of the 32 bytes that belong to no field.
VoiceData OutsideFieldsMask() {
  // Writing 0xFF into the fields turns the bits they cover to ones, so a bit still zero afterwards
  // belongs to none. This relies on WriteVoiceField storing the raw low bits: a level limited to
  // 99 (0x63) would leave 0x1C looking like bits outside the fields.
  VoiceData all{};
  for (int i = 0; i < kVoiceFieldCount; ++i)
    WriteVoiceField(all, static_cast<VoiceFieldId>(i), 0xFF);
  VoiceData mask{};
  // The complement is computed as an int, so the cast brings it back to one byte: 0x7F becomes
  // 0x80.
  for (int k = 0; k < kVoiceBytes; ++k) mask.bytes[k] = static_cast<uint8_t>(~all.bytes[k]);
  return mask;
}

// Stops at the first field outside its table range and, if which is given, leaves that field's
// name and index there for the failure message. On success which is not touched.
bool FieldsInRange(const VoiceData& v, std::string* which = nullptr) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    const int value = ReadVoiceField(v, id);
    if (value < kVoiceFields[id].min || value > kVoiceFields[id].max) {
      if (which) *which = std::string(kVoiceFields[id].name) + " " + std::to_string(i);
      return false;
    }
  }
  return true;
}

// The message made of the voice reads back as that voice, its checksum valid.
bool DumpReadsBack(const VoiceData& v) {
  uint8_t message[kVoiceDumpBytes];
  BuildVoiceDump(v, 0, message);
  // Read position handed to the decoder as an untyped context pointer. The lambda below captures
  // nothing, so this is where it keeps its state between bytes.
  struct Cursor {
    const uint8_t* at;
    int left;
  } cursor{message, kVoiceDumpBytes};
  VoiceDumpSource source{[](void* c, uint8_t& byte) {
                           auto& k = *static_cast<Cursor*>(c);
                           // Reporting the end here makes a decoder that asks for too many bytes
                           // fail instead of reading past the array.
                           if (k.left == 0) return false;
                           byte = *k.at++;
                           --k.left;
                           return true;
                         },
                         &cursor};
  VoiceData back{};
  // The bytes are compared only once the message has been accepted. The comparison takes in whole
  // bytes, so bits outside the fields must survive the round trip too.
  return ReadVoiceDump(source, 0, back) &&
         std::equal(back.bytes, back.bytes + kVoiceBytes, v.bytes);
}

VoiceData Masked(const VoiceData& v, const VoiceData& mask) {
  VoiceData out{};
  for (int k = 0; k < kVoiceBytes; ++k) out.bytes[k] = v.bytes[k] & mask.bytes[k];
  return out;
}

bool SameBytes(const VoiceData& a, const VoiceData& b) {
  return std::equal(a.bytes, a.bytes + kVoiceBytes, b.bytes);
}

// Compares the group's fields by value and ignores the rest, so a change in another group, or in a
// bit no field covers, still counts as unchanged.
bool GroupUnchanged(const VoiceData& a, const VoiceData& b, FieldGroup g) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (kVoiceFields[id].group == g && ReadVoiceField(a, id) != ReadVoiceField(b, id)) return false;
  }
  return true;
}

// One operation on voice (the other operand, where there is one, is other).
struct Operation {
  const char* name;
  // These two flags switch off the matching checks for operations that promise less: Init builds a
  // fresh voice, and Morph, Swap and Copy take no locks.
  bool keepsOutsideBits;
  bool respectsLocks;
  // The inputs are const and the result is returned, so the tests still have the untouched voice
  // to compare with. Operations that edit in place therefore work on a copy.
  std::function<VoiceData(const VoiceData& voice, const VoiceData& other, const FieldLocks&,
                          ExploreRng&)>
      apply;
};

// Both the example voice test and the random test draw on this table, so an entry added here is
// run by both. Its flags must match what the operation keeps.
const Operation kOperations[] = {
    {"Init", false, false,
     [](const VoiceData&, const VoiceData&, const FieldLocks&, ExploreRng&) {
       return InitVoice();
     }},
    {"Randomize", true, true,
     [](const VoiceData& v, const VoiceData&, const FieldLocks& l, ExploreRng& r) {
       VoiceData out = v;
       RandomizeVoice(out, l, r);
       return out;
     }},
    {"Mutate 5%", true, true,
     [](const VoiceData& v, const VoiceData&, const FieldLocks& l, ExploreRng& r) {
       VoiceData out = v;
       MutateVoice(out, 0.05, l, r);
       return out;
     }},
    {"Mutate 100%", true, true,
     [](const VoiceData& v, const VoiceData&, const FieldLocks& l, ExploreRng& r) {
       VoiceData out = v;
       MutateVoice(out, 1.0, l, r);
       return out;
     }},
    {"Morph 30%", true, false,
     [](const VoiceData& v, const VoiceData& o, const FieldLocks&, ExploreRng&) {
       return MorphVoices(v, o, 0.3);
     }},
    {"Cross", true, true,
     [](const VoiceData& v, const VoiceData& o, const FieldLocks& l, ExploreRng& r) {
       // The first parent is the voice itself, because the lock check compares the result with
       // that one: a locked group has to come from v and not from o.
       const VoiceData parents[] = {v, o};
       return CrossVoices(parents, 2, l, r);
     }},
    {"Swap operators", true, false,
     [](const VoiceData& v, const VoiceData&, const FieldLocks&, ExploreRng&) {
       VoiceData out = v;
       SwapOperators(out);
       return out;
     }},
    {"Copy modulator", true, false,
     [](const VoiceData& v, const VoiceData&, const FieldLocks&, ExploreRng&) {
       VoiceData out = v;
       CopyOperator(out, FieldOperator::Modulator);
       return out;
     }},
    {"Copy carrier", true, false,
     [](const VoiceData& v, const VoiceData&, const FieldLocks&, ExploreRng&) {
       VoiceData out = v;
       CopyOperator(out, FieldOperator::Carrier);
       return out;
     }},
};

TEST(VoiceOps, EveryOperationOnTheExampleVoicesKeepsFieldsInRangeTheMessageValidAndTheRest) {
  const std::vector<VoiceSlot> voices = ExampleVoices();
  // ExampleVoices does not report a file it could not open, it just reads no bytes from it, so the
  // count is what reveals a missing bank.
  ASSERT_EQ(voices.size(), 64u);
  const VoiceData outside = OutsideFieldsMask();
  ExploreRng rng(1);
  for (const Operation& op : kOperations) {
    for (size_t i = 0; i < voices.size(); ++i) {
      const VoiceData& v = voices[i].data;
      // Pairs each voice with the one 17 places on, wrapping at the end: 50 goes with 67 % 64 = 3.
      // As 17 is no multiple of 64, a voice is never paired with itself.
      const VoiceData& other = voices[(i + 17) % voices.size()].data;
      for (int g = 0; g < kFieldGroupCount; ++g) {
        FieldLocks locks;
        // One group is locked at a time, so a failure names the group that leaked. Operations
        // without lock support simply run again for each group.
        locks.group[g] = true;
        const VoiceData out = op.apply(v, other, locks, rng);
        std::string which;
        EXPECT_TRUE(FieldsInRange(out, &which))
            << op.name << " " << voices[i].name.View() << " " << which;
        EXPECT_TRUE(DumpReadsBack(out)) << op.name;
        if (op.keepsOutsideBits) {
          // Only the bits outside the fields are compared here, since the fields themselves are
          // expected to change.
          EXPECT_TRUE(SameBytes(Masked(out, outside), Masked(v, outside))) << op.name;
        }
        if (op.respectsLocks) {
          EXPECT_TRUE(GroupUnchanged(out, v, static_cast<FieldGroup>(g)))
              << op.name << " changed the locked " << kFieldGroupNames[g];
        }
      }
    }
  }
}

// 10^6 field draws: random bytes (levels stored up to 127 among them), any
// operation, any locks.
TEST(VoiceOps, AMillionFieldDrawsOfRandomVoicesStayInRange) {
  ExploreRng rng(2026);
  // A round checks the fields twice, after the operation and after the mutation, hence the
  // division by the field count and by 2. Integer division may leave the total slightly under a
  // million.
  constexpr int kVoices = 1'000'000 / kVoiceFieldCount / 2;
  int outOfRange = 0;
  for (int n = 0; n < kVoices; ++n) {
    VoiceData v, other;
    for (int k = 0; k < kVoiceBytes; ++k) {
      v.bytes[k] = static_cast<uint8_t>(rng());
      other.bytes[k] = static_cast<uint8_t>(rng());
    }
    FieldLocks locks;
    // Locks a group when the two low bits are both zero, one time in four on average. A locked
    // group must come out in range as well, even where its random bytes held a level above 99.
    for (bool& g : locks.group) g = (rng() & 3) == 0;
    const Operation& op = kOperations[rng() % std::size(kOperations)];
    VoiceData out = op.apply(v, other, locks, rng);
    if (!FieldsInRange(out)) ++outOfRange;
    // The amount runs from 0.00 to 1.00 in hundredths, both ends included. The mutation starts
    // from the operation's result, so the two are also tested in sequence.
    MutateVoice(out, static_cast<double>(rng() % 101) / 100, locks, rng);
    if (!FieldsInRange(out)) ++outOfRange;
  }
  EXPECT_EQ(outOfRange, 0);
}

TEST(VoiceOps, TheSameSeedDrawsTheSameVoicesAndAnotherSeedOthers) {
  const VoiceData v = ExampleVoices()[5].data;
  // Each call starts a new generator and runs 16 rounds of one mutation and one randomization from
  // it. With 32 bytes a voice that gives 16 * 2 * 32 = 1024 bytes, so a difference in any draw
  // that reaches a voice shows up.
  auto draw = [&](uint64_t seed) {
    ExploreRng rng(seed);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i) {
      VoiceData m = v, r = v;
      MutateVoice(m, 0.25, FieldLocks{}, rng);
      RandomizeVoice(r, FieldLocks{}, rng);
      bytes.insert(bytes.end(), m.bytes, m.bytes + kVoiceBytes);
      bytes.insert(bytes.end(), r.bytes, r.bytes + kVoiceBytes);
    }
    return bytes;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

// A lock keeps its group whatever the amount, and the other groups move.
TEST(VoiceOps, LockedGroupsStayAndTheOthersMove) {
  // With 16 voices taken from each bank, index 48 is the first voice of the fourth file,
  // basslead.480.
  const VoiceData bass = ExampleVoices()[48].data;  // Finger Bass
  for (int g = 0; g < kFieldGroupCount; ++g) {
    FieldLocks locks;
    locks.group[g] = true;
    ExploreRng rng(static_cast<uint64_t>(g));
    // Collects movement over the 200 rounds, because a single draw may leave a group as it was.
    // Only the mutated voice feeds it; the randomized one is checked for the lock alone.
    bool othersMoved[kFieldGroupCount] = {};
    for (int n = 0; n < 200; ++n) {
      VoiceData m = bass, r = bass;
      MutateVoice(m, 1.0, locks, rng);
      RandomizeVoice(r, locks, rng);
      ASSERT_TRUE(GroupUnchanged(m, bass, static_cast<FieldGroup>(g))) << kFieldGroupNames[g];
      ASSERT_TRUE(GroupUnchanged(r, bass, static_cast<FieldGroup>(g))) << kFieldGroupNames[g];
      for (int o = 0; o < kFieldGroupCount; ++o)
        if (!GroupUnchanged(m, bass, static_cast<FieldGroup>(o))) othersMoved[o] = true;
    }
    for (int o = 0; o < kFieldGroupCount; ++o)
      if (o != g) {
        EXPECT_TRUE(othersMoved[o])
            << kFieldGroupNames[o] << " with " << kFieldGroupNames[g] << " locked";
      }
  }
}

// Mutation moves the fields further the larger the amount: the mean number
// of steps, relative to each field's range, rises with it.
TEST(VoiceOps, MutationMovesFurtherWithTheAmount) {
  const std::vector<VoiceSlot> voices = ExampleVoices();
  const double amounts[] = {0.05, 0.10, 0.25, 0.50};
  double last = 0;
  for (const double amount : amounts) {
    // Restarting from the same seed for each amount makes the sums differ by the amount and not by
    // where the generator happened to stand.
    ExploreRng rng(9);
    double moved = 0;
    for (const VoiceSlot& v : voices)
      for (int n = 0; n < 20; ++n) {
        VoiceData m = v.data;
        // Out of range values are corrected before the reference copy is taken, otherwise that
        // correction would be counted as movement by the mutation.
        BringFieldsIntoRange(m);
        const VoiceData before = m;
        MutateVoice(m, amount, FieldLocks{}, rng);
        for (int i = 0; i < kVoiceFieldCount; ++i) {
          const auto id = static_cast<VoiceFieldId>(i);
          // Dividing by the range gives wide and narrow fields equal weight: a level moved by 10
          // within 0 to 99 adds about 0.1.
          moved += std::abs(ReadVoiceField(m, id) - ReadVoiceField(before, id)) /
                   static_cast<double>(kVoiceFields[id].max - kVoiceFields[id].min);
        }
      }
    // Each amount must move the fields over 30% further than the one before: after a sum of 100
    // the next must exceed 130. The first is compared with 0, so there any movement will do.
    EXPECT_GT(moved, last * 1.3) << amount;
    last = moved;
  }
}

TEST(VoiceOps, MorphEndsAreTheVoicesAndChoicesSwitchAtTheMidpoint) {
  const VoiceData a = ExampleVoices()[0].data, b = ExampleVoices()[20].data;
  EXPECT_TRUE(SameFields(MorphVoices(a, b, 0), a));
  EXPECT_TRUE(SameFields(MorphVoices(a, b, 1), b));
  // The two amounts stand on either side of the switch: at 0.49 a choice still has a's value, at
  // exactly 0.5 it already has b's.
  const VoiceData before = MorphVoices(a, b, 0.49), after = MorphVoices(a, b, 0.5);
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (kVoiceFields[id].kind != FieldKind::Choice) {
      // The voices may differ in either direction, so the bounds are sorted before checking that a
      // morphed value lies between them.
      const int lo = std::min(ReadVoiceField(a, id), ReadVoiceField(b, id));
      const int hi = std::max(ReadVoiceField(a, id), ReadVoiceField(b, id));
      EXPECT_GE(ReadVoiceField(before, id), lo);
      EXPECT_LE(ReadVoiceField(before, id), hi);
      continue;
    }
    EXPECT_EQ(ReadVoiceField(before, id), ReadVoiceField(a, id)) << i;
    EXPECT_EQ(ReadVoiceField(after, id), ReadVoiceField(b, id)) << i;
  }
  // Halfway between modulator LEVEL 10 and 30 is 20.
  VoiceData x = a, y = a;
  WriteVoiceField(x, kModLevel, 10);
  WriteVoiceField(y, kModLevel, 30);
  EXPECT_EQ(ReadVoiceField(MorphVoices(x, y, 0.5), kModLevel), 20);
}

TEST(VoiceOps, SwapExchangesTheOperatorsAndCopyMakesThemAlike) {
  for (const VoiceSlot& slot : ExampleVoices()) {
    const VoiceData v = slot.data;
    VoiceData swapped = v;
    SwapOperators(swapped);
    // Swapping twice must give the original back, which would fail if one operator were
    // overwritten before its values had been saved.
    VoiceData twice = swapped;
    SwapOperators(twice);
    EXPECT_TRUE(SameFields(twice, v)) << slot.name.View();
    for (const FieldOperator from : {FieldOperator::Modulator, FieldOperator::Carrier}) {
      VoiceData copied = v;
      CopyOperator(copied, from);
      for (int i = 0; i < kVoiceFieldCount; ++i) {
        const auto id = static_cast<VoiceFieldId>(i);
        EXPECT_EQ(ReadVoiceField(copied, id), ReadVoiceField(copied, OtherOperatorField(id)))
            << slot.name.View() << " " << i;
        // The operator copied from and the global fields must stay as they were; only the other
        // operator may change.
        if (kVoiceFields[id].op == from || kVoiceFields[id].op == FieldOperator::Global) {
          EXPECT_EQ(ReadVoiceField(copied, id), ReadVoiceField(v, id));
        }
        if (kVoiceFields[id].op != FieldOperator::Global) {
          EXPECT_EQ(ReadVoiceField(swapped, id), ReadVoiceField(v, OtherOperatorField(id)));
        }
      }
    }
  }
}

// Stored levels above 99 become what they play as.
TEST(VoiceOps, LevelsStoredAbove99BecomeWhatTheyPlayAs) {
  const struct {
    int stored, inRange;
  } kCases[] = {{0, 0}, {99, 99}, {100, 0}, {126, 0}, {127, 99}};
  for (const auto& c : kCases) {
    VoiceData v = InitVoice();
    WriteVoiceField(v, kCarLevel, c.stored);
    BringFieldsIntoRange(v);
    EXPECT_EQ(ReadVoiceField(v, kCarLevel), c.inRange) << c.stored;
  }
}

// Init: middle C as a plain sine at full level, held while the key is down,
// gone within a tenth of a second of its release.
TEST(VoiceOps, InitIsAPlainSineHeldAtFullLevelWithAShortRelease) {
  FmEngineHandle engine = MakeFmEngine();
  const int rate = kFmDefaultSampleRate;
  FmStart(*engine, rate);
  const VoiceData v = InitVoice();
  // The order matters: the voice is stored in memory 0, channel 0 is set to that memory, and only
  // then is the key pressed.
  FmPost(*engine, MakeFmStoreVoice(0, v.bytes));
  FmPost(*engine, MakeFmChannelMemory(0, 0));
  FmPost(*engine, MakeFmNoteOn(0, 60, 127));
  std::vector<float> held(2 * rate);  // one second
  FmRender(*engine, held.data(), rate);
  FmPost(*engine, MakeFmNoteOff(0, 60));
  // Rendered only to move the engine 100 ms past the release. The silence is then measured on
  // tail, which covers 100 to 200 ms after it.
  std::vector<float> released(2 * rate / 10);
  FmRender(*engine, released.data(), rate / 10);
  std::vector<float> tail(2 * rate / 10);
  FmRender(*engine, tail.data(), rate / 10);
  auto peak = [](const float* x, int frames) {
    float p = 0;
    for (int i = 0; i < 2 * frames; ++i) p = std::max(p, std::fabs(x[i]));
    return p;
  };
  // Full level at once (within 10 ms) and still at 1 s.
  EXPECT_NEAR(peak(held.data() + 2 * rate / 100, rate / 100), kFmOutputPeak, 0.02);
  // Offsets count floats, two to a frame, so the last 10 ms begin at 2 * (rate - rate / 100).
  EXPECT_NEAR(peak(held.data() + 2 * (rate - rate / 100), rate / 100), kFmOutputPeak, 0.02);
  EXPECT_LT(peak(tail.data(), rate / 10), 1e-3);
  // A pure sine: its correlation with a sine of middle C's frequency holds
  // all its power.
  const double hz = 440.0 * std::exp2((60 - 69) / 12.0);
  double c = 0, s = 0, power = 0;
  const int n = rate / 2;
  for (int i = 0; i < n; ++i) {
    // Takes one channel only, for half a second starting at a quarter second, which leaves the
    // attack out.
    const double x = held[2 * static_cast<size_t>(rate / 4 + i)];
    const double w = 2 * std::acos(-1.0) * hz * (rate / 4 + i) / rate;
    // Correlating with both cosine and sine makes the result independent of the phase at which the
    // note started.
    c += x * std::cos(w);
    s += x * std::sin(w);
    power += x * x;
  }
  // For a sine of amplitude A, c * c + s * s is about (A * n / 2) squared, so this gives A * A * n
  // / 2, the same as power. Harmonics or noise add to power alone and lower the ratio.
  const double tonal = 2 * (c * c + s * s) / n;
  EXPECT_GT(tonal / power, 0.99);
}

}  // namespace
