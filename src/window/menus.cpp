#include "window/menus.h"

#include <algorithm>
#include <cstring>

#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"

namespace {

constexpr int16_t kMenuY = 22;
constexpr char kCheckMark[] = "\xFB";  // code page 437's check mark

// Where row r (from 0, separators counted) writes its text's first
// character: the mark of a switch that is on goes there.
int16_t RowMarkX(const Menu& menu) {
  return static_cast<int16_t>(menu.x + 3);
}

int16_t RowTextY(int row) {
  return static_cast<int16_t>(kMenuY + 6 + kPopupRowHeight * row);
}

// The menu's switches that are on, checked (hidden mouse, as one drawing).
void DrawSwitchMarks(const Menu& menu) {
  bool hasSwitch = false;
  for (int r = 0; r < menu.rowCount; ++r) hasSwitch = hasSwitch || menu.rows[r].on != nullptr;
  if (!hasSwitch) return;
  MouseHide();
  for (int r = 0; r < menu.rowCount; ++r)
    if (menu.rows[r].on && menu.rows[r].on()) OutTextXY(RowMarkX(menu), RowTextY(r), kCheckMark);
  MouseShow();
}

// The row whose zone the pull-down gave code (separators have none).
const MenuRow* RowOfZone(const Menu& menu, ZoneCode code) {
  ZoneCode zone = 0;
  for (int r = 0; r < menu.rowCount; ++r) {
    if (!menu.rows[r].label) continue;
    if (++zone == code) return &menu.rows[r];
  }
  return nullptr;
}

}  // namespace

std::string MenuItems(const Menu& menu) {
  size_t keyColumn = 0;
  for (int r = 0; r < menu.rowCount; ++r)
    if (menu.rows[r].label && menu.rows[r].key.text)
      keyColumn = std::max(keyColumn, std::strlen(menu.rows[r].label) + 2);
  std::string items;
  for (int r = 0; r < menu.rowCount; ++r) {
    const MenuRow& row = menu.rows[r];
    if (row.label) {
      std::string text = row.label;
      if (row.key.text) {
        text.resize(keyColumn, ' ');
        text += row.key.text;
      }
      items += text;
    }
    items += '$';
  }
  return items;
}

void RunMenuRow(const MenuRow& row) {
  ResetZones();
  if (row.run) row.run();
  ResetZones();
}

void RunMenu(const Menu& menu) {
  ResetZones();
  PullDownMenu(menu.x, kMenuY, MenuItems(menu));
  DrawSwitchMarks(menu);
  const ZoneCode code = WaitZone(false);
  ClosePopup();
  if (const MenuRow* row = RowOfZone(menu, code))
    RunMenuRow(*row);
  else
    ResetZones();
}
