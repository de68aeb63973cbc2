#pragma once
// A scrolling list: rows of text in a box, an up and a down arrow beside it,
// one zone per filled row in the zone table, and one selected entry shown as
// an inverted bar.
//
// The owner keeps a ListLayout (a table: where the box, the arrows and the
// texts lie) and a ListView (what is shown now). A screen draws the box with
// DrawListBox, registers the arrows' zones with AddListArrowZones where its
// own zone codes want them, and shows the entries with ShowListRows, which
// registers the rows' zones at the end of the table. After a WaitZone the
// code goes to ActOnListZone: an arrow scrolls the list by one row, a row
// gives its entry.
//
//   constexpr ListLayout kResults = {{20, 60, 400, 190}, {406, 60, 422, 122},
//                                    {406, 128, 422, 190}, 30, 66, 45, 8, {ResultText}};
//   ListView results{&kResults};
//   DrawListBox(kResults);
//   AddListArrowZones(results);
//   ShowListRows(results, ResultCount());
//   const ListAction act = ActOnListZone(results, WaitZone(true));
//   if (act.picked) SelectListEntry(results, act.picked);
//
// Entries are numbered from 1 to the total; the row source gives a row's text
// (cut to what fits) and, optionally, that an entry is a separator between
// groups: a line across its row, which cannot be picked or highlighted.
#include <cstdint>
#include <string>

#include "ui/rect.h"
#include "ui/zones.h"

enum class ListRowKind : uint8_t { Text, Separator };

// Where the rows come from. text(entry) is what row shows of entry; kind may
// be nullptr, when every entry is a text row.
struct ListRowSource {
  std::string (*text)(int entry);
  ListRowKind (*kind)(int entry) = nullptr;
};

// Rows lie kPopupRowHeight apart, as the list scrolls.
struct ListLayout {
  Rect outline;          // the box around the rows
  Rect upBox, downBox;   // the arrows' boxes, each holding its arrow
  int16_t textX, textY;  // where row 1's text starts
  int fits;              // characters a row shows
  int rows;              // rows in the box
  ListRowSource source;
};

// A list as it is shown: the entry in row 1, how many entries there are and
// how many rows they fill, the selected entry (0: none), and the zone codes
// of its arrows and of its first row.
struct ListView {
  const ListLayout* layout;
  int top = 1;
  int total = 0;
  int visible = 0;
  int selected = 0;
  ZoneCode upCode = kNoZone, downCode = kNoZone;
  ZoneCode firstRowCode = kNoZone;
};

// The box's outline, the arrows' boxes and the arrows.
void DrawListBox(const ListLayout& layout);

// Registers the up arrow's and then the down arrow's zone (kZoneInset inside
// their boxes), at the next codes of the zone table.
void AddListArrowZones(ListView& list);

// Clears the box's inside and shows entries 1 to total from the first row on,
// with no entry selected; registers one zone per filled row at the next codes
// of the zone table (the rows' zones come last, so a screen may cut them off
// with KeepZones and show the list again).
void ShowListRows(ListView& list, int total);

// Registers the zones of the rows shown now at the next codes of the zone
// table, as ShowListRows did, drawing nothing: for a screen whose table a
// dialog emptied.
void AddListRowZones(ListView& list);

// What a press on a zone did to the list: scrolled it (an arrow, also when it
// could not move), or picked an entry (a text row's entry); neither when the
// code is none of the list's zones, or a separator's.
struct ListAction {
  bool scrolled = false;
  int picked = 0;
};
ListAction ActOnListZone(ListView& list, ZoneCode code);

// One row further: up shows the entry above row 1, down the one below the
// last row, as far as there is one.
void ScrollList(ListView& list, bool up);

// The entry shown selected (0: none); the bar follows the entry as the list
// scrolls, and is off the screen while the entry is.
void SelectListEntry(ListView& list, int entry);

// The keys of a list: Up and Down a row from the selected entry, PgUp and
// PgDn a box of rows, Home and End the first and the last. The entry the key
// goes to (scan, an extended key's scan code), 0 when it is no list key or
// the list is empty.
int ListEntryForKey(const ListView& list, uint8_t scan);
// Selects the entry, scrolled into the box first.
void ShowListEntry(ListView& list, int entry);

// Writes one entry's row again, after its text changed (when it is shown).
void RedrawListEntry(const ListView& list, int entry);

// The entry a zone code stands for in the list; 0 when none (or a separator).
int ListEntryOfZone(const ListView& list, ZoneCode code);
