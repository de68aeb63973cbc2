// The Ports popup through the whole program, over a port service of the
// test's own: what it lists and marks, what a click connects, a port that
// cannot be opened, and the screen given back.
#include "window/port_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "driver/byte_strings.h"
#include "driver/session.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"
#include "platform/surface.h"
#include "state/midi_ports.h"
#include "ui/zones.h"
#include "window/menu_driver.h"

namespace {

std::vector<std::pair<std::string, std::string>> gConnected;

bool ListFake(std::vector<std::string>& ins, std::vector<std::string>& outs) {
  ins = {"Keys A:in", "Keys B:in"};
  outs = {"Synth X:in", "Broken:in"};
  return true;
}
bool ConnectFake(const std::string& in, const std::string& out) {
  if (out == "Broken:in") return false;
  gConnected.emplace_back(in, out);
  return true;
}
constexpr MidiPortService kFakePorts = {ListFake, ConnectFake};

constexpr uint8_t kCheckMark = 0xFB;
int RowY(int row) {
  return 108 + 16 * (row - 1);
}
constexpr int kInMarkX = 72, kOutMarkX = 324;

std::vector<uint8_t> Screen() {
  const uint8_t* p = SurfacePixels();
  return std::vector<uint8_t>(p, p + kScreenWidth * 480);
}

class PortPopup : public testing::Test {
 protected:
  void SetUp() override {
    gConnected.clear();
    s_.WaitIdle();
    s_.Run([] { SetMidiPortService(&kFakePorts); });
    s_.Park();
    before_ = Screen();
    ChooseMenuRow(s_, MenuTitle::Midi, 1);
  }
  Session s_;
  std::vector<uint8_t> before_;
};

TEST_F(PortPopup, ListsBothDirectionsWithThoseInUseMarked) {
  EXPECT_TRUE(ShowsText(72, 90, "MIDI in:"));
  EXPECT_TRUE(ShowsText(324, 90, "MIDI out:"));
  EXPECT_TRUE(ShowsText(88, RowY(1), "None"));
  EXPECT_TRUE(ShowsText(88, RowY(2), "Keys A:in"));
  EXPECT_TRUE(ShowsText(88, RowY(3), "Keys B:in"));
  EXPECT_TRUE(ShowsText(340, RowY(1), "Built-in instrument"));
  EXPECT_TRUE(ShowsText(340, RowY(2), "Synth X:in"));
  EXPECT_TRUE(GlyphShown(s_, kInMarkX, RowY(1), kCheckMark));
  EXPECT_TRUE(GlyphShown(s_, kOutMarkX, RowY(1), kCheckMark));
  EXPECT_TRUE(GlyphShown(s_, kOutMarkX, RowY(2), ' '));
  EXPECT_EQ(ZoneCount(), 3 + 3 + 1);
  EXPECT_EQ(s_.Pixel(61, 61), 15) << "the frame";
}

TEST_F(PortPopup, AClickConnectsAtOnceAndTheInterfaceStartsAgain) {
  s_.ClearMidiOut();
  s_.Click(360, RowY(2) + 4);  // Synth X
  s_.Park();
  ASSERT_EQ(gConnected.size(), 1u);
  EXPECT_EQ(gConnected[0], (std::pair<std::string, std::string>{"", "Synth X:in"}));
  EXPECT_TRUE(GlyphShown(s_, kOutMarkX, RowY(2), kCheckMark)) << "the mark moved";
  EXPECT_TRUE(GlyphShown(s_, kOutMarkX, RowY(1), ' '));
  EXPECT_EQ(MidiOutInUse(), "Synth X:in");
  // Out of UART mode and into it again, then the start-up's program changes.
  const std::vector<uint8_t> commands = VirtualInstrumentCommands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(Hex({commands.end() - 2, commands.end()}), Hex({0xFF, 0x3F}));
  EXPECT_EQ(Hex(s_.MidiOut()), Hex({0xC1, 0x65, 0xC2, 0x66}));
  s_.Click(100, RowY(3) + 4);  // Keys B, the output kept
  s_.Park();
  ASSERT_EQ(gConnected.size(), 2u);
  EXPECT_EQ(gConnected[1], (std::pair<std::string, std::string>{"Keys B:in", "Synth X:in"}));
  EXPECT_TRUE(GlyphShown(s_, kInMarkX, RowY(3), kCheckMark));
  EXPECT_TRUE(GlyphShown(s_, kInMarkX, RowY(1), ' '));
  s_.Key(27);
  s_.Park();
  EXPECT_TRUE(Screen() == before_) << "the screen under the popup";
}

TEST_F(PortPopup, APortThatCannotBeOpenedIsToldAndThePortsInUseStay) {
  s_.Click(360, RowY(3) + 4);  // Broken
  s_.Park();
  EXPECT_TRUE(gConnected.empty());
  EXPECT_TRUE(ShowsMessage("Cannot open Broken:in !"));
  PressOk(s_);
  s_.Park();
  EXPECT_EQ(MidiOutInUse(), kBuiltInOutput);
  EXPECT_TRUE(Screen() == before_);
}

TEST_F(PortPopup, CloseAndAPressOutsideClose) {
  s_.Click(320, 394);  // Close
  s_.Park();
  EXPECT_TRUE(Screen() == before_);
  ChooseMenuRow(s_, MenuTitle::Midi, 1);
  s_.Click(300, 300);  // inside, on nothing
  s_.Park();
  EXPECT_TRUE(ShowsText(72, 90, "MIDI in:"));
  s_.Click(20, 460);
  s_.Park();
  EXPECT_TRUE(Screen() == before_);
}

// A server or peer gone: the ports in use can no longer be opened, nor the
// program's own. The fake opens none of them.
bool ConnectWithoutTheGone(const std::string& in, const std::string& out) {
  for (const std::string* name : {&in, &out})
    if (name->rfind("Gone", 0) == 0 || name->rfind("Tavrel", 0) == 0) return false;
  gConnected.emplace_back(in, out);
  return true;
}
constexpr MidiPortService kPortsWithTheGone = {ListFake, ConnectWithoutTheGone};

// Whatever became of the ports in use, None, the built-in instrument and
// the ports present can be chosen: the other side falls back to None or the
// instrument where it cannot be opened again.
TEST(PortPopupFallback, NoneTheInstrumentAndPresentPortsCanAlwaysBeChosen) {
  const struct {
    const char* what;
    const char* inUse[2];
    bool own;
    int x, row;  // the click
    std::pair<std::string, std::string> connected;
  } kCases[] = {
      {"the instrument, the input gone",
       {"Gone:in", "Synth X:in"},
       false,
       360,
       1,
       {"", kBuiltInOutput}},
      {"a present output, the input gone",
       {"Gone:in", "Synth X:in"},
       false,
       360,
       2,
       {"", "Synth X:in"}},
      {"None, the output gone", {"Keys A:in", "Gone:out"}, false, 100, 1, {"", kBuiltInOutput}},
      {"a present input, the output gone",
       {"Keys A:in", "Gone:out"},
       false,
       100,
       3,
       {"Keys B:in", kBuiltInOutput}},
      {"the instrument, the own ports' server gone",
       {"Tavrel in", "Tavrel out"},
       true,
       360,
       1,
       {"", kBuiltInOutput}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    gConnected.clear();
    Session s;
    s.WaitIdle();
    s.Run([&] {
      SetMidiPortService(&kPortsWithTheGone);
      NoteMidiPortsInUse(c.inUse[0], c.inUse[1], c.own);
    });
    ChooseMenuRow(s, MenuTitle::Midi, 1);
    s.Click(c.x, RowY(c.row) + 4);
    s.Park();
    EXPECT_FALSE(ShowsMessage("Cannot open " +
                              std::string(c.x == 360 ? "Built-in instrument" : "None") + " !"));
    ASSERT_EQ(gConnected.size(), 1u);
    EXPECT_EQ(gConnected[0], c.connected);
    EXPECT_EQ(MidiInInUse(), c.connected.first);
    EXPECT_EQ(MidiOutInUse(), c.connected.second);
    s.Key(27);
    s.Park();
  }
}

// More ports than rows: the column says how many it leaves out, under its
// last row; a column that fits says nothing.
std::vector<std::string> gManyIns, gManyOuts;
bool ListMany(std::vector<std::string>& ins, std::vector<std::string>& outs) {
  ins = gManyIns;
  outs = gManyOuts;
  return true;
}
constexpr MidiPortService kManyPorts = {ListMany, ConnectFake};

std::vector<std::string> PortNames(const char* stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

TEST(PortPopupRows, APortListLongerThanTheRowsSaysHowManyMore) {
  const struct {
    int ins, outs;
    const char *inMore, *outMore;  // "" for nothing said
  } cases[] = {{15, 20, "", "and 5 more"},
               {16, 15, "and 1 more", ""},
               {40, 40, "and 25 more", "and 25 more"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ins) + " ins, " + std::to_string(c.outs) + " outs");
    gManyIns = PortNames("in ", c.ins);
    gManyOuts = PortNames("out ", c.outs);
    Session s;
    s.WaitIdle();
    s.Run([] { SetMidiPortService(&kManyPorts); });
    ChooseMenuRow(s, MenuTitle::Midi, 1);
    EXPECT_TRUE(ShowsText(88, RowY(16), "in " + std::to_string(std::min(c.ins, 15))));
    EXPECT_TRUE(ShowsText(340, RowY(16), "out " + std::to_string(std::min(c.outs, 15))));
    const std::string inLine = ReadTextAt(88, RowY(17), 11),
                      outLine = ReadTextAt(340, RowY(17), 11);
    EXPECT_EQ(inLine.substr(0, inLine.find_last_not_of(' ') + 1), c.inMore);
    EXPECT_EQ(outLine.substr(0, outLine.find_last_not_of(' ') + 1), c.outMore);
    EXPECT_TRUE(ShowsText(300, 391, "Close"));
    s.Key(27);
  }
}

}  // namespace
