// The waits keep the MIDI thru running through the hook the program installs
// (the fixture's ResetAllState installs it as TavrelMain does): one poll per
// pass, made before the pass reads the mouse or tests the keyboard, so even
// the pass that ends the wait forwards a byte. Channel 1 data passes the
// thru unchanged, one byte per poll, so the bytes sent out count the polls.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "instrument/virtual_instrument.h"
#include "platform/keyboard.h"
#include "platform/mpu_port.h"
#include "ui/line_editor.h"
#include "ui/toolkit.h"
#include "ui/zones.h"

namespace {

std::deque<uint8_t> gMidiIn;
std::vector<uint8_t> gMidiOut;

uint8_t CountStatus() {
  return gMidiIn.empty() ? kMpuStatusInputEmpty : 0;
}
uint8_t CountData() {
  if (gMidiIn.empty()) return 0xFF;
  const uint8_t b = gMidiIn.front();
  gMidiIn.pop_front();
  return b;
}
void CountWrite(uint8_t b) {
  gMidiOut.push_back(b);
}
void CountCommand(uint8_t) {}
bool CountPending() {
  return !gMidiIn.empty();
}

const MpuPortBackend kCountingPort = {"counting", CountStatus,  CountData,
                                      CountWrite, CountCommand, CountPending};

class ThruPollTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    SetMpuPort(&kCountingPort);
    gMidiIn.clear();
    gMidiOut.clear();
    for (int i = 0; i < 20; ++i) gMidiIn.push_back(static_cast<uint8_t>(i));  // data in pass state
  }
  void TearDown() override {
    SetMpuPort(&kVirtualInstrumentPort);
    ToolkitTest::TearDown();
  }
  static std::vector<uint8_t> FirstBytes(int n) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(i));
    return bytes;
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
  EXPECT_EQ(gMidiOut, FirstBytes(4));
}

TEST_F(ThruPollTest, WaitReleasePollsOncePerPass) {
  PushPointer(1, 20, 20);
  PushPointer(1, 30, 30);
  PushPointer(0, 30, 30);
  WaitRelease();
  EXPECT_EQ(gMidiOut, FirstBytes(3));
}

TEST_F(ThruPollTest, TheLineEditorPollsOncePerKeyTest) {
  for (uint8_t key : {'a', 'b', '\x1B', 'c', '\r'}) PushKeyCode(key);
  std::string text;
  EditLine(100, 100, 236, 110, text);
  EXPECT_EQ(text, "c");
  EXPECT_EQ(gMidiOut, FirstBytes(5));
}

}  // namespace
