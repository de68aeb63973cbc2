#pragma once
// Helpers for the toolkit's tests: a screen full of every colour, exact
// screen copies, glyph checks, and a fixture that calls the toolkit directly
// on the test thread with the headless host (input pushed beforehand).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Screen = std::vector<uint8_t>;

// Every pixel gets a colour from its position, all 16 colours in every row.
void FillPattern();
uint8_t PatternAt(int x, int y);
Screen TakeScreen();

// True when the 8x8 cell at (x, y) shows exactly the glyph of code c, white on black.
bool GlyphAt(int x, int y, uint8_t c);
// True when the 8x8 cell at (x, y) is all black.
bool BlankAt(int x, int y);

// Pushes one pointer state for the next read (1 = a button down).
void PushPointer(uint16_t buttons, int x, int y);

class ToolkitTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
