// Options > Inverted selection: the selected voice drawn inverted and the
// row under the pointer a ring, distinct from it; off (the default) the
// selection's frame and the inverted row under the pointer as always.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "state/settings.h"
#include "window/main_loop.h"
#include "window/menu_driver.h"

namespace {

constexpr int kInvertedSelectionRow = 8;  // after Save options and a separator

// Bank 1's rows: slot s lies from y = 16 s + 36 to 16 s + 52, x 2 to 150.
int RowTop(int slot) {
  return 16 * slot + 36;
}

// The pixels that tell the looks apart, on a row without text there.
struct RowPixels {
  uint8_t outline;  // on the row's outline (the selection's frame)
  uint8_t ring;     // one pixel inside it, at the left end
  uint8_t inside;   // four pixels inside, left of the name
};

RowPixels ReadRow(const Session& s, int slot) {
  const int y = RowTop(slot);
  return {s.Pixel(2, y), s.Pixel(3, y + 1), s.Pixel(6, y + 4)};
}

struct LookCase {
  const char* what;
  bool inverted;
  int hover;  // the slot under the pointer, 0 for none
  RowPixels selected, hovered;
};

TEST(InvertedSelection, TheSelectedRowAndTheHoveredRowLookApart) {
  const LookCase cases[] = {
      {"framed, no pointer", false, 0, {15, 0, 0}, {}},
      {"framed, pointer on another row: inverted", false, 3, {15, 0, 0}, {15, 15, 15}},
      {"inverted, no pointer", true, 0, {0, 15, 15}, {}},
      {"inverted, pointer on another row: a ring", true, 3, {0, 15, 15}, {0, 15, 0}},
      {"inverted, pointer on it: a dark ring", true, 2, {0, 0, 15}, {0, 0, 15}},
  };
  for (const LookCase& c : cases) {
    Session s;
    s.Run([&c] { SetInvertedSelection(c.inverted); });
    ShowBanks(s, {{"Piano", "Rhodes", "Organ", "Bass"}});
    s.Click(80, RowTop(2) + 8);
    s.Park();
    ASSERT_EQ(CurrentSelection().slot, 2) << c.what;
    if (c.hover != 0) {
      s.MoveTo(80, RowTop(c.hover) + 8);
      s.WaitIdle();
    }
    const RowPixels selected = ReadRow(s, 2);
    EXPECT_EQ(selected.outline, c.selected.outline) << c.what << ": selected row's outline";
    EXPECT_EQ(selected.ring, c.selected.ring) << c.what << ": selected row's ring";
    EXPECT_EQ(selected.inside, c.selected.inside) << c.what << ": selected row inside";
    if (c.hover != 0 && c.hover != 2) {
      const RowPixels hovered = ReadRow(s, c.hover);
      EXPECT_EQ(hovered.ring, c.hovered.ring) << c.what << ": hovered row's ring";
      EXPECT_EQ(hovered.inside, c.hovered.inside) << c.what << ": hovered row inside";
    }
    // The row below and the name's pixels: an inverted selection shows the
    // name dark on light, and no neighbour is touched.
    EXPECT_EQ(ReadRow(s, 4).inside, 0) << c.what;
    s.Park();
    EXPECT_EQ(ReadRow(s, 2).ring, c.inverted ? 15 : 0) << c.what << ": after the pointer left";
  }
}

TEST(InvertedSelection, ASecondSelectionLeavesOnlyItsOwnRowInverted) {
  Session s;
  s.Run([] { SetInvertedSelection(true); });
  ShowBanks(s, {{"Piano", "Rhodes"}, {"Organ"}});
  s.Click(80, RowTop(1) + 8);
  s.Click(240, RowTop(1) + 8);
  s.Park();
  EXPECT_EQ(ReadRow(s, 1).inside, 0) << "bank 1's row drawn plain again";
  EXPECT_EQ(s.Pixel(168, RowTop(1) + 4), 15) << "bank 2's row inverted";
  s.Click(240, RowTop(1) + 8);  // the same row again: still inverted
  s.Park();
  EXPECT_EQ(s.Pixel(168, RowTop(1) + 4), 15);
}

// A name typed into the selected row: the row inverted again once it ends,
// the name's own pixels dark on light.
TEST(InvertedSelection, ANamedVoiceStaysInverted) {
  Session s;
  s.Run([] { SetInvertedSelection(true); });
  ShowBanks(s, {{"Piano", "Rhodes"}});
  s.Click(80, RowTop(2) + 8);
  s.Click(358, 336);  // NAME
  s.Key(27);          // Esc empties the line
  s.Type("Wurli");
  s.Enter();
  s.Park();
  ASSERT_EQ(SlotAt(1, 2).name.View(), "Wurli");
  EXPECT_EQ(ReadRow(s, 2).inside, 15);
  EXPECT_EQ(s.Pixel(12, RowTop(2) + 4), 15) << "above the name's first glyph";
  EXPECT_EQ(s.Pixel(140, RowTop(2) + 8), 15) << "the name box's end, past the name";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(InvertedSelection, TheOptionsMenuSwitchesItAndTheOptionsFileKeepsIt) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", (dir.path() + "/config").c_str());
  {
    Session s;
    ShowBanks(s, {{"Piano", "Rhodes"}});
    s.Click(80, RowTop(2) + 8);
    s.Park();
    ChooseMenuRow(s, MenuTitle::Options, kInvertedSelectionRow);
    EXPECT_TRUE(InvertedSelectionOn());
    EXPECT_EQ(ReadRow(s, 2).inside, 15) << "the selection redrawn inverted at once";
    OpenMenu(s, MenuTitle::Options);
    EXPECT_TRUE(GlyphShown(s, 210, 28 + 16 * (kInvertedSelectionRow - 1), 0xFB));
    s.Release(300, 300);
    s.Park();
    ChooseMenuRow(s, MenuTitle::Options, 6);  // Save options
  }
  const std::string text = ReadAll(dir.path() + "/config/tavrel/options");
  EXPECT_NE(text.find("inverted-selection = on\n"), std::string::npos) << text;
  Session s([] {
    LoadOptionsFile();
    TavrelMain();
  });
  s.WaitIdle();
  EXPECT_TRUE(InvertedSelectionOn());
}

}  // namespace
