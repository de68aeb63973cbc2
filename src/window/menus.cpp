#include "window/menus.h"

#include "ui/popup.h"

int16_t MenuRowMarkX(const Menu& menu) {
  return static_cast<int16_t>(menu.x + 3);
}

int16_t MenuRowTextY(int row) {
  return static_cast<int16_t>(kMenuY + 6 + 16 * (row - 1));
}

void PullDown(const Menu& menu) {
  PullDownMenu(menu.x, kMenuY, menu.items);
}
