/*
 * Turns steps such as choosing a menu item or accepting the selector into pointer moves and keys
 * at fixed screen positions, and reads the results back as text from fixed positions. Clicks go
 * through ClickAt, which parks the pointer afterwards so that the text can be read uninverted. The
 * coordinates must follow the editor's layout: if a dialog or column moves, both the clicks and
 * the reads here have to move with it.
 */
#include "files/file_driver.h"

#include "core/voice_bank.h"
#include "editor/screen_probe.h"

namespace {

// Centre of File menu row k (1-based, separators counted).
int MenuRowY(int row) {
  // Rows are 16 pixels high, so row 1 is at 33 and row 3 at 65.
  return 33 + 16 * (row - 1);
}

int MenuRowOf(FileItem item) {
  // Rows 5 and 8 are separators, which is why Import is 6 and Shell 9.
  switch (item) {
    case FileItem::Open:
      return 1;
    case FileItem::Name:
      return 2;
    case FileItem::Save:
      return 3;
    case FileItem::Erase:
      return 4;
    case FileItem::Import:
      return 6;
    case FileItem::Export:
      return 7;
    case FileItem::Shell:
      return 9;
    case FileItem::Quit:
      return 10;
  }
  return 0;
}

// Screen cells are read at a fixed width, so shorter text comes back padded with blanks.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A click that leaves the pointer off every zone, so nothing shows inverted.
void ClickAt(Session& s, int x, int y) {
  s.Click(x, y);
  s.Park();
}

int RowY(int row) {
  return 169 + 16 * (row - 1);
}

}  // namespace

// The menu is worked by one drag: press on its title, move with the button held, release on the
// item. Waiting after the first press lets the menu open before the pointer moves on.
void ReleaseFileMenuAt(Session& s, int x, int y) {
  s.MoveTo(20, 10);
  s.Press(20, 10);
  s.WaitIdle();
  s.Press(x, y);  // dragged with the button held
  s.Release(x, y);
  s.Park();
}

void ChooseFileItem(Session& s, FileItem item) {
  ReleaseFileMenuAt(s, 50, MenuRowY(MenuRowOf(item)));
}

// Escape clears whatever name was proposed, so the typed text replaces it. Enter only ends the
// typing; accepting the selector is a separate step.
void TypeName(Session& s, const std::string& name) {
  ClickAt(s, 200, 130);
  s.Key(27);
  s.Type(name);
  s.Enter();
  s.WaitIdle();
}

void AcceptSelector(Session& s) {
  ClickAt(s, 464, 170);
}

void CancelSelector(Session& s) {
  ClickAt(s, 464, 258);
}

void PickFileRow(Session& s, int row) {
  ClickAt(s, 200, RowY(row));
}

void PickDirRow(Session& s, int row) {
  ClickAt(s, 344, RowY(row));
}

void ClickFilesUp(Session& s) {
  ClickAt(s, 274, 190);
}

void ClickFilesDown(Session& s) {
  ClickAt(s, 274, 260);
}

void ClickDirsUp(Session& s) {
  ClickAt(s, 414, 190);
}

void ClickDirsDown(Session& s) {
  ClickAt(s, 414, 260);
}

std::vector<std::string> FileRowsShown() {
  std::vector<std::string> rows;
  for (int r = 1; r <= 8; ++r) rows.push_back(Trimmed(ReadTextAt(150, 150 + 16 * r, 13)));
  return rows;
}

std::vector<std::string> DirRowsShown() {
  std::vector<std::string> rows;
  for (int r = 1; r <= 8; ++r) rows.push_back(Trimmed(ReadTextAt(290, 150 + 16 * r, 13)));
  return rows;
}

std::string NameFieldShown() {
  return Trimmed(ReadTextAt(148, 126, 34));
}

bool SelectorOpen() {
  return ReadTextAt(140, 110, 5) == "Name:" && ReadTextAt(288, 150, 5) == "Dirs:";
}

void RunWithName(Session& s, FileItem item, const std::string& name) {
  ChooseFileItem(s, item);
  TypeName(s, name);
  AcceptSelector(s);
}

bool ShowsMessage(const std::string& text) {
  const int length = static_cast<int>(text.size());
  // Messages are centred on x = 317 with characters 8 pixels wide, so each one shifts the start by
  // 4: 20 characters begin at 237.
  return ReadTextAt(317 - 4 * length, 230, length) == text;
}

bool ShowsMessage(const std::string& first, const std::string& second) {
  const int a = static_cast<int>(first.size()), b = static_cast<int>(second.size());
  return ReadTextAt(317 - 4 * a, 230, a) == first && ReadTextAt(317 - 4 * b, 240, b) == second;
}

void PressOk(Session& s) {
  ClickAt(s, 317, 268);
}

void ConfirmOk(Session& s) {
  ClickAt(s, 243, 268);
}

void ConfirmCancel(Session& s) {
  ClickAt(s, 390, 268);
}

void ChooseImportFrom(Session& s, bool file) {
  ClickAt(s, file ? 236 : 317, 268);
}

std::string HeaderShown(int bank) {
  return Trimmed(ReadTextAt(162 * (bank - 1) + 27, 37, 12));
}

std::vector<std::string> RowsShown(int bank) {
  std::vector<std::string> rows;
  // Blank rows between voices are kept so that indexes match slots, while those at the end are
  // dropped. An unnamed last voice therefore does not show in the result.
  for (int slot = 1; slot <= kSlotCount; ++slot)
    rows.push_back(Trimmed(ReadTextAt(162 * (bank - 1) + 12, 16 * slot + 41, 16)));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

bool ShowsText(int x, int y, const std::string& text) {
  return ReadTextAt(x, y, static_cast<int>(text.size())) == text;
}
