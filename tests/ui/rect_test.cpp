// Text written in rows: where each row breaks and what is cut, read back
// from the screen at the rows' coordinates.
#include "ui/rect.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/screen_probe.h"
#include "platform/surface.h"
#include "ui/toolkit.h"

namespace {

using RectTest = ToolkitTest;

// 76 characters of 8 pixels from x = 16 end at 623, which leaves room on the screen to read a 77th
// column.
constexpr int kX = 16, kY = 404, kRowHeight = 12, kFits = 76;

struct RowsCase {
  const char* what;
  std::string text;
  std::string row1, row2;
};

TEST_F(RectTest, TextInRowsBreaksAfterACommaAndIsCutAfterTheLastRow) {
  // 83 characters, too long for one row. The part up to the comma after "unreadable" is 62 long
  // and fits; the space after that comma is dropped, so row 2 starts with "sounds".
  const std::string progress =
      "Scanned 10626 files, read 10626, 170000 voices, 12 unreadable, sounds 144344/144344";
  const RowsCase cases[] = {
      {"one row", "3 voices of 3 in the library", "3 voices of 3 in the library", ""},
      {"76 characters fill one row", std::string(76, 'x'), std::string(76, 'x'), ""},
      {"a scan's progress, broken after its last comma that fits", progress,
       "Scanned 10626 files, read 10626, 170000 voices, 12 unreadable,", "sounds 144344/144344"},
      {"no comma: after 76 characters", std::string(100, 'x'), std::string(76, 'x'),
       std::string(24, 'x')},
      {"more than two rows hold: cut", std::string(200, 'y'), std::string(76, 'y'),
       std::string(76, 'y')},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearScreen();
    WriteInRows(kX, kY, kRowHeight, kFits, 2, c.text);
    // Reads one column more than may be filled; the padding expects blanks there. No expected row
    // is longer than 76, so the count of spaces stays positive.
    EXPECT_EQ(ReadTextAt(kX, kY, kFits + 1), c.row1 + std::string(kFits + 1 - c.row1.size(), ' '));
    EXPECT_EQ(ReadTextAt(kX, kY + kRowHeight, kFits + 1),
              c.row2 + std::string(kFits + 1 - c.row2.size(), ' '));
    // Of the 200 characters, 152 fit in two rows and the other 48 must leave no trace from y = 428
    // down.
    EXPECT_EQ(CountWhite(0, kY + 2 * kRowHeight, kScreenWidth - 1, kY + 3 * kRowHeight), 0)
        << "no third row";
  }
}

}  // namespace
