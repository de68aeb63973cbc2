#pragma once
// Reading the screen back in editor tests: the characters printed at a
// point, matched glyph by glyph against the screen font, and pixel counts.
#include <string>

#include "platform/font.h"
#include "platform/surface.h"

// The character whose glyph fills the 8x8 cell at (x, y) exactly; '?' when
// none does. A blank cell reads as ' '.
inline char ReadCharAt(int x, int y) {
  for (int code = 32; code < 127; ++code) {
    bool same = true;
    for (int row = 0; row < 8 && same; ++row)
      for (int col = 0; col < 8 && same; ++col) {
        const bool ink = (kFont8x8[code][row] & (0x80 >> col)) != 0;
        same = (GetPixel(x + col, y + row) == kWhite) == ink;
      }
    if (same) return static_cast<char>(code);
  }
  return '?';
}

inline std::string ReadTextAt(int x, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += ReadCharAt(x + 8 * i, y);
  return text;
}

inline int CountWhite(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == kWhite;
  return n;
}

// Rows of column x (within y1..y2) that are white.
inline std::string WhiteRows(int x, int y1, int y2) {
  std::string rows;
  for (int y = y1; y <= y2; ++y)
    if (GetPixel(x, y) == kWhite) rows += (rows.empty() ? "" : ",") + std::to_string(y);
  return rows;
}
