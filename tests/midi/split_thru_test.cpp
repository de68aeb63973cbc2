#include "midi/split_thru.h"

#include <gtest/gtest.h>

#include "midi/mpu.h"
#include "midi/port_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using SplitThru = PortTest;

struct ThruRow {
  ThruState stateBefore;
  uint8_t in;
  Bytes out;
  ThruState stateAfter;
};

constexpr ThruState P = kThruPass, N = kThruNoteDue, V = kThruVelocityDue;
constexpr ThruState OffN = kThruOffNoteDue, OffV = kThruOffVelocityDue;

TEST_F(SplitThru, EveryRowOfTheTable) {
  const ThruRow rows[] = {
      // real-time 0xFD and 0xFE pass and keep the state
      {P, 0xFD, {0xFD}, P},
      {N, 0xFE, {0xFE}, N},
      {V, 0xFD, {0xFD}, V},
      // 0x9A to 0xFC pass and reset the state
      {N, 0x9A, {0x9A}, P},
      {V, 0xB4, {0xB4}, P},
      {N, 0xC4, {0xC4}, P},
      {V, 0xF0, {0xF0}, P},
      {N, 0xF8, {0xF8}, P},
      {V, 0xFC, {0xFC}, P},
      // note on, channels 2 to 10: active sensing in its place
      {P, 0x91, {0xFE}, N},
      {V, 0x94, {0xFE}, N},
      {N, 0x99, {0xFE}, N},
      // note off, channels 2 to 10: moved as their note ons are
      {P, 0x81, {0xFE}, OffN},
      {V, 0x84, {0xFE}, OffN},
      {N, 0x89, {0xFE}, OffN},
      {OffN, 0x94, {0xFE}, N},
      // note offs of channels 1 and 11 to 16, and note on on channel 1, pass
      {N, 0x80, {0x80}, P},
      {OffV, 0x8A, {0x8A}, P},
      {V, 0x8F, {0x8F}, P},
      {N, 0x90, {0x90}, P},
      {OffN, 0xB4, {0xB4}, P},
      // data in the pass state
      {P, 0x00, {0x00}, P},
      {P, 0x7F, {0x7F}, P},
      // a moved note number gets its own status, split between 59 and 60
      {N, 0x00, {0x91, 0x00}, V},
      {N, 0x3B, {0x91, 0x3B}, V},
      {N, 0x3C, {0x92, 0x3C}, V},
      {N, 0x7F, {0x92, 0x7F}, V},
      // its velocity follows unchanged
      {V, 0x00, {0x00}, N},
      {V, 0x7F, {0x7F}, N},
      // a moved note off's number gets its own note off status, same split
      {OffN, 0x00, {0x81, 0x00}, OffV},
      {OffN, 0x3B, {0x81, 0x3B}, OffV},
      {OffN, 0x3C, {0x82, 0x3C}, OffV},
      {OffN, 0x7F, {0x82, 0x7F}, OffV},
      {OffV, 0x40, {0x40}, OffN},
      {OffV, 0xFE, {0xFE}, OffV},
  };
  for (const ThruRow& r : rows) {
    BringThruTo(r.stateBefore);
    ScriptInput({r.in});
    SplitThruPoll();
    EXPECT_EQ(ScriptedWrites(), r.out)
        << std::hex << "byte " << int(r.in) << " in state " << int(r.stateBefore);
    EXPECT_EQ(SplitThruState(), r.stateAfter) << std::hex << "byte " << int(r.in);
  }
}

TEST_F(SplitThru, NothingWaitingSendsNothingAndKeepsTheState) {
  for (ThruState state : {P, N, V, OffN, OffV}) {
    BringThruTo(state);
    SplitThruPoll();
    EXPECT_TRUE(ScriptedWrites().empty());
    EXPECT_EQ(SplitThruState(), state);
  }
}

TEST_F(SplitThru, SystemResetFromMidiInIsNeverForwarded) {
  BringThruTo(kThruNoteDue);
  ScriptInput({0xFF});
  SplitThruPoll();
  EXPECT_TRUE(ScriptedWrites().empty());
  EXPECT_TRUE(ScriptedPortSnapshot().input.empty());  // read, and treated as nothing
  EXPECT_EQ(SplitThruState(), kThruNoteDue);
}

struct StreamCase {
  const char* what;
  Bytes in;
  Bytes out;
};

TEST_F(SplitThru, Streams) {
  const StreamCase cases[] = {
      {"program change", {0xC4, 0x05}, {0xC4, 0x05}},
      {"control change", {0xB4, 0x40, 0x7F}, {0xB4, 0x40, 0x7F}},
      // A note off goes where its note on went, or the moved note never ends.
      {"note off with a status of its own, below the split",
       {0x94, 0x30, 0x6E, 0x84, 0x30, 0x40},
       {0xFE, 0x91, 0x30, 0x6E, 0xFE, 0x81, 0x30, 0x40}},
      {"note off with a status of its own, from the split",
       {0x94, 0x3C, 0x64, 0x84, 0x3C, 0x40},
       {0xFE, 0x92, 0x3C, 0x64, 0xFE, 0x82, 0x3C, 0x40}},
      {"note offs in running status, across the split",
       {0x89, 0x3B, 0x00, 0x3C, 0x7F, 0x20, 0x10},
       {0xFE, 0x81, 0x3B, 0x00, 0x82, 0x3C, 0x7F, 0x81, 0x20, 0x10}},
      {"note off of channel 1 and of channel 11 pass",
       {0x80, 0x3C, 0x40, 0x8A, 0x30, 0x40},
       {0x80, 0x3C, 0x40, 0x8A, 0x30, 0x40}},
      {"clock between a moved note off and its velocity",
       {0x84, 0x3C, 0xF8, 0x40},
       {0xFE, 0x82, 0x3C, 0xF8, 0x40}},
      {"clock between a moved note and its velocity",
       {0x94, 0x3C, 0xF8, 0x64, 0x34},
       {0xFE, 0x92, 0x3C, 0xF8, 0x64, 0x34}},
      {"active sensing keeps the split going",
       {0x94, 0x3C, 0xFE, 0x64, 0x34, 0x5A},
       {0xFE, 0x92, 0x3C, 0xFE, 0x64, 0x91, 0x34, 0x5A}},
      {"channel 1 passes unchanged",
       {0x90, 0x3C, 0x64, 0x34, 0x5A, 0x3C, 0x00, 0x34, 0x00},
       {0x90, 0x3C, 0x64, 0x34, 0x5A, 0x3C, 0x00, 0x34, 0x00}},
  };
  for (const StreamCase& c : cases) {
    BringThruTo(kThruPass);
    ScriptInput(c.in);
    for (size_t i = 0; i < c.in.size(); ++i) SplitThruPoll();
    EXPECT_EQ(ScriptedWrites(), c.out) << c.what;
  }
}

bool TakesController74OfChannel1(uint8_t channel, uint8_t number) {
  return channel == 0 && number == 74;
}

// With a filter: the changes it takes go nowhere, running status too; the
// others go out whole, each with its status; other messages as ever.
TEST_F(SplitThru, AControlFilterDropsTheChangesItTakes) {
  const StreamCase cases[] = {
      {"taken", {0xB0, 74, 0x10}, {}},
      {"taken, then another in running status",
       {0xB0, 74, 0x10, 75, 0x20, 74, 0x30},
       {0xB0, 75, 0x20}},
      {"the same number on channel 2 passes", {0xB1, 74, 0x10}, {0xB1, 74, 0x10}},
      {"clock inside a taken change", {0xB0, 74, 0xF8, 0x10, 0xC0, 3}, {0xF8, 0xC0, 3}},
      {"a moved note after a taken change",
       {0xB0, 74, 0x10, 0x94, 0x3C, 0x64},
       {0xFE, 0x92, 0x3C, 0x64}},
  };
  SetThruControlFilter(TakesController74OfChannel1);
  for (const StreamCase& c : cases) {
    BringThruTo(kThruPass);
    ScriptInput(c.in);
    for (size_t i = 0; i < c.in.size(); ++i) SplitThruPoll();
    EXPECT_EQ(ScriptedWrites(), c.out) << c.what;
  }
  SetThruControlFilter(nullptr);
}

TEST_F(SplitThru, AfterAFlushANoteInFlightPassesAsData) {
  ScriptInput({0x94});
  SplitThruPoll();
  MpuFlushInput();
  ScriptInput({0x3C, 0x64});
  SplitThruPoll();
  SplitThruPoll();
  EXPECT_EQ(ScriptedWrites(), (Bytes{0xFE, 0x3C, 0x64}));
}

}  // namespace

// A poll forwards all that waits, so that bytes that came together leave
// together; a flood is forwarded 64 bytes a poll, the rest on the next ones,
// with a 255 taken as nothing in between.
TEST_F(SplitThru, OnePollForwardsWhatWaitsUpToItsLimit) {
  const struct {
    size_t waiting;
    size_t forwarded;
  } rows[] = {{1, 1}, {6, 6}, {64, 64}, {65, 64}, {200, 64}};
  for (const auto& row : rows) {
    BringThruTo(kThruPass);
    Bytes in;
    for (size_t i = 0; i < row.waiting; ++i) in.push_back(static_cast<uint8_t>(i % 0x80));
    ScriptInput(in);
    SplitThruPoll();
    EXPECT_EQ(ScriptedWrites(), Bytes(in.begin(), in.begin() + row.forwarded))
        << row.waiting << " bytes waiting";
    EXPECT_EQ(ScriptedPortSnapshot().input.size(), row.waiting - row.forwarded);
  }
  BringThruTo(kThruPass);
  ScriptInput({0x90, 0x3C, 0xFF, 0x64});
  SplitThruPoll();
  EXPECT_EQ(ScriptedWrites(), (Bytes{0x90, 0x3C, 0x64}));
}
