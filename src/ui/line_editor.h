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

// One key's step of a line's text by the editor's rules: Backspace takes the
// last character, Esc empties it, a printable character joins while fewer
// than most are kept. Whether the text changed; full when a character found
// no room.
bool StepLineText(std::string& text, uint8_t key, int most, bool& full);

// The end of text that a box from x1 to x2 shows, with the cursor after it.
void WriteEditedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& text);

// Text up to what the box shows, or up to maxChars (above that), the box
// then showing the end of it.
LineEdit EditLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string& text,
                  int maxChars = 0);
