// A real keyboard playing the built-in instrument: MIDI in from one port,
// MIDI out to the instrument, through the program's own MIDI code.
#include <gtest/gtest.h>

#include "driver/reset_state.h"
#include "instrument/virtual_instrument.h"
#include "midi/mpu.h"
#include "midi/scripted_port.h"
#include "midi/split_thru.h"
#include "platform/mpu_port.h"

namespace {

class PortPair : public testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ResetScriptedPort();
    SetMpuPortPair(&kScriptedPort, &kVirtualInstrumentPort);
  }
  void TearDown() override { ResetAllState(); }
};

TEST_F(PortPair, TheThruForwardsTheKeyboardToTheInstrument) {
  MpuWriteCommand(kMpuEnterUart);  // answered by MIDI in's port; the instrument's answer is dropped
  EXPECT_EQ(ScriptedCommands(), std::vector<uint8_t>{kMpuEnterUart});
  EXPECT_EQ(VirtualInstrumentCommands(), std::vector<uint8_t>{kMpuEnterUart});
  EXPECT_TRUE(VirtualInstrumentInUartMode());
  EXPECT_TRUE(MpuPortInputPending() == false);
  ScriptInput({0x90, 60, 100, 0x93, 48, 90});
  for (int i = 0; i < 6; ++i) SplitThruPoll();
  EXPECT_EQ(VirtualInstrumentReceived(), (std::vector<uint8_t>{0x90, 60, 100, 0xFE, 0x91, 48, 90}));
  EXPECT_TRUE(ScriptedWrites().empty()) << "MIDI in's port gets no bytes";
  const std::vector<PlayedNote> notes = VirtualInstrumentNotes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].channel, 2);
  EXPECT_EQ(notes[1].memory, 0) << "channel 2 still on program 100 here";
}

TEST_F(PortPair, StatusTakesInputFromOneSideAndBusyFromTheOther) {
  EditScriptedPort([](ScriptedPortState& s) { s.outputDead = true; });
  EXPECT_EQ(MpuReadStatusPort() & kMpuStatusOutputBusy, 0) << "the instrument is never busy";
  EXPECT_NE(MpuReadStatusPort() & kMpuStatusInputEmpty, 0);
  ScriptInput({0x42});
  EXPECT_EQ(MpuReadStatusPort() & kMpuStatusInputEmpty, 0);
  EXPECT_EQ(MpuReadDataPort(), 0x42);
}

}  // namespace
