#include "midi/split_thru.h"

#include <gtest/gtest.h>

#include "midi/mpu.h"
#include "midi/port_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using SplitThru = PortTest;

struct ThruRow {
  uint8_t stateBefore;
  uint8_t in;
  Bytes out;
  uint8_t stateAfter;
};

TEST_F(SplitThru, EveryRowOfTheTable) {
  const ThruRow rows[] = {
      // real-time 0xFD and 0xFE pass and keep the state
      {0, 0xFD, {0xFD}, 0},
      {1, 0xFE, {0xFE}, 1},
      {2, 0xFD, {0xFD}, 2},
      // 0x9A to 0xFC pass and reset the state
      {1, 0x9A, {0x9A}, 0},
      {2, 0xB4, {0xB4}, 0},
      {1, 0xC4, {0xC4}, 0},
      {2, 0xF0, {0xF0}, 0},
      {1, 0xF8, {0xF8}, 0},
      {2, 0xFC, {0xFC}, 0},
      // note on, channels 2 to 10: active sensing in its place
      {0, 0x91, {0xFE}, 1},
      {2, 0x94, {0xFE}, 1},
      {1, 0x99, {0xFE}, 1},
      // note offs, and note on on channel 1, pass
      {1, 0x80, {0x80}, 0},
      {2, 0x8F, {0x8F}, 0},
      {1, 0x90, {0x90}, 0},
      // data in the pass state
      {0, 0x00, {0x00}, 0},
      {0, 0x7F, {0x7F}, 0},
      // a moved note number gets its own status, split between 59 and 60
      {1, 0x00, {0x91, 0x00}, 2},
      {1, 0x3B, {0x91, 0x3B}, 2},
      {1, 0x3C, {0x92, 0x3C}, 2},
      {1, 0x7F, {0x92, 0x7F}, 2},
      // its velocity follows unchanged
      {2, 0x00, {0x00}, 1},
      {2, 0x7F, {0x7F}, 1},
  };
  for (const ThruRow& r : rows) {
    ResetScriptedPort();
    ScriptInput({r.in});
    gThruState = r.stateBefore;
    SplitThruPoll();
    EXPECT_EQ(ScriptedWrites(), r.out)
        << std::hex << "byte " << int(r.in) << " in state " << int(r.stateBefore);
    EXPECT_EQ(gThruState, r.stateAfter) << std::hex << "byte " << int(r.in);
  }
}

TEST_F(SplitThru, NothingWaitingSendsNothingAndKeepsTheState) {
  for (uint8_t state : {0, 1, 2}) {
    gThruState = state;
    SplitThruPoll();
    EXPECT_TRUE(ScriptedWrites().empty());
    EXPECT_EQ(gThruState, state);
  }
}

TEST_F(SplitThru, SystemResetFromMidiInIsNeverForwarded) {
  ScriptInput({0xFF});
  gThruState = kThruNoteDue;
  SplitThruPoll();
  EXPECT_TRUE(ScriptedWrites().empty());
  EXPECT_TRUE(ScriptedPortSnapshot().input.empty());  // read, and treated as nothing
  EXPECT_EQ(gThruState, kThruNoteDue);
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
      {"note off status on its own channel",
       {0x94, 0x3C, 0x64, 0x84, 0x3C, 0x40},
       {0xFE, 0x92, 0x3C, 0x64, 0x84, 0x3C, 0x40}},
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
    ResetScriptedPort();
    gThruState = kThruPass;
    ScriptInput(c.in);
    for (size_t i = 0; i < c.in.size(); ++i) SplitThruPoll();
    EXPECT_EQ(ScriptedWrites(), c.out) << c.what;
  }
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
