#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/session.h"
#include "window/menu_driver.h"

namespace {

// Each menu as the user sees it pulled down: its rows' texts after a blank
// cell (the check mark there: the thru is on from the start), the File
// menu's keys in one column, a separator as an empty row.
struct ShownMenu {
  const char* name;
  int titleX, menuX;
  std::vector<std::string> rows;
};

const ShownMenu kShownMenus[] = {
    {"File",
     20,
     0,
     {"Open   F3", "Name", "Save   F2", "Erase  Del", "", "Import", "Export", "", "Shell", "Quit"}},
    {"Midi", 120, 103, {"Ports...", "Resend keeps", "All notes off"}},
    {"Options",
     230,
     207,
     {"Recorder...", "Keep backup",
      "\xFB"
      "Midi thru",
      "Startup dir", "", "Save options", "", "Inverted selection"}},
    {"Library",
     330,
     303,
     {"Find...", "Duplicates", "Same names", "Near selected", "Like selected", "Folders...",
      "Rescan"}},
    {"Voice",
     440,
     415,
     {"Init voice", "Randomize", "Mutate...", "Morph keeps...", "Evolve...", "Mark parent", "",
      "Swap operators", "Copy modulator to carrier", "Copy carrier to modulator"}},
    // Help would run past the screen's right edge from 537: it hangs left
    // until its frame's right side is the screen's last column but one.
    {"Help", 600, 521, {"Using help", "Parameters", "", "About Tavrel"}},
};

// Each character of the row from x on, as far as the screen shows it; the
// separator's row and the cell after the text are blank.
bool RowShows(const Session& s, int x, int y, const std::string& text) {
  for (size_t i = 0; i <= text.size(); ++i) {
    const int cx = x + 8 * static_cast<int>(i);
    if (cx + 8 > 640) break;
    if (!GlyphShown(s, cx, y, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ')) return false;
  }
  return true;
}

// A row's text from its first cell: a blank, unless the row starts with the
// check mark.
std::string Cells(const std::string& row) {
  return !row.empty() && row[0] == '\xFB' ? row : " " + row;
}

size_t MaxRow(const ShownMenu& m) {
  size_t longest = 0;
  for (const std::string& row : m.rows) longest = std::max(longest, row.size());
  return longest;
}

TEST(Menus, EachMenuShowsItsRowsUnderItsTitle) {
  Session s;
  s.WaitIdle();
  for (const ShownMenu& m : kShownMenus) {
    s.MoveTo(m.titleX, 10);
    s.Press(m.titleX, 10);
    s.WaitIdle();
    for (size_t r = 0; r < m.rows.size(); ++r) {
      const int y = 28 + 16 * static_cast<int>(r);
      EXPECT_TRUE(RowShows(s, m.menuX + 3, y, Cells(m.rows[r]))) << m.name << " row " << r + 1;
    }
    // The box ends below the last row.
    const int below = 22 + 16 * static_cast<int>(m.rows.size()) + 3;
    EXPECT_EQ(s.Pixel(m.menuX + 1, below - 1), 15) << m.name << ": the frame's bottom";
    const int right = m.menuX + 8 * (static_cast<int>(MaxRow(m)) + 2) + 6;
    EXPECT_LE(right, 639) << m.name << ": inside the screen";
    EXPECT_EQ(s.Pixel(right - 1, below - 1), 15) << m.name << ": the frame's right side";
    s.Release(300, 300);  // on no row: nothing chosen
    s.Park();
  }
  EXPECT_FALSE(s.Ended());
}

}  // namespace
