#pragma once
// The pull-down menus of the menu bar: each one table of rows, where it
// hangs beside it. A menu is chosen on release: the row under the pointer
// runs its command. A click on the title keeps it open for a second click;
// while one is open, the pointer on another title opens that one; the keys
// choose too (Up, Down, Return, Left, Right, Esc).
#include <cstdint>
#include <string>

#include "ui/zones.h"

// A key that runs a row's command from the main screen too (a scan code),
// with its name shown at the row's right (none for text nullptr), and a
// control code that runs it as well.
struct MenuKey {
  const char* text;
  uint8_t scan;
  uint8_t ctrl = 0;
};

// One row of a menu; a row with no label is a separator line.
struct MenuRow {
  const char* label;
  void (*run)() = nullptr;
  MenuKey key = {nullptr, 0};
  bool (*on)() = nullptr;  // a switch: checked while on
};

// A menu hangs from the menu bar at x, its first row's text under its
// title, the menu bar's zone title.
struct Menu {
  ZoneCode title;
  int16_t x;
  const MenuRow* rows;
  int rowCount;
};

extern const Menu kFileMenu, kMidiMenu, kOptionsMenu, kLibraryMenu, kVoiceMenu, kHelpMenu;

// The menu bar's menus, left to right.
inline constexpr const Menu* kMenuBar[] = {&kFileMenu,    &kMidiMenu,  &kOptionsMenu,
                                           &kLibraryMenu, &kVoiceMenu, &kHelpMenu};
// The row of any menu whose key is the one typed (a control code, or 0 and
// a scan code); nullptr for none.
const MenuRow* RowOfKey(uint8_t code, uint8_t scan);

// Pulls the menu down, waits for the release and runs the command of the
// row released on, if any.
void RunMenu(const Menu& menu);
// Runs a row's command as the menu does, the zones reset around it.
void RunMenuRow(const MenuRow& row);

// The text the pull-down shows: each row's label, its key's name from the
// column two past the longest label that has a key, "$" after each row.
std::string MenuItems(const Menu& menu);
