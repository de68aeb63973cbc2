// The waits keep the MIDI thru running through the hook the program installs
// (the fixture's ResetAllState installs it as TavrelMain does): one poll per
// pass, made before the pass reads the mouse or tests the keyboard, so even
// the pass that ends the wait polls. A poll forwards all that waits and
// then finds the status port showing nothing more; with nothing coming in,
// a poll is one read of the status port, so the reads count the polls.
#include <gtest/gtest.h>

#include "instrument/virtual_instrument.h"
#include "platform/keyboard.h"
#include "platform/mpu_port.h"
#include "ui/line_editor.h"
#include "ui/toolkit.h"
#include "ui/zones.h"

namespace {

int gStatusReads = 0;

uint8_t CountStatus() {
  ++gStatusReads;
  return kMpuStatusInputEmpty;
}
uint8_t CountData() {
  return 0xFF;
}
void CountWrite(uint8_t) {}
void CountCommand(uint8_t) {}
bool CountPending() {
  return false;
}

const MpuPortBackend kCountingPort = {"counting", CountStatus,  CountData,
                                      CountWrite, CountCommand, CountPending};

class ThruPollTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    SetMpuPort(&kCountingPort);
    gStatusReads = 0;
  }
  void TearDown() override {
    SetMpuPort(&kVirtualInstrumentPort);
    ToolkitTest::TearDown();
  }
};

TEST_F(ThruPollTest, WaitZonePollsOncePerPass) {
  ResetZones();
  AddZone(10, 10, 50, 50);
  PushPointer(0, 300, 300);
  PushPointer(0, 20, 20);
  PushPointer(0, 30, 30);
  PushPointer(1, 30, 30);  // the fourth pass ends the wait
  EXPECT_EQ(WaitZone(true), 1);
  EXPECT_EQ(gStatusReads, 4);
}

TEST_F(ThruPollTest, WaitReleasePollsOncePerPass) {
  PushPointer(1, 20, 20);
  PushPointer(1, 30, 30);
  PushPointer(0, 30, 30);
  WaitRelease();
  EXPECT_EQ(gStatusReads, 3);
}

TEST_F(ThruPollTest, TheLineEditorPollsOncePerKeyTest) {
  for (uint8_t key : {'a', 'b', '\x1B', 'c', '\r'}) PushKeyCode(key);
  std::string text;
  EditLine(100, 100, 236, 110, text);
  EXPECT_EQ(text, "c");
  EXPECT_EQ(gStatusReads, 5);
}

}  // namespace
