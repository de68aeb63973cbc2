#pragma once
#include <cstdint>

// The 8x8 screen font of the PC character set (code page 437), one byte per
// glyph row, bit 7 the leftmost pixel.
extern const uint8_t kFont8x8[256][8];
