/*
 * Drives a list box of four rows through its zone codes and reads the result back from the screen.
 * The entries live in gEntries, which the list reaches through the two callbacks in kLayout, so a
 * test changes what is shown by changing that vector and redrawing. A row's code belongs to its
 * place on the screen, so after scrolling the same code stands for another entry. The selection,
 * by contrast, stays with its entry.
 */
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/surface.h"
#include "ui/toolkit.h"
#include "ui/zones.h"

namespace {

// Entries "e1" to "eN"; every entry named "--" is a separator.
std::vector<std::string> gEntries;

std::string EntryText(int entry) {
  // Entries count from 1. The list uses 0 for "no entry", which must not reach this index.
  return gEntries[static_cast<size_t>(entry - 1)];
}

ListRowKind EntryKind(int entry) {
  return EntryText(entry) == "--" ? ListRowKind::Separator : ListRowKind::Text;
}

// Four rows, five characters each; the box's inside is (21..99, 21..85).
constexpr ListLayout kLayout = {
    {20, 20, 100, 86},     {106, 20, 122, 52}, {106, 54, 122, 86}, 26, 26, 5, 4,
    {EntryText, EntryKind}};

int TextY(int row) {
  // Rows are 16 pixels apart: row 1's text starts at y = 26, row 4's at 74.
  return 26 + 16 * (row - 1);
}

// The first characters of the row, as far as glyphs are there.
std::string RowShown(int row) {
  std::string shown;
  // Looks at six columns although a row holds five, so text that is not cut shows up as an extra
  // character. Reading stops at the first blank or unknown cell, which means an inverted row does
  // not read as its text.
  for (int i = 0; i < 6; ++i) {
    bool found = false;
    for (int c = 32; c < 127 && !found; ++c)
      if (c != ' ' && GlyphAt(26 + 8 * i, TextY(row), static_cast<uint8_t>(c))) {
        shown += static_cast<char>(c);
        found = true;
      }
    if (!found) break;
  }
  return shown;
}

std::vector<std::string> RowsShown() {
  std::vector<std::string> rows;
  for (int row = 1; row <= 4; ++row) rows.push_back(RowShown(row));
  return rows;
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> entries;
  for (int i = 1; i <= n; ++i) entries.push_back("e" + std::to_string(i));
  return entries;
}

class ListBoxTest : public ToolkitTest {
 protected:
  // The entries must be in place first, since drawing the rows calls back into gEntries. The zones
  // are emptied before the arrows are added, which gives the arrows codes 1 and 2 and the rows the
  // codes after them.
  void Show(std::vector<std::string> entries) {
    gEntries = std::move(entries);
    ResetZones();
    ClearScreen();
    DrawListBox(kLayout);
    AddListArrowZones(list_);
    ShowListRows(list_, static_cast<int>(gEntries.size()));
  }
  ListView list_{&kLayout};
};

TEST_F(ListBoxTest, RowsHaveZonesOnlyWhereFilledAndTextsAreCutToTheRow) {
  Show({"first", "second", "third"});
  EXPECT_EQ(RowsShown(), (std::vector<std::string>{"first", "secon", "third", ""}));
  EXPECT_EQ(list_.upCode, 1);
  EXPECT_EQ(list_.downCode, 2);
  // Two arrows and three filled rows; the empty fourth row adds no zone.
  EXPECT_EQ(ZoneCount(), 2 + 3);
  struct Case {
    int x, y;
    int entry;
    const char* what;
  };
  const Case cases[] = {
      {60, 23, 1, "row 1's zone, top"},     {60, 35, 1, "row 1's zone, bottom"},
      {60, 37, 0, "between rows 1 and 2"},  {60, 40, 2, "row 2"},
      {60, 70, 0, "row 4, empty: no zone"}, {114, 30, 0, "the up arrow"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListEntryOfZone(list_, HitTest(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y))),
              c.entry)
        << c.what;
  EXPECT_EQ(GetPixel(114, 30), kWhite) << "the up arrow's shaft";
  EXPECT_EQ(GetPixel(114, 78), kWhite) << "the down arrow's tip";
}

TEST_F(ListBoxTest, ArrowsScrollOneRowAsFarAsThereAreEntries) {
  Show(Numbered(6));
  struct Step {
    bool up;
    std::vector<std::string> rows;
  };
  const Step steps[] = {
      {true, {"e1", "e2", "e3", "e4"}},   // already at the top
      {false, {"e2", "e3", "e4", "e5"}},  //
      {false, {"e3", "e4", "e5", "e6"}},  // the last entry in the last row
      {false, {"e3", "e4", "e5", "e6"}},  // no further
      {true, {"e2", "e3", "e4", "e5"}},
  };
  for (const Step& step : steps) {
    const ListAction act = ActOnListZone(list_, step.up ? list_.upCode : list_.downCode);
    // True even at either end of the list, where the rows stay as they are: it tells that an arrow
    // was used, not that anything moved.
    EXPECT_TRUE(act.scrolled);
    EXPECT_EQ(RowsShown(), step.rows);
  }
  // The steps end with e2 in row 1, so row 4 holds entry 5.
  EXPECT_EQ(ListEntryOfZone(list_, static_cast<ZoneCode>(list_.firstRowCode + 3)), 5);
}

TEST_F(ListBoxTest, TheSelectionBarIsInvertedAndFollowsItsEntry) {
  Show(Numbered(6));
  const Screen plain = TakeScreen();
  SelectListEntry(list_, 2);
  // Row 2's bar: its zone (22..98, 38..52) and the pixel around it.
  EXPECT_EQ(GetPixel(21, 37), kWhite) << "bar corner";
  EXPECT_EQ(GetPixel(99, 53), kWhite) << "bar corner";
  EXPECT_EQ(GetPixel(60, 36), kBlack) << "row 1 below its text";
  EXPECT_EQ(GetPixel(60, 54), kBlack) << "row 3 above its text";
  EXPECT_EQ(GetPixel(20, 45), kWhite) << "the outline is left alone";
  EXPECT_FALSE(GlyphAt(26, TextY(2), 'e')) << "the text shows inverted";

  ScrollList(list_, false);  // entry 2 in row 1
  EXPECT_EQ(GetPixel(21, 21), kWhite);
  EXPECT_EQ(GetPixel(21, 37), kWhite);
  // The bars of rows 1 and 2 share the line y = 37, so that pixel is white before and after the
  // scroll. Only y = 53 shows that the old bar in row 2 is gone.
  EXPECT_EQ(GetPixel(21, 53), kBlack);
  ScrollList(list_, false);  // entry 2 off the list: no bar at all
  EXPECT_EQ(RowsShown(), (std::vector<std::string>{"e3", "e4", "e5", "e6"}));
  for (int y = 21; y <= 85; ++y) EXPECT_EQ(GetPixel(21, y), kBlack) << y;
  ScrollList(list_, true);
  ScrollList(list_, true);
  EXPECT_EQ(GetPixel(21, 37), kWhite) << "back with its entry";
  SelectListEntry(list_, 0);
  EXPECT_EQ(TakeScreen(), plain);
}

TEST_F(ListBoxTest, ARedrawnEntryKeepsItsBar) {
  Show(Numbered(3));
  SelectListEntry(list_, 2);
  const Screen selected = TakeScreen();
  gEntries[1] = "new";
  RedrawListEntry(list_, 2);
  // The bar comes off before reading, because RowShown cannot make out inverted glyphs.
  SelectListEntry(list_, 0);
  EXPECT_EQ(RowShown(2), "new");
  gEntries[1] = "e2";
  RedrawListEntry(list_, 2);
  SelectListEntry(list_, 2);
  EXPECT_EQ(TakeScreen(), selected);
}

TEST_F(ListBoxTest, SeparatorsAreLinesThatCannotBePickedOrHighlighted) {
  Show({"a1", "a2", "--", "b1", "b2"});
  // Row 3's zone covers y = 54 to 68, which puts the line at 61.
  const int16_t lineY = 22 + 32 + 7;  // row 3's zone, halfway down
  EXPECT_EQ(GetPixel(60, lineY), kWhite);
  const auto separator = static_cast<ZoneCode>(list_.firstRowCode + 2);
  // A separator row does have a zone code; picking it gives 0, the same as no entry.
  EXPECT_EQ(ActOnListZone(list_, separator).picked, 0);
  EXPECT_EQ(ActOnListZone(list_, static_cast<ZoneCode>(list_.firstRowCode + 3)).picked, 4);
  const Screen before = TakeScreen();
  InvertZone(separator);
  EXPECT_EQ(TakeScreen(), before) << "a separator shows no highlight";

  ScrollList(list_, false);  // the separator moves to row 2, b2 comes into row 4
  EXPECT_EQ(ActOnListZone(list_, static_cast<ZoneCode>(list_.firstRowCode + 1)).picked, 0);
  // The rows now hold entries 2 to 5, so the code that was the separator's stands for entry 4.
  EXPECT_EQ(ActOnListZone(list_, static_cast<ZoneCode>(list_.firstRowCode + 2)).picked, 4);
  const Screen scrolled = TakeScreen();
  InvertZone(static_cast<ZoneCode>(list_.firstRowCode + 2));
  EXPECT_NE(TakeScreen(), scrolled) << "the row that was the separator's highlights again";
}

}  // namespace
