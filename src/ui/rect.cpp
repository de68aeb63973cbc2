/*
 * Lets callers hand over a Rect where the surface, popup and zone calls take four corners, and
 * adds centred text, wrapped rows and a saved copy of an area.
 */
#include "ui/rect.h"

#include "platform/surface.h"
#include "ui/popup.h"
#include "ui/zones.h"

void DrawFrame(const Rect& r) {
  DrawRectangle(r.x1, r.y1, r.x2, r.y2);
}

void ClearArea(const Rect& r) {
  ClearRect(r.x1, r.y1, r.x2, r.y2);
}

void InvertArea(const Rect& r) {
  InvertRect(r.x1, r.y1, r.x2, r.y2);
}

void AddZone(const Rect& r) {
  AddZone(r.x1, r.y1, r.x2, r.y2);
}

void OpenPopup(const Rect& r) {
  OpenPopup(r.x1, r.y1, r.x2, r.y2);
}

// Half of 8 pixels a character is 4: "1 of 6" between 25 and 614 centres on 319 and starts at 319
// - 24 = 295.
void WriteCentred(const Rect& r, int16_t y, std::string_view text) {
  const int centre = (r.x1 + r.x2) / 2;
  OutTextXY(static_cast<int16_t>(centre - 4 * static_cast<int>(text.size())), y, text);
}

void WriteInRows(int16_t x, int16_t y, int16_t rowHeight, int fits, int rows,
                 std::string_view text) {
  const auto width = static_cast<size_t>(fits);
  for (int row = 0; row < rows && !text.empty(); ++row) {
    std::string_view line = text.substr(0, width);
    std::string_view rest = text.substr(line.size());
    // Looks one character past the width, so that a comma in the row's last place counts: with
    // fits 5, "Alto, Bass" gives "Alto," and then "Bass".
    const auto comma = text.substr(0, width + 1).rfind(", ");
    if (!rest.empty() && comma != std::string_view::npos && comma > 0) {
      line = text.substr(0, comma + 1);
      rest = text.substr(comma + 2);
    }
    OutTextXY(x, static_cast<int16_t>(y + rowHeight * row), line);
    text = rest;
  }
}

std::unique_ptr<uint8_t[]> SaveArea(const Rect& r) {
  auto image = std::make_unique<uint8_t[]>(ImageSize(r.x1, r.y1, r.x2, r.y2));
  SaveImage(r.x1, r.y1, r.x2, r.y2, image.get());
  return image;
}
