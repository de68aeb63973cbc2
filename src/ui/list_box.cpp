/*
 * Draws a scrolling list and keeps the screen, the zone table and the ListView in step.
 * ActOnListZone turns a zone code into a scroll or a picked entry; ListEntryForKey turns a key
 * into an entry, which ShowListEntry can bring into the box and select. The row zones stay in
 * place while the entries move under them, so an entry is worked out from list.top and the row.
 * The selection bar is an inversion of the pixels on the screen, so scrolling, selecting and
 * rewriting a row take it off first and put it back afterwards.
 */
#include "ui/list_box.h"

#include <algorithm>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"

namespace {

// An arrow: a shaft three pixels wide from near one end of its box, and a
// head eleven wide whose tip lies 7 pixels inside the other end.
constexpr int kArrowPoints = 8;
constexpr int kShaftEnd = 5, kHeadBase = 17, kTip = 7, kHeadHalf = 5;

// One set of offsets serves both directions through dir. For an up arrow in {406, 60, 422, 122},
// cx is 414, the shaft starts at y = 117, the head's base lies at 77 and its tip at 67.
void DrawArrow(const Rect& box, bool up) {
  const auto cx = static_cast<int16_t>((box.x1 + box.x2) / 2);
  const int dir = up ? -1 : 1;
  const int start = up ? box.y2 : box.y1;  // where the shaft starts
  const int end = up ? box.y1 : box.y2;    // where the tip points
  const auto shaft = static_cast<int16_t>(start + dir * kShaftEnd);
  const auto base = static_cast<int16_t>(end - dir * kHeadBase);
  const auto tip = static_cast<int16_t>(end - dir * kTip);
  const auto left = static_cast<int16_t>(cx - 1), right = static_cast<int16_t>(cx + 1);
  const PolyPoint points[kArrowPoints] = {
      {left, shaft}, {right, shaft},
      {right, base}, {static_cast<int16_t>(cx + kHeadHalf), base},
      {cx, tip},     {static_cast<int16_t>(cx - kHeadHalf), base},
      {left, base},  {left, shaft},
  };
  FillPolygon(points, kArrowPoints);
}

// The gap of kZoneInset keeps neighbouring zones apart: in an outline from y = 60, row 1 runs from
// 62 to 76 and row 2 from 78 to 92.
Rect RowZone(const ListLayout& layout, int row) {
  const Rect zones = Inset(layout.outline, kZoneInset);
  return {zones.x1, static_cast<int16_t>(zones.y1 + kPopupRowHeight * (row - 1)), zones.x2,
          static_cast<int16_t>(zones.y1 + kPopupRowHeight * row - kZoneInset)};
}

// The selection bar: a row's zone and the pixel around it, inside the box.
Rect RowBar(const ListLayout& layout, int row) {
  return Inset(RowZone(layout, row), -1);
}

bool IsSeparator(const ListLayout& layout, int entry) {
  return layout.source.kind && layout.source.kind(entry) == ListRowKind::Separator;
}

// The row an entry is shown in, or 0 when it is scrolled out or is entry 0. With top 4 and 8 rows
// visible, entry 6 is in row 3.
int RowOfEntry(const ListView& list, int entry) {
  const int row = entry - list.top + 1;
  return entry >= 1 && row >= 1 && row <= list.visible ? row : 0;
}

// Draws over whatever the row holds, so the caller must have cleared it.
void WriteRow(const ListView& list, int row, int entry) {
  const ListLayout& layout = *list.layout;
  MouseHide();
  if (IsSeparator(layout, entry)) {
    const Rect zone = RowZone(layout, row);
    const auto y = static_cast<int16_t>((zone.y1 + zone.y2) / 2);
    DrawLine(static_cast<int16_t>(zone.x1 + kZoneInset), y,
             static_cast<int16_t>(zone.x2 - kZoneInset), y);
  } else {
    // Held in a local because the string_view below points into it.
    const std::string text = layout.source.text(entry);
    OutTextXY(layout.textX, static_cast<int16_t>(layout.textY + kPopupRowHeight * (row - 1)),
              std::string_view(text).substr(0, static_cast<size_t>(layout.fits)));
  }
  MouseShow();
}

// A second call with the same top and selection undoes the first, so calls go in pairs around a
// change. Does nothing while the selected entry is out of view.
void InvertSelectionBar(const ListView& list) {
  if (const int row = RowOfEntry(list, list.selected)) InvertArea(RowBar(*list.layout, row));
}

// Separators are plain: no highlight under the pointer.
void MarkSeparatorZones(const ListView& list) {
  if (!list.layout->source.kind) return;
  for (int row = 1; row <= list.visible; ++row)
    SetZonePlain(static_cast<ZoneCode>(list.firstRowCode + row - 1),
                 IsSeparator(*list.layout, list.top + row - 1));
}

}  // namespace

void DrawListBox(const ListLayout& layout) {
  MouseHide();
  DrawFrame(layout.outline);
  DrawFrame(layout.upBox);
  DrawFrame(layout.downBox);
  DrawArrow(layout.upBox, true);
  DrawArrow(layout.downBox, false);
  MouseShow();
}

void AddListArrowZones(ListView& list) {
  list.upCode = NextZoneCode();
  AddZone(Inset(list.layout->upBox, kZoneInset));
  list.downCode = NextZoneCode();
  AddZone(Inset(list.layout->downBox, kZoneInset));
}

void ShowListRows(ListView& list, int total) {
  const ListLayout& layout = *list.layout;
  MouseHide();
  ClearArea(Inset(layout.outline, 1));
  MouseShow();
  // The bar went with the cleared box, so the selection is dropped without inverting anything.
  list.top = 1;
  list.selected = 0;
  list.total = total;
  list.visible = total < layout.rows ? total : layout.rows;
  AddListRowZones(list);
  for (int row = 1; row <= list.visible; ++row) WriteRow(list, row, row);
}

void AddListRowZones(ListView& list) {
  // Taken before the first AddZone: the rows get consecutive codes from here, which
  // ListEntryOfZone relies on.
  list.firstRowCode = NextZoneCode();
  for (int row = 1; row <= list.visible; ++row) AddZone(RowZone(*list.layout, row));
  MarkSeparatorZones(list);
}

void ScrollList(ListView& list, bool up) {
  const ListLayout& layout = *list.layout;
  // Down stops once the last entry is in the last row: with 8 rows and 10 entries, top goes no
  // further than 3.
  const bool moves = up ? list.top > 1 : list.top + layout.rows <= list.total;
  if (!moves) return;
  InvertSelectionBar(list);  // off, so that it scrolls away whole
  const Rect inside = Inset(layout.outline, 1);
  if (up) {
    ScrollRowsDown(inside.x1, inside.y1, inside.x2, inside.y2);
    --list.top;
    WriteRow(list, 1, list.top);
  } else {
    ScrollRowsUp(inside.x1, inside.y1, inside.x2, inside.y2);
    ++list.top;
    WriteRow(list, layout.rows, list.top + layout.rows - 1);
  }
  // The zones now stand for other entries, so their highlight has to follow the separators.
  MarkSeparatorZones(list);
  InvertSelectionBar(list);
}

int ListEntryOfZone(const ListView& list, ZoneCode code) {
  if (list.firstRowCode == kNoZone || code < list.firstRowCode ||
      code >= list.firstRowCode + list.visible)
    return 0;
  // With firstRowCode 5 and top 4, code 7 is entry 6.
  const int entry = list.top + (code - list.firstRowCode);
  return IsSeparator(*list.layout, entry) ? 0 : entry;
}

ListAction ActOnListZone(ListView& list, ZoneCode code) {
  ListAction action;
  // Must come first: arrows not registered yet hold kNoZone too and would match.
  if (code == kNoZone) return action;
  if (code == list.upCode || code == list.downCode) {
    ScrollList(list, code == list.upCode);
    action.scrolled = true;
    return action;
  }
  action.picked = ListEntryOfZone(list, code);
  return action;
}

void SelectListEntry(ListView& list, int entry) {
  if (entry == list.selected) return;
  InvertSelectionBar(list);
  // Changed between the two inversions, so that the first clears the old bar and the second draws
  // the new one.
  list.selected = entry;
  InvertSelectionBar(list);
}

int ListEntryForKey(const ListView& list, uint8_t scan) {
  // An empty list would give std::clamp an upper bound below its lower one.
  if (list.total == 0) return 0;
  const int rows = list.layout->rows, at = list.selected;
  int entry;
  switch (scan) {
    case kScanDown:
      entry = at + 1;
      break;
    case kScanUp:
      entry = at == 0 ? 1 : at - 1;
      break;
    case kScanPageDown:
      entry = at + rows;
      break;
    case kScanPageUp:
      entry = at - rows;
      break;
    case kScanHome:
      entry = 1;
      break;
    case kScanEnd:
      entry = list.total;
      break;
    default:
      return 0;
  }
  // Page steps may overshoot: PgUp from entry 3 with 8 rows gives -5, which becomes 1.
  return std::clamp(entry, 1, list.total);
}

void ShowListEntry(ListView& list, int entry) {
  while (entry < list.top && list.top > 1) ScrollList(list, true);
  // The second test matches the limit in ScrollList; without it an entry past the total would loop
  // for ever.
  while (entry >= list.top + list.layout->rows && list.top + list.layout->rows <= list.total)
    ScrollList(list, false);
  SelectListEntry(list, entry);
}

void RedrawListEntry(const ListView& list, int entry) {
  const int row = RowOfEntry(list, entry);
  if (!row) return;
  const bool selected = entry == list.selected;
  // The bar reaches one pixel beyond the zone cleared below, so clearing alone would leave its
  // edge behind.
  if (selected) InvertSelectionBar(list);
  MouseHide();
  ClearArea(RowZone(*list.layout, row));
  MouseShow();
  WriteRow(list, row, entry);
  if (selected) InvertSelectionBar(list);
}
