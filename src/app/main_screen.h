#pragma once
// The main screen: menu bar, four bank columns, buttons, keyboard picture
// and the two KEEP boxes, with its zones in their fixed order.

void DrawMainScreen();
void DrawBanks();
void RegisterMainZones();
void SelectBankHeader(int bank);
