#pragma once
// Popup windows that put back what they cover, pull-down menus, clearing a
// rectangle and scrolling a list area by one row.
#include <cstdint>
#include <string_view>

struct PopupBox {
  int16_t x1, y1, x2, y2;
};

// Rows of a pull-down menu and of a scrolling list lie this far apart, and
// the list scrolls by as much.
constexpr int16_t kPopupRowHeight = 16;

void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Turns every pixel of the rectangle into its colour's complement.
void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void OpenPopup(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ClosePopup();
void PullDownMenu(int16_t x, int16_t y, std::string_view items);
// How far right of its x a pull-down's box reaches (its x2 - x).
int16_t PullDownWidth(std::string_view items);
void ScrollRowsDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ScrollRowsUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

bool PopupOpen();
PopupBox LastPopupBox();  // the box the last OpenPopup was given

// No popup open, as at the start of a run.
void ResetPopup();
