#pragma once
// The one-line text editor: keys only, ends with Enter.
#include <cstdint>
#include <string>

// How the editing went: whether a character was refused for want of room,
// and whether one was typed that code page 437 has no code for.
struct LineEdit {
  bool full;
  bool noCode;
};

// Text up to what the box shows, or up to maxChars (above that), the box
// then showing the end of it.
LineEdit EditLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string& text,
                  int maxChars = 0);
