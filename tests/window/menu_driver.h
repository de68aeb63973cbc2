#pragma once
// The menu bar's pull-downs as a user works them: press on a title, drag to
// a row, release there; and the 8x8 glyphs read back from the screen.
#include <cstdint>

#include "driver/session.h"
#include "platform/font.h"

enum class MenuTitle { Midi, Options, Voice, Help };

inline int TitleX(MenuTitle title) {
  switch (title) {
    case MenuTitle::Midi:
      return 120;
    case MenuTitle::Options:
      return 230;
    case MenuTitle::Voice:
      return 440;
    case MenuTitle::Help:
      return 600;
  }
  return 0;
}

// The centre of a pulled-down menu's row (from 1, separators counted).
inline int MenuRowCentreY(int row) {
  return 33 + 16 * (row - 1);
}

// Presses on the title and keeps the button down: the menu is open.
inline void OpenMenu(Session& s, MenuTitle title) {
  s.MoveTo(TitleX(title), 10);
  s.Press(TitleX(title), 10);
  s.WaitIdle();
}

// Drags from the title to the row and releases there; x is where on the row.
inline void ChooseMenuRow(Session& s, MenuTitle title, int row, int x = -1) {
  OpenMenu(s, title);
  if (x < 0) x = title == MenuTitle::Help ? 580 : TitleX(title);
  s.Press(x, MenuRowCentreY(row));
  s.Release(x, MenuRowCentreY(row));
  s.Park();
}

// True when the 8x8 cell at (x, y) shows exactly the glyph of code c.
inline bool GlyphShown(const Session& s, int x, int y, uint8_t c) {
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      const uint8_t want = (kFont8x8[c][row] & (0x80 >> col)) ? 15 : 0;
      if (s.Pixel(x + col, y + row) != want) return false;
    }
  return true;
}
