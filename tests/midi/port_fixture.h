#pragma once
// Runs the port operations and the codecs on the program's own code, without
// the program: a scripted port, the headless host, and FatalError caught as
// an exit status.
#include <gtest/gtest.h>

#include "driver/session.h"
#include "instrument/virtual_instrument.h"
#include "midi/scripted_port.h"
#include "midi/split_thru.h"
#include "platform/headless/headless.h"
#include "platform/host.h"

class PortTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ResetScriptedPort();
    SetMpuPort(&kScriptedPort);
    SetHostBackend(&kHeadlessHost);
    SetHeadlessExit([](int status) { throw ProgramEnded{status}; });
  }
  void TearDown() override {
    HostCloseWindow();
    SetHeadlessExit(nullptr);
    SetMpuPort(&kVirtualInstrumentPort);
  }
  // With the screen up, a time-out no longer ends the program.
  void OpenScreen() { HostOpenWindow(); }

  // Brings the thru into a state as MIDI in does (a note on or off for
  // channel 5, then its note number), and forgets the port accesses that took.
  void BringThruTo(ThruState state) {
    static const std::vector<uint8_t> kLeads[] = {{}, {0x94}, {0x94, 0x3C}, {0x84}, {0x84, 0x3C}};
    ResetSplitThru();
    ScriptInput(kLeads[state]);
    for (size_t i = 0; i < kLeads[state].size(); ++i) SplitThruPoll();
    ASSERT_EQ(SplitThruState(), state);
    ResetScriptedPort();
  }

  // Runs f; the exit status when it ended the program, else -1.
  template <typename F>
  int ExitStatusOf(F f) {
    try {
      f();
    } catch (const ProgramEnded& ended) {
      return ended.status;
    }
    return -1;
  }
};
