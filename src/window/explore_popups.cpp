/*
 * Runs the Mutate, Evolve and Morph popups as one modal loop over small tables of button rows. A
 * caller copies the remembered choices into local ints and points a ChoiceBox at them;
 * RunChoiceBox draws the box, changes those ints as buttons are pressed and returns at OK or
 * Cancel. Mutate and Evolve store the ints back only after OK. Zone codes are turned into row and
 * button by counting, so the order of registration must match the order of the rows.
 */
#include "window/explore_popups.h"

#include <cstring>
#include <string>

#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"

namespace {

ExploreChoices gChoices;

constexpr char kCheckMark[] = "\xFB";  // code page 437's check mark

// A row of buttons under its caption: one of them chosen, or (several) any.
struct ChoiceRow {
  const char* caption;
  const char* const* labels;
  int count;
  bool several;
};

constexpr const char* kAmountLabels[kAmountChoices] = {"5 %", "10 %", "25 %", "50 %"};
constexpr const char* kBankLabels[kBankCount] = {"1", "2", "3", "4"};
constexpr const char* kMorphLabels[] = {"0",  "10", "20", "30", "40", "50",
                                        "60", "70", "80", "90", "100"};
constexpr int kMorphSteps = static_cast<int>(std::size(kMorphLabels));

constexpr ChoiceRow kAmountRow = {"Amount:", kAmountLabels, kAmountChoices, false};
constexpr ChoiceRow kLockRow = {"Keep unchanged:", kFieldGroupNames, kFieldGroupCount, true};
constexpr ChoiceRow kBankRow = {"Fill bank:", kBankLabels, kBankCount, false};
constexpr ChoiceRow kMorphRow = {"Per cent toward KEEP 2:", kMorphLabels, kMorphSteps, false};

// The box: its title centred at the top, the rows one under another, OK
// and Cancel at the bottom.
constexpr int16_t kBoxX1 = 60, kBoxX2 = 580, kBoxTop = 130;
constexpr int16_t kTitleDrop = 10, kFirstRowDrop = 30, kRowHeight = 44;
constexpr int16_t kCaptionX = 76, kButtonsX = 76, kButtonDrop = 12, kButtonHeight = 20;
constexpr int16_t kButtonGap = 6, kMarkInset = 4, kLabelInset = 16, kLabelDrop = 7;
constexpr int16_t kFootHeight = 40;
constexpr int16_t kOkX = 220, kCancelX = 348, kFootButtonWidth = 72;

struct ChoiceBox {
  const char* title;
  const ChoiceRow* rows[3];
  int rowCount;
  int* values[3];  // one chosen: its index; several: a bit per button
};

int16_t RowY(int row) {
  return static_cast<int16_t>(kBoxTop + kFirstRowDrop + kRowHeight * row);
}

// The box grows with its rows: two rows end at 130 + 30 + 2 * 44 + 40 = 288, three at 332.
int16_t BoxBottom(const ChoiceBox& box) {
  return static_cast<int16_t>(RowY(box.rowCount) + kFootHeight);
}

Rect ButtonFrame(const ChoiceRow& row, int rowIndex, int button) {
  int16_t x = kButtonsX;
  // Widths follow the labels, so a button's place comes from summing those before it. "5 %" takes
  // 16 + 24 + 8 = 48 pixels, x 76 to 123, and after the gap of 6 "10 %" starts at 130.
  for (int b = 0; b < button; ++b)
    x = static_cast<int16_t>(x + kLabelInset + 8 * std::strlen(row.labels[b]) + 8 + kButtonGap);
  const auto y = static_cast<int16_t>(RowY(rowIndex) + kButtonDrop);
  return {x, y, static_cast<int16_t>(x + kLabelInset + 8 * std::strlen(row.labels[button]) + 8 - 1),
          static_cast<int16_t>(y + kButtonHeight)};
}

bool Chosen(const ChoiceRow& row, int value, int button) {
  // With several, value 5 (binary 101) has buttons 0 and 2 chosen; otherwise value 2 means button
  // 2 alone.
  return row.several ? (value >> button & 1) != 0 : value == button;
}

void DrawMarks(const ChoiceBox& box) {
  MouseHide();
  for (int r = 0; r < box.rowCount; ++r) {
    const ChoiceRow& row = *box.rows[r];
    for (int b = 0; b < row.count; ++b) {
      const Rect f = ButtonFrame(row, r, b);
      const auto x = static_cast<int16_t>(f.x1 + kMarkInset),
                 y = static_cast<int16_t>(f.y1 + kLabelDrop);
      // The mark's cell is cleared first, or a button no longer chosen would keep its old mark.
      ClearRect(x, y, static_cast<int16_t>(x + 7), static_cast<int16_t>(y + 7));
      if (Chosen(row, *box.values[r], b)) OutTextXY(x, y, kCheckMark);
    }
  }
  MouseShow();
}

Button FootButton(const ChoiceBox& box, bool ok) {
  const int16_t x = ok ? kOkX : kCancelX;
  const auto y = static_cast<int16_t>(BoxBottom(box) - kFootHeight + 8);
  return {
      {x, y, static_cast<int16_t>(x + kFootButtonWidth), static_cast<int16_t>(y + kButtonHeight)},
      ok ? "OK" : "Cancel",
      static_cast<int16_t>(x + (ok ? 28 : 12)),
      static_cast<int16_t>(y + kLabelDrop)};
}

// Draws the box and registers its buttons: row by row, then OK and Cancel.
void OpenChoiceBox(const ChoiceBox& box) {
  // The table must start empty: RunChoiceBox takes code 1 for the first button of the first row.
  ResetZones();
  MouseHide();
  OpenPopup(kBoxX1, kBoxTop, kBoxX2, BoxBottom(box));
  WriteCentred({kBoxX1, kBoxTop, kBoxX2, BoxBottom(box)},
               static_cast<int16_t>(kBoxTop + kTitleDrop), box.title);
  for (int r = 0; r < box.rowCount; ++r) {
    const ChoiceRow& row = *box.rows[r];
    OutTextXY(kCaptionX, RowY(r), row.caption);
    for (int b = 0; b < row.count; ++b) {
      const Rect f = ButtonFrame(row, r, b);
      DrawButton({f, row.labels[b], static_cast<int16_t>(f.x1 + kLabelInset),
                  static_cast<int16_t>(f.y1 + kLabelDrop)});
      AddZone(Inset(f, kZoneInset));
    }
  }
  // OK is registered before Cancel, which makes its code one more than the number of choice
  // buttons.
  for (const bool ok : {true, false}) {
    const Button button = FootButton(box, ok);
    DrawButton(button);
    AddZone(Inset(button.frame, kZoneInset));
  }
  MouseShow();
  DrawMarks(box);
}

// Runs the box until OK or Cancel; changed(row) after every button that
// changed a value. True for OK.
bool RunChoiceBox(const ChoiceBox& box, void (*changed)(int row, int value)) {
  OpenChoiceBox(box);
  int buttons = 0;
  for (int r = 0; r < box.rowCount; ++r) buttons += box.rows[r]->count;
  bool ok = false;
  for (;;) {
    const ZoneCode code = WaitZone(true);
    WaitRelease();
    // kNoZone is 255, above the button codes, so without this test a press beside the buttons
    // would end the box as Cancel.
    if (code == kNoZone) continue;
    if (code > buttons) {
      ok = code == buttons + 1;
      break;
    }
    // Takes whole rows off the index until it falls inside one. In Evolve code 6 gives index 5;
    // less the four banks that is button 1 of row 1, "10 %".
    int at = code - 1, r = 0;
    while (at >= box.rows[r]->count) at -= box.rows[r++]->count;
    int& value = *box.values[r];
    // A press flips the button's bit in a several row and replaces the index in the others. The
    // write goes straight into the caller's local int.
    value = box.rows[r]->several ? value ^ (1 << at) : at;
    DrawMarks(box);
    if (changed) changed(r, value);
  }
  ResetZones();
  ClosePopup();
  return ok;
}

// Packs the locks into the form a several row edits, bit g for group g; LocksOf is the inverse,
// and both must keep the same numbering.
int LockBits(const FieldLocks& locks) {
  int bits = 0;
  for (int g = 0; g < kFieldGroupCount; ++g) bits |= locks.group[g] ? 1 << g : 0;
  return bits;
}

FieldLocks LocksOf(int bits) {
  FieldLocks locks;
  for (int g = 0; g < kFieldGroupCount; ++g) locks.group[g] = (bits >> g & 1) != 0;
  return locks;
}

// RunChoiceBox takes a plain function pointer with no context argument, so the caller's callback
// waits here while the Morph box is open.
void (*gMorphHeard)(int percent) = nullptr;

void HearMorph(int, int value) {
  if (gMorphHeard) gMorphHeard(10 * value);
}

}  // namespace

ExploreChoices& CurrentExploreChoices() {
  return gChoices;
}

void ResetExploreChoices() {
  gChoices = ExploreChoices{};
}

bool RunMutatePopup() {
  // The box edits these copies, so Cancel leaves gChoices untouched.
  int amount = gChoices.amount, locks = LockBits(gChoices.locks);
  const ChoiceBox box = {"Mutate", {&kAmountRow, &kLockRow}, 2, {&amount, &locks}};
  if (!RunChoiceBox(box, nullptr)) return false;
  gChoices.amount = amount;
  gChoices.locks = LocksOf(locks);
  return true;
}

bool RunEvolvePopup() {
  // evolveBank counts from 1 but the buttons from 0, hence the 1 taken off here and added back
  // after OK.
  int bank = gChoices.evolveBank - 1, amount = gChoices.amount, locks = LockBits(gChoices.locks);
  const ChoiceBox box = {
      "Evolve", {&kBankRow, &kAmountRow, &kLockRow}, 3, {&bank, &amount, &locks}};
  if (!RunChoiceBox(box, nullptr)) return false;
  gChoices.evolveBank = bank + 1;
  gChoices.amount = amount;
  gChoices.locks = LocksOf(locks);
  return true;
}

bool RunMorphPopup(int& percent, void (*heard)(int percent)) {
  // The division drops any remainder: 37 opens on step 3, and if nothing is pressed percent comes
  // back as 30.
  int step = percent / 10;
  const ChoiceBox box = {"Morph keeps", {&kMorphRow}, 1, {&step}};
  gMorphHeard = heard;
  const bool ok = RunChoiceBox(box, HearMorph);
  gMorphHeard = nullptr;
  percent = 10 * step;
  return ok;
}
