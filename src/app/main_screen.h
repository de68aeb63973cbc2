#pragma once
// The main screen: menu bar, four bank columns, buttons, keyboard picture
// and the two KEEP boxes, with its zones in their fixed order.
#include "ui/rect.h"

void DrawMainScreen();
void DrawBanks();
void RegisterMainZones();
void SelectBankHeader(int bank);

// Where bank b's header shows its name, the box it is edited in.
Rect HeaderNameBox(int bank);

// Row geometry of the bank columns, shared with the voice commands.
void ClearRow(int bank, int slot);
void DrawRowFrame(int bank, int slot);
inline int RowNameX(int bank) {
  return 162 * (bank - 1) + 12;
}
inline int RowNameY(int slot) {
  return 16 * slot + 41;
}
