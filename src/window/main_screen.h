#pragma once
// The main screen: menu bar, four bank columns, buttons, keyboard picture
// and the two KEEP boxes, with its zones and their codes.

#include "ui/rect.h"
#include "ui/zones.h"

// The codes RegisterMainZones gives its zones, in the order it registers
// them (main_screen.cpp checks its tables against this order).
enum MainZone : ZoneCode {
  kZoneFile = 1,  // the menu bar's titles
  kZoneMidi = 2,
  kZoneOptions = 3,
  kZoneLibrary = 4,
  kZoneVoice = 5,
  kZoneHelp = 6,
  kZoneCopy = 7,  // the command buttons
  kZoneMove = 8,
  kZoneDelete = 9,
  kZoneName = 10,
  kZoneUndo = 11,
  kZoneEdit = 12,
  kZoneKeep1 = 13,  // the KEEP buttons
  kZoneKeep2 = 14,
  kZoneFirstHeader = 15,  // the bank headers, bank 1 first
  kZoneLastHeader = 18,
  kZoneFirstVoice = 19,  // the voices shown, bank by bank: the voice ordinals
};

void DrawMainScreen();
// Right of the keyboard picture, only while the built-in instrument has no
// sound device (its open failed): that, and where MIDI goes. Drawn when it
// changed since last drawn; the main screen's wait looks each pass.
void ShowSoundStatusIfChanged();
void ResetSoundStatus();
void DrawBanks();
// The four headers: names, the "*" of each changed bank and the frame of the
// current bank, which is moved there.
void DrawBankHeaders();
void RegisterMainZones();
// The zone of a menu title on the bar, as RegisterMainZones gives it.
Rect MenuTitleBox(ZoneCode title);
void SelectBankHeader(int bank);

// Where bank b's header shows its name: the box it is edited in.
Rect HeaderNameBox(int bank);

// A voice row: the name's box, the row as DrawBanks draws it without its
// frame (with the mark of a parent marked for Evolve left of the name), and
// the frame that marks the selection (with Options > Inverted selection the
// row drawn again, inverted). The caller hides the pointer.
Rect RowNameBox(int bank, int slot);
void DrawRow(int bank, int slot);
void DrawRowFrame(int bank, int slot);

// The KEEP box of voice memory 1 or 2 as the kept voices say: the kept
// voice's name, or empty. The caller hides the pointer.
void DrawKeptName(int keepSlot);

// The row of any bank, shown or empty, under the point; false outside every
// bank's rows.
bool RowAtPoint(int x, int y, int& bank, int& slot);
// The mark of where a dragged voice lands: a bar over the line above the
// row (slot 17: below the last row). Inverting it twice takes it away.
void InvertLandingBar(int bank, int slot);
