/*
 * Draws the main screen and registers the areas that can be clicked on it. DrawMainScreen paints
 * the fixed parts and ends with the banks, while DrawBanks repaints just the headers and rows from
 * the bank data. Rows and headers take their rectangles from the same helpers for drawing and for
 * zones, so the two agree. The order in RegisterMainZones decides the codes that the main loop's
 * Dispatch reads.
 */
#include "app/main_screen.h"

#include <memory>

#include "core/voice_bank.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"

namespace {

// A column's box is 152 wide, which leaves a gap of 10; bank 4 runs from 486 to 638. RowNameX in
// the header repeats the 162, so both must change together.
constexpr int kColumnPitch = 162;  // x0 of bank b is 162 (b - 1)

// Coordinates are absolute. Each button's zone in kFixedZones lies 2 pixels inside its frame
// (COPY: frame x 24 to 92, zone 26 to 90), so moving a button means changing both tables.
struct Button {
  const char* label;
  int16_t textX, textY;
  Rect frame;
};

constexpr char kMenuBarText[] =
    "File         Midi         Options                                        Help";

// The six command buttons, drawn and registered in this order.
constexpr Button kCommandButtons[] = {
    {"COPY", 42, 333, {24, 324, 92, 348}},      {"MOVE", 144, 333, {124, 324, 192, 348}},
    {"DELETE", 234, 333, {224, 324, 292, 348}}, {"NAME", 342, 333, {324, 324, 392, 348}},
    {"UNDO", 462, 333, {444, 324, 512, 348}},   {"EDIT", 570, 333, {550, 324, 618, 348}},
};

struct KeepBox {
  Rect box;
  Button button;
};

constexpr KeepBox kKeepBoxes[] = {
    {{12, 452, 164, 476}, {"KEEP", 192, 461, {174, 452, 242, 476}}},
    {{268, 452, 420, 476}, {"KEEP", 450, 461, {430, 452, 498, 476}}},
};

// Zones before the bank headers, in registration order: codes 1 to 12.
constexpr Rect kFixedZones[] = {
    {3, 3, 52, 19},       {104, 3, 152, 19},    {210, 3, 282, 19},    {584, 3, 636, 19},
    {26, 326, 90, 346},   {126, 326, 190, 346}, {226, 326, 290, 346}, {326, 326, 390, 346},
    {446, 326, 510, 346}, {552, 326, 616, 346}, {176, 454, 240, 474}, {432, 454, 496, 474},
};

// The three key shapes of the keyboard picture.
constexpr PolyPoint kKeyLeftNarrowed[] = {{6, 377},  {6, 444},  {19, 444}, {19, 425},
                                          {15, 425}, {15, 377}, {6, 377}};
// The first point is repeated at the end to close the outline, so 8 corners make 9 points;
// DrawKeyboardPicture holds these counts by hand.
constexpr PolyPoint kKeyBothNarrowed[] = {{24, 425}, {24, 444}, {37, 444}, {37, 425}, {33, 425},
                                          {33, 377}, {28, 377}, {28, 425}, {24, 425}};
constexpr PolyPoint kKeyRightNarrowed[] = {{42, 425}, {42, 444}, {55, 444}, {55, 377},
                                           {46, 377}, {46, 425}, {42, 425}};

struct KeyCopy {
  int16_t x;
  int shape;  // 0, 1, 2: the saved images K1, K2, K3
};

constexpr Rect kKeyImages[] = {{6, 377, 19, 444}, {24, 377, 37, 444}, {42, 377, 57, 444}};
// The three drawn keys stand at x 6, 24 and 42; these go on at the same pitch of 18 to make the
// seven white keys of an octave.
constexpr KeyCopy kKeyCopies[] = {{60, 0}, {78, 1}, {96, 1}, {114, 2}};
constexpr Rect kOctave = {6, 377, 127, 444};
// Seven keys of 18 make a step of 126 from the first octave at 6.
constexpr int16_t kOctaveCopies[] = {132, 258, 384};

int16_t ColumnX(int bank) {
  return static_cast<int16_t>(kColumnPitch * (bank - 1));
}

Rect RowArea(int bank, int slot) {
  const int16_t x0 = ColumnX(bank);
  return {static_cast<int16_t>(x0 + 2), static_cast<int16_t>(16 * slot + 36),
          static_cast<int16_t>(x0 + 150), static_cast<int16_t>(16 * slot + 52)};
}

}  // namespace

Rect HeaderNameBox(int bank) {
  const int16_t x0 = ColumnX(bank);
  return {static_cast<int16_t>(x0 + 27), 37, static_cast<int16_t>(x0 + 131), 47};
}

namespace {

Rect HeaderArea(int bank) {
  const int16_t x0 = ColumnX(bank);
  return {static_cast<int16_t>(x0 + 2), 32, static_cast<int16_t>(x0 + 150), 48};
}

void DrawButton(const Button& b) {
  OutTextXY(b.textX, b.textY, b.label);
  DrawFrame(b.frame);
}

// Erases nothing itself: both callers clear the header first, or the old name would show through.
void WriteHeaderName(int bank) {
  const Rect box = HeaderNameBox(bank);
  OutTextXY(box.x1, box.y1, BankAt(bank).fileName.View());
}

std::unique_ptr<uint8_t[]> SaveArea(const Rect& r) {
  auto image = std::make_unique<uint8_t[]>(ImageSize(r.x1, r.y1, r.x2, r.y2));
  SaveImage(r.x1, r.y1, r.x2, r.y2, image.get());
  return image;
}

// Draws three keys, then copies them as images read back from the screen. The mouse pointer must
// be hidden, as DrawMainScreen has it, or it could be copied too. The octave is saved only once
// all seven of its keys are drawn.
void DrawKeyboardPicture() {
  const PolyPoint* shapes[] = {kKeyLeftNarrowed, kKeyBothNarrowed, kKeyRightNarrowed};
  const int counts[] = {7, 9, 7};
  std::unique_ptr<uint8_t[]> keys[3];
  for (int i = 0; i < 3; ++i) {
    FillPolygon(shapes[i], counts[i]);
    keys[i] = SaveArea(kKeyImages[i]);
  }
  for (const KeyCopy& copy : kKeyCopies)
    RestoreImage(copy.x, 377, keys[copy.shape].get(), PutMode::Copy);
  for (auto& key : keys) key.reset();
  auto octave = SaveArea(kOctave);
  for (int16_t x : kOctaveCopies) RestoreImage(x, 377, octave.get(), PutMode::Copy);
}

}  // namespace

void DrawMainScreen() {
  MouseHide();
  DrawRectangle(1, 1, 638, 21);
  OutTextXY(10, 8, kMenuBarText);
  for (int b = 1; b <= kBankCount; ++b) {
    const int16_t x0 = ColumnX(b);
    DrawRectangle(x0, 30, static_cast<int16_t>(x0 + 152), 310);
    DrawLine(x0, 50, static_cast<int16_t>(x0 + 152), 50);
  }
  for (const Button& button : kCommandButtons) DrawButton(button);
  for (const KeepBox& keep : kKeepBoxes) {
    DrawFrame(keep.box);
    DrawButton(keep.button);
  }
  DrawKeyboardPicture();
  DrawBanks();
  // Also makes bank 1 the current one, so each full redraw, such as after the voice editor, goes
  // back to it.
  SelectBankHeader(1);
  MouseShow();
}

void DrawBanks() {
  MouseHide();
  for (int b = 1; b <= kBankCount; ++b) {
    // Clearing 1 pixel further in keeps the frame around the current bank's header, which this
    // function does not draw again.
    ClearArea(Inset(HeaderArea(b), 1));
    WriteHeaderName(b);
    // Goes through all slots, not just the filled ones, so that names left by a fuller bank are
    // wiped.
    for (int s = 1; s <= kSlotCount; ++s) {
      ClearArea(RowArea(b, s));
      if (s <= BankAt(b).count)
        OutTextXY(static_cast<int16_t>(RowNameX(b)), static_cast<int16_t>(RowNameY(s)),
                  SlotAt(b, s).name.View());
    }
  }
  // Comes after every row is cleared: slot 1 ends at y 68, where slot 2 begins, so a later clear
  // could cut into the frame.
  if (HasSelection()) DrawFrame(RowArea(gSelection.bank, gSelection.slot));
  MouseShow();
}

void RegisterMainZones() {
  for (const Rect& z : kFixedZones) AddZone(z);
  for (int b = 1; b <= kBankCount; ++b) AddZone(HeaderArea(b));
  for (int b = 1; b <= kBankCount; ++b)
    for (int s = 1; s <= BankAt(b).count; ++s) AddZone(RowArea(b, s));
}

// The old header is wiped, frame included, while gCurrentBank still names it; SetCurrentBank must
// therefore come after. Choosing the current bank again just redraws its header.
void SelectBankHeader(int bank) {
  MouseHide();
  ClearArea(HeaderArea(gCurrentBank));
  WriteHeaderName(gCurrentBank);
  DrawFrame(HeaderArea(bank));
  SetCurrentBank(bank);
  MouseShow();
}

// Geometry shared with the voice commands.
void DrawRowFrame(int bank, int slot) {
  DrawFrame(RowArea(bank, slot));
}

void ClearRow(int bank, int slot) {
  ClearArea(RowArea(bank, slot));
}
