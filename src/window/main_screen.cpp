/*
 * Draws the main screen from fixed pixel tables and the banks' state, and registers its click
 * zones from the same tables. Small helpers turn a bank and slot, both counted from 1, into
 * rectangles that drawing, zone registration and hit testing share, so picture and zone stay
 * together. Zone codes come from the order of registration, so the zone list has to be empty
 * before it is filled, and filled again once voices come or go. The state changed here is the
 * current bank and the sound status last drawn.
 */
#include "window/main_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/bank_history.h"
#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "platform/audio.h"
#include "platform/surface.h"
#include "state/midi_ports.h"
#include "state/settings.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"
#include "window/keyboard_picture.h"
#include "window/parent_marks.h"

namespace {

// The spaces place each title inside its zone in kMenuTitles. At 8 pixels a character, Midi is 13
// characters in and starts at 10 + 13 * 8 = 114, within 104 to 152. A title moved here needs its
// zone moved too.
constexpr char kMenuBarText[] =
    "File         Midi         Options     Library       Voice                Help";
constexpr Rect kMenuBar = {1, 1, 638, 21};
constexpr int16_t kMenuBarTextX = 10, kMenuBarTextY = 8;

// The titles' zones; the bar draws no outline around them.
struct MenuTitle {
  MainZone code;
  Rect zone;
};
constexpr MenuTitle kMenuTitles[] = {
    {kZoneFile, {3, 3, 52, 19}},       {kZoneMidi, {104, 3, 152, 19}},
    {kZoneOptions, {210, 3, 282, 19}}, {kZoneLibrary, {306, 3, 370, 19}},
    {kZoneVoice, {418, 3, 474, 19}},   {kZoneHelp, {584, 3, 636, 19}},
};

struct CommandButton {
  MainZone code;
  Button button;
};
constexpr CommandButton kCommandButtons[] = {
    {kZoneCopy, {{24, 324, 92, 348}, "COPY", 42, 333}},
    {kZoneMove, {{124, 324, 192, 348}, "MOVE", 144, 333}},
    {kZoneDelete, {{224, 324, 292, 348}, "DELETE", 234, 333}},
    {kZoneName, {{324, 324, 392, 348}, "NAME", 342, 333}},
    {kZoneUndo, {{444, 324, 512, 348}, "UNDO", 462, 333}},
    {kZoneEdit, {{550, 324, 618, 348}, "EDIT", 570, 333}},
};

// A KEEP box shows the name of the voice last kept in its memory, centred
// on nameY, beside its KEEP button.
struct KeepBox {
  Rect box;
  int16_t nameY;
  CommandButton keep;
};
constexpr KeepBox kKeepBoxes[] = {
    {{12, 452, 164, 476}, 461, {kZoneKeep1, {{174, 452, 242, 476}, "KEEP", 192, 461}}},
    {{268, 452, 420, 476}, 461, {kZoneKeep2, {{430, 452, 498, 476}, "KEEP", 450, 461}}},
};

// The codes follow the registration: titles, command buttons, KEEP buttons,
// then a header per bank.
constexpr bool CodesFollowRegistration() {
  // Counts through the tables at compile time: 6 titles, 6 command buttons and 2 KEEP buttons
  // leave next at 15, which has to be kZoneFirstHeader. A row added or moved without its enum
  // value stops the build instead of sending clicks to the wrong command.
  int next = 1;
  for (const MenuTitle& title : kMenuTitles)
    if (title.code != next++) return false;
  for (const CommandButton& command : kCommandButtons)
    if (command.code != next++) return false;
  for (const KeepBox& keep : kKeepBoxes)
    if (keep.keep.code != next++) return false;
  return next == kZoneFirstHeader && kZoneLastHeader == kZoneFirstHeader + kBankCount - 1 &&
         kZoneFirstVoice == kZoneLastHeader + 1;
}
static_assert(CodesFollowRegistration());

// The bank columns: bank b's outline starts at kColumnX[b - 1]; its header
// lies above the line at kHeaderLineY, its 16 rows below it.
constexpr int16_t kColumnX[kBankCount] = {0, 162, 324, 486};
constexpr int16_t kColumnWidth = 152, kColumnTop = 30, kColumnBottom = 310;
constexpr int16_t kHeaderLineY = 50;
constexpr int16_t kNameBoxWidth = 136;
constexpr char kChangedMark[] = "*";
constexpr char kParentMark[] = "\x04";  // code page 437's diamond, left of the name
constexpr int16_t kParentMarkX = 4;     // from the column's left side

int16_t ColumnX(int bank) {
  return kColumnX[bank - 1];
}

Rect RowArea(int bank, int slot) {
  // Slot 1 spans y 52 to 68 and slot 16 spans 292 to 308. A row's bottom line is the top line of
  // the next, so clearing one row also wipes an edge of its neighbours' frames.
  const int16_t x0 = ColumnX(bank);
  return {static_cast<int16_t>(x0 + 2), static_cast<int16_t>(16 * slot + 36),
          static_cast<int16_t>(x0 + 150), static_cast<int16_t>(16 * slot + 52)};
}

Rect HeaderArea(int bank) {
  const int16_t x0 = ColumnX(bank);
  return {static_cast<int16_t>(x0 + 2), 32, static_cast<int16_t>(x0 + 150), 48};
}

// The name, and "*" right after it while the bank differs from its file.
void WriteHeaderName(int bank) {
  const Rect box = HeaderNameBox(bank);
  const std::string_view name = BankAt(bank).fileName.View();
  OutTextXY(box.x1, box.y1, name);
  if (BankChanged(bank))
    OutTextXY(static_cast<int16_t>(box.x1 + 8 * name.size()), box.y1, kChangedMark);
}

// Where a dragged voice will land: a bar across the line above that row.
Rect LandingBar(int bank, int slot) {
  // Slot 17 is valid here: its row would start at y 308, so the bar covers 307 to 309, just above
  // the column's bottom line at 310.
  const Rect row = RowArea(bank, slot);
  return {static_cast<int16_t>(row.x1 + 1), static_cast<int16_t>(row.y1 - 1),
          static_cast<int16_t>(row.x2 - 1), static_cast<int16_t>(row.y1 + 1)};
}

// Right of the keyboard picture, blank while the instrument has its device:
// only a failed open writes there, and where MIDI goes.
constexpr Rect kSoundStatusBox = {508, 372, 638, 424};
constexpr int16_t kSoundStatusX = 514, kSoundStatusY = 376, kSoundStatusRowHeight = 12;
constexpr int kSoundStatusFits = 15;  // characters a row
constexpr char kNoSoundDevice[] = "No sound device";
constexpr char kMidiGoesTo[] = "MIDI out:";
constexpr char kBuiltInSilent[] = "built-in, mute";

// What the status shows: nothing, or the output MIDI goes to.
struct SoundStatus {
  bool shown;
  std::string out;
};
// What the status box showed when last drawn. ShowSoundStatusIfChanged compares against it, so
// passes without a change draw nothing.
SoundStatus gSoundStatus;

SoundStatus CurrentSoundStatus() {
  // A device that is not open is not enough: while the failure text is empty, nothing is shown.
  if (AudioIsOpen() || AudioFailure()[0] == 0) return {false, {}};
  return {true, MidiOutInUse()};
}

void DrawSoundStatus(const SoundStatus& status) {
  MouseHide();
  ClearArea(kSoundStatusBox);
  if (status.shown) {
    const int16_t x = kSoundStatusX;
    auto y = kSoundStatusY;
    OutTextXY(x, y, kNoSoundDevice);
    // The += moves y before each row is written, so the rows fall at y 376, 388, 400 and 412, all
    // inside the box.
    OutTextXY(x, y += kSoundStatusRowHeight, kMidiGoesTo);
    std::string_view out = status.out == kBuiltInOutput ? std::string_view(kBuiltInSilent)
                                                        : std::string_view(status.out);
    // The output's name is cut into at most two rows of 15 characters. A name of 20 gives 15 and
    // 5; what lies beyond 30 is not shown.
    for (int row = 0; row < 2 && !out.empty(); ++row) {
      OutTextXY(x, y += kSoundStatusRowHeight, out.substr(0, kSoundStatusFits));
      // remove_prefix must not take more than the view holds, hence the minimum for a short last
      // piece; substr clamps by itself.
      out.remove_prefix(std::min<size_t>(out.size(), kSoundStatusFits));
    }
  }
  MouseShow();
  gSoundStatus = status;
}

}  // namespace

void ShowSoundStatusIfChanged() {
  const SoundStatus now = CurrentSoundStatus();
  if (now.shown != gSoundStatus.shown || now.out != gSoundStatus.out) DrawSoundStatus(now);
}

// Forgets the last status without touching the screen. If there is one to show, the next
// ShowSoundStatusIfChanged draws it again.
void ResetSoundStatus() {
  gSoundStatus = {};
}

void DrawMainScreen() {
  MouseHide();
  DrawFrame(kMenuBar);
  OutTextXY(kMenuBarTextX, kMenuBarTextY, kMenuBarText);
  for (const int16_t x0 : kColumnX) {
    const auto x2 = static_cast<int16_t>(x0 + kColumnWidth);
    DrawRectangle(x0, kColumnTop, x2, kColumnBottom);
    DrawLine(x0, kHeaderLineY, x2, kHeaderLineY);
  }
  for (const CommandButton& command : kCommandButtons) DrawButton(command.button);
  for (const KeepBox& keep : kKeepBoxes) {
    DrawFrame(keep.box);
    DrawButton(keep.keep.button);
  }
  DrawKeyboardPicture();
  // With nothing to show, gSoundStatus keeps its old value, so a status shown earlier still counts
  // as a change at the next pass.
  if (const SoundStatus now = CurrentSoundStatus(); now.shown) DrawSoundStatus(now);
  for (int k = 1; k <= kKeepSlots; ++k) DrawKeptName(k);
  DrawBanks();
  // Bank 1 becomes the current bank whenever the whole screen is drawn. This also removes the
  // frame DrawBanks has just put around the bank that was current.
  SelectBankHeader(1);
  MouseShow();
}

void DrawBanks() {
  MouseHide();
  DrawBankHeaders();
  for (int b = 1; b <= kBankCount; ++b)
    for (int s = 1; s <= kSlotCount; ++s) DrawRow(b, s);
  // The selection's frame comes after all the rows, because drawing the row below would clear the
  // edge they share.
  if (HasSelection()) {
    const Selection at = CurrentSelection();
    DrawRowFrame(at.bank, at.slot);
  }
  MouseShow();
}

void DrawBankHeaders() {
  MouseHide();
  for (int b = 1; b <= kBankCount; ++b) {
    ClearArea(HeaderArea(b));
    WriteHeaderName(b);
  }
  DrawFrame(HeaderArea(CurrentBank()));
  MouseShow();
}

Rect MenuTitleBox(ZoneCode title) {
  for (const MenuTitle& t : kMenuTitles)
    if (t.code == title) return t.zone;
  // A code that is no menu title gives an all-zero rectangle.
  return {};
}

void RegisterMainZones() {
  for (const MenuTitle& title : kMenuTitles) AddZone(title.zone);
  for (const CommandButton& command : kCommandButtons)
    AddZone(Inset(command.button.frame, kZoneInset));
  for (const KeepBox& keep : kKeepBoxes) AddZone(Inset(keep.keep.button.frame, kZoneInset));
  for (int b = 1; b <= kBankCount; ++b) AddZone(HeaderArea(b));
  // With the selection inverted, the row under the pointer shows a ring.
  const ZoneHighlight rows = InvertedSelectionOn() ? ZoneHighlight::Ring : ZoneHighlight::Inverted;
  // Only filled slots get a zone, so codes run on from bank to bank without gaps. With 3 voices in
  // bank 1, the first voice of bank 2 gets 19 + 3 = 22, which Dispatch turns into voice ordinal 4.
  for (int b = 1; b <= kBankCount; ++b)
    for (int s = 1; s <= BankAt(b).count; ++s) {
      // Read before AddZone, which uses this code up; afterwards it would name the following zone.
      const ZoneCode code = NextZoneCode();
      AddZone(RowArea(b, s));
      SetZoneHighlight(code, rows);
    }
  RegisterKeyboardPicture();  // after the others: its code follows the voices shown
}

void SelectBankHeader(int bank) {
  MouseHide();
  // The old header is cleared and rewritten while CurrentBank still names it, which takes its
  // frame away. Choosing the current bank again works too, as the new frame is drawn after the
  // clearing.
  ClearArea(HeaderArea(CurrentBank()));
  WriteHeaderName(CurrentBank());
  DrawFrame(HeaderArea(bank));
  SetCurrentBank(bank);
  MouseShow();
}

Rect HeaderNameBox(int bank) {
  const int16_t x0 = ColumnX(bank);
  return {static_cast<int16_t>(x0 + 27), 37, static_cast<int16_t>(x0 + 131), 47};
}

Rect RowNameBox(int bank, int slot) {
  const auto x = static_cast<int16_t>(ColumnX(bank) + 12);
  const auto y = static_cast<int16_t>(16 * slot + 41);
  return {x, y, static_cast<int16_t>(x + kNameBoxWidth), static_cast<int16_t>(y + 10)};
}

void DrawRow(int bank, int slot) {
  ClearArea(RowArea(bank, slot));
  // An empty slot ends up blank, so a row whose voice has gone loses its old name.
  if (slot > BankAt(bank).count) return;
  const Rect name = RowNameBox(bank, slot);
  OutTextXY(name.x1, name.y1, SlotAt(bank, slot).name.View());
  if (RowMarked(bank, slot))
    OutTextXY(static_cast<int16_t>(ColumnX(bank) + kParentMarkX), name.y1, kParentMark);
}

void DrawRowFrame(int bank, int slot) {
  if (!InvertedSelectionOn()) return DrawFrame(RowArea(bank, slot));
  // Inside the row's outline, which its neighbours share: they never clear it.
  DrawRow(bank, slot);
  // Inversion toggles, so it relies on the plain row just drawn: calling this twice leaves the row
  // inverted, not back to normal.
  InvertArea(Inset(RowArea(bank, slot), 1));
}

bool RowAtPoint(int x, int y, int& bank, int& slot) {
  for (int b = 1; b <= kBankCount; ++b) {
    const Rect first = RowArea(b, 1);
    // Points above the first row are refused before the division, which rounds toward zero and
    // would take y 51 for slot 1.
    if (x < first.x1 || x > first.x2 || y < first.y1) continue;
    // Rows are 16 pixels apart: y 67 gives slot 1, and the shared line at 68 gives slot 2. From y
    // 308 the result is 17, which is outside; bank and slot are then left unwritten.
    const int s = (y - first.y1) / (first.y2 - first.y1) + 1;
    if (s > kSlotCount) return false;
    bank = b;
    slot = s;
    return true;
  }
  return false;
}

void InvertLandingBar(int bank, int slot) {
  const Rect bar = LandingBar(bank, slot);
  auto image = SaveArea(bar);
  MouseHide();
  // Writes the bar's own pixels back inverted, so a second call for the same row restores them,
  // provided nothing was drawn there in between.
  RestoreImage(bar.x1, bar.y1, image.get(), PutMode::Invert);
  MouseShow();
}

void DrawKeptName(int keepSlot) {
  const KeepBox& box = kKeepBoxes[keepSlot - 1];
  const KeptVoice& kept = KeptVoiceAt(keepSlot);
  // The inset spares the box's frame, which only DrawMainScreen draws.
  ClearArea(Inset(box.box, 1));
  if (kept.kept) WriteCentred(box.box, box.nameY, kept.name.View());
}
