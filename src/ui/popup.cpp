/*
 * Opens a box over the screen after saving the pixels under it, and puts them back on closing.
 * gPopupSave holds that one image and its corners; a non-null image is what marks a popup as open.
 * PullDownMenu builds on OpenPopup and registers a zone for each item with text, while the row
 * scrolling moves screen pixels through a buffer of its own and leaves the popup's image alone.
 */
#include "ui/popup.h"

#include <memory>

#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/zones.h"

namespace {

// One popup is open at a time; closing it puts back what it covered.
struct PopupSave {
  std::unique_ptr<uint8_t[]> image;  // taken at open, given back at close
  int16_t x1, y1, x2, y2;
};

PopupSave gPopupSave;

constexpr char kItemEnd = '$';

struct MenuSize {
  int rows;     // one per "$"
  int longest;  // characters of the longest item
};

// An item counts only once its "$" is reached: "Load$Save$" gives 2 rows and a longest item of 4.
// An empty item still takes a row.
MenuSize MeasureMenu(std::string_view items) {
  MenuSize size{0, 0};
  int run = 0;
  for (char c : items) {
    if (c == kItemEnd) {
      ++size.rows;
      if (run > size.longest) size.longest = run;
      run = 0;
    } else {
      ++run;
    }
  }
  return size;
}

std::unique_ptr<uint8_t[]> TakeImageBuffer(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return std::make_unique<uint8_t[]>(ImageSize(x1, y1, x2, y2));
}

}  // namespace

// Narrows the viewport to the rectangle so that only this part is cleared, then puts the former
// bounds back for later drawing.
void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const Viewport saved = GetViewport();
  SetViewport(x1, y1, x2, y2, true);
  ClearViewport();
  SetViewport(saved.x1, saved.y1, saved.x2, saved.y2, true);
}

void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  MouseHide();
  InvertImage(x1, y1, x2, y2);
  MouseShow();
}

// Close an open popup first: a second open replaces the saved image, and what the first box
// covered could not be put back.
void OpenPopup(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gPopupSave.x1 = x1;
  gPopupSave.y1 = y1;
  gPopupSave.x2 = x2;
  gPopupSave.y2 = y2;
  gPopupSave.image = TakeImageBuffer(x1, y1, x2, y2);
  MouseHide();
  // Saved before the clear and with the pointer hidden, so that the image holds just what the box
  // covers.
  SaveImage(x1, y1, x2, y2, gPopupSave.image.get());
  ClearRect(x1, y1, x2, y2);
  // The frame runs one pixel inside the cleared area.
  DrawRectangle(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(y1 + 1),
                static_cast<int16_t>(x2 - 1), static_cast<int16_t>(y2 - 1));
  MouseShow();
}

void ClosePopup() {
  if (!gPopupSave.image) return;  // nothing is open
  MouseHide();
  RestoreImage(gPopupSave.x1, gPopupSave.y1, gPopupSave.image.get(), PutMode::Copy);
  MouseShow();
  // Makes a second close do nothing. The corners stay, for LastPopupBox.
  gPopupSave.image.reset();
}

int16_t PullDownWidth(std::string_view items) {
  // Leaves a blank column on each side of the longest item and 3 pixels to each edge: 4 characters
  // give 8 * 6 + 6 = 54.
  return static_cast<int16_t>(8 * (MeasureMenu(items).longest + 2) + 6);
}

void PullDownMenu(int16_t x, int16_t y, std::string_view items) {
  const MenuSize size = MeasureMenu(items);
  const auto x2 = static_cast<int16_t>(x + PullDownWidth(items));
  const auto y2 = static_cast<int16_t>(y + kPopupRowHeight * size.rows + 3);
  MouseHide();
  OpenPopup(x, y, x2, y2);
  int row = 0;  // rows written so far
  std::string_view::size_type start = 0;
  for (std::string_view::size_type i = 0; i < items.size(); ++i) {
    if (items[i] != kItemEnd) continue;
    const std::string_view item = items.substr(start, i - start);
    const auto top = static_cast<int16_t>(y + kPopupRowHeight * row);
    // An empty item leaves a blank row without a zone, so zone codes count the items with text: in
    // "Load$$Save$" Save is in the third row but has the second zone.
    if (!item.empty()) {
      MoveTo(static_cast<int16_t>(x + 3), static_cast<int16_t>(top + 6));
      OutText(" ");
      OutText(item);
      AddZone(static_cast<int16_t>(x + 3), static_cast<int16_t>(top + 3),
              static_cast<int16_t>(x2 - 3), static_cast<int16_t>(top + kPopupRowHeight));
    }
    ++row;
    start = i + 1;
  }
  MouseShow();
}

void ScrollRowsDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const auto bottom = static_cast<int16_t>(y2 - kPopupRowHeight);
  auto image = TakeImageBuffer(x1, y1, x2, bottom);
  MouseHide();
  SaveImage(x1, y1, x2, bottom, image.get());
  RestoreImage(x1, static_cast<int16_t>(y1 + kPopupRowHeight), image.get(), PutMode::Copy);
  ClearRect(x1, y1, x2, static_cast<int16_t>(y1 + kPopupRowHeight));
  MouseShow();
}

void ScrollRowsUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const auto top = static_cast<int16_t>(y1 + kPopupRowHeight);
  auto image = TakeImageBuffer(x1, top, x2, y2);
  MouseHide();
  SaveImage(x1, top, x2, y2, image.get());
  RestoreImage(x1, y1, image.get(), PutMode::Copy);
  ClearRect(x1, static_cast<int16_t>(y2 - kPopupRowHeight), x2, y2);
  MouseShow();
}

bool PopupOpen() {
  return gPopupSave.image != nullptr;
}

PopupBox LastPopupBox() {
  return {gPopupSave.x1, gPopupSave.y1, gPopupSave.x2, gPopupSave.y2};
}

void ResetPopup() {
  gPopupSave.image.reset();
  gPopupSave.x1 = gPopupSave.y1 = gPopupSave.x2 = gPopupSave.y2 = 0;
}
