#pragma once
// The one-line text editor: keys only, ends with Enter.
#include <cstdint>
#include <string>

void EditLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string& text);
