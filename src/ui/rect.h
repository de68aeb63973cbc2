#pragma once
// A rectangle on the screen by its two corners, both inside it, and the
// drawing and zone calls that take one.
#include <cstdint>
#include <memory>
#include <string_view>

struct Rect {
  int16_t x1, y1, x2, y2;
};

// r with every side moved n pixels inwards (outwards for a negative n).
constexpr Rect Inset(const Rect& r, int n) {
  return {static_cast<int16_t>(r.x1 + n), static_cast<int16_t>(r.y1 + n),
          static_cast<int16_t>(r.x2 - n), static_cast<int16_t>(r.y2 - n)};
}

// r moved dx to the right and dy down.
constexpr Rect Moved(const Rect& r, int dx, int dy) {
  return {static_cast<int16_t>(r.x1 + dx), static_cast<int16_t>(r.y1 + dy),
          static_cast<int16_t>(r.x2 + dx), static_cast<int16_t>(r.y2 + dy)};
}

// A hot zone sits this far inside the outline drawn around it.
constexpr int kZoneInset = 2;

void DrawFrame(const Rect& r);
void ClearArea(const Rect& r);
void InvertArea(const Rect& r);  // every pixel's colour to its complement
void AddZone(const Rect& r);
void OpenPopup(const Rect& r);
// A copy of what the screen shows in r, for RestoreImage.
std::unique_ptr<uint8_t[]> SaveArea(const Rect& r);

// Writes text at y, centred between r's sides (8 pixels a character).
void WriteCentred(const Rect& r, int16_t y, std::string_view text);

// Writes text from (x, y) on at most `rows` rows rowHeight apart, each of at
// most `fits` characters: a row ends after the last ", " that lets it fit,
// else after `fits` characters; what the rows do not hold is cut.
void WriteInRows(int16_t x, int16_t y, int16_t rowHeight, int fits, int rows,
                 std::string_view text);
