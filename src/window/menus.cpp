#include "window/menus.h"

#include <algorithm>
#include <cstring>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "ui/key_wait.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "window/main_screen.h"

namespace {

constexpr int16_t kMenuY = 22;
constexpr char kCheckMark[] = "\xFB";  // code page 437's check mark

// Where row r (from 0, separators counted) writes its text's first
// character: the mark of a switch that is on goes there.
int16_t RowMarkX() {
  return static_cast<int16_t>(LastPopupBox().x1 + 3);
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
    if (menu.rows[r].on && menu.rows[r].on()) OutTextXY(RowMarkX(), RowTextY(r), kCheckMark);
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

namespace {

// How the wait of an open menu ended.
struct MenuEnd {
  ZoneCode row;      // the row chosen, kNoZone for none
  const Menu* next;  // the menu to open instead, or nullptr
};

int BarIndex(const Menu& menu) {
  for (int i = 0; i < static_cast<int>(std::size(kMenuBar)); ++i)
    if (kMenuBar[i] == &menu) return i;
  return 0;
}

const Menu* BarMenuAt(int16_t x, int16_t y) {
  for (const Menu* menu : kMenuBar) {
    const Rect r = MenuTitleBox(menu->title);
    if (r.x1 < x && r.y1 < y && x < r.x2 && y < r.y2) return menu;
  }
  return nullptr;
}

const Menu* BarNeighbour(const Menu& menu, int step) {
  const int n = static_cast<int>(std::size(kMenuBar));
  return kMenuBar[(BarIndex(menu) + step + n) % n];
}

// The open menu's keyboard and pointer: the row shown inverted, where the
// pointer was, whether its button is held, whether a click keeps it open.
struct MenuWait {
  ZoneCode shown;
  int16_t x, y;
  bool held, clicked;
};

void ShowRow(MenuWait& w, ZoneCode row) {
  if (row == w.shown) return;
  if (w.shown != kNoZone) InvertZone(w.shown);
  if (row != kNoZone) InvertZone(row);
  w.shown = row;
}

// The keys of an open menu; false while it stays open.
bool TakeMenuKey(const Menu& menu, MenuWait& w, MenuEnd& end) {
  const int rows = ZoneCount();
  TypedKey key;
  while (TakeTypedKey(key)) {
    if (key.code == kKeyEscape) return true;
    if (key.code == kKeyReturn && w.shown != kNoZone) {
      end.row = w.shown;
      return true;
    }
    if (IsExtendedKey(key, kScanLeft) || IsExtendedKey(key, kScanRight)) {
      end.next = BarNeighbour(menu, IsExtendedKey(key, kScanLeft) ? -1 : 1);
      return true;
    }
    if (rows > 0 && (IsExtendedKey(key, kScanDown) || IsExtendedKey(key, kScanUp))) {
      const int step = IsExtendedKey(key, kScanDown) ? 1 : rows - 1;
      const int from = w.shown == kNoZone ? (step == 1 ? rows : 1) : w.shown;
      ShowRow(w, static_cast<ZoneCode>((from - 1 + step) % rows + 1));
    }
  }
  return false;
}

MenuEnd WaitMenu(const Menu& menu, bool clicked) {
  MenuWait w = {kNoZone, -1, -1, !clicked, clicked};
  MenuEnd end = {kNoZone, nullptr};
  for (;;) {
    RunWaitPassHook();
    if (TakeMenuKey(menu, w, end)) break;
    uint16_t buttons;
    int16_t x, y;
    MouseRead(buttons, x, y);
    const ZoneCode hit = HitTest(x, y);
    if (x != w.x || y != w.y) ShowRow(w, hit);  // the keys' row until the pointer moves
    w.x = x;
    w.y = y;
    const Menu* title = BarMenuAt(x, y);
    if (title && title != &menu && (buttons != 0 || w.held || w.clicked)) {
      end.next = title;
      break;
    }
    if (buttons != 0) {
      w.held = true;
    } else if (w.held) {
      // A release on the title that opened it keeps the menu for a second
      // click; any other release chooses the row under it, or none.
      if (hit == kNoZone && title == &menu && !w.clicked) {
        w.held = false;
        w.clicked = true;
      } else {
        end.row = hit;
        break;
      }
    }
    HostIdleWait();
  }
  if (w.shown != kNoZone) InvertZone(w.shown);
  return end;
}

}  // namespace

const MenuRow* RowOfKey(uint8_t code, uint8_t scan) {
  for (const Menu* menu : kMenuBar)
    for (int r = 0; r < menu->rowCount; ++r) {
      const MenuKey& key = menu->rows[r].key;
      if (code != 0 && key.ctrl == code) return &menu->rows[r];
      if (code == 0 && key.scan != 0 && key.scan == scan) return &menu->rows[r];
    }
  return nullptr;
}

void RunMenu(const Menu& first) {
  uint16_t buttons;
  int16_t px, py;
  MouseLastRead(buttons, px, py);
  bool clicked = buttons == 0;  // opened by a key: open until a click or key
  for (const Menu* menu = &first; menu;) {
    ResetZones();
    const std::string items = MenuItems(*menu);
    // Every menu inside the screen: one that would run past its right edge
    // hangs left of its place as far as it must.
    const auto x =
        static_cast<int16_t>(std::min<int>(menu->x, kScreenWidth - 1 - PullDownWidth(items)));
    PullDownMenu(x, kMenuY, items);
    DrawSwitchMarks(*menu);
    const MenuEnd end = WaitMenu(*menu, clicked);
    ClosePopup();
    if (const MenuRow* row = RowOfZone(*menu, end.row)) return RunMenuRow(*row);
    MouseLastRead(buttons, px, py);
    clicked = buttons == 0;
    menu = end.next;
  }
  ResetZones();
}
