/*
 * Sends a path dropped at a point on the main screen one of three ways: a folder joins the voice
 * library, a .480 file replaces a whole bank, and other files are searched for voices to import.
 * The folder test comes first, so a folder leaves the bank selection alone. For files the bank is
 * selected before the type is looked at, because the import is passed no bank.
 */
#include "window/drops.h"

#include <string>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "files/bank_file.h"
#include "files/voice_file.h"
#include "platform/directories.h"
#include "platform/file_services.h"
#include "ui/dialogs.h"
#include "window/library_screen.h"
#include "window/main_screen.h"

namespace {

constexpr char kNoVoices[] = "No voices in ";

// The bank under the point: its column, rows or header; else the current.
int BankAtPoint(int16_t x, int16_t y) {
  int bank, slot;
  if (RowAtPoint(x, y, bank, slot)) return bank;
  for (int b = 1; b <= kBankCount; ++b) {
    const Rect header = HeaderNameBox(b);
    if (x >= header.x1 - 12 && x <= header.x2 && y >= header.y1 - 6 && y <= header.y2 + 6) return b;
  }
  return CurrentBank();
}

bool IsBankFileName(const std::string& name) {
  // With fewer than four characters size() - 4 would wrap round and substr would throw.
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".480";
}

}  // namespace

void OpenDroppedFile(const std::string& path, int16_t x, int16_t y) {
  const DiskPath disk = {path};
  const std::string name = ConvertNameToText(BaseOfDiskPath(disk));
  if (CanEnterDirectory(disk)) return AddLibraryFolder(disk);
  const int bank = BankAtPoint(x, y);
  SelectBankHeader(bank);
  if (IsBankFileName(name)) {
    if (BankChanged(bank) && !ConfirmBox("Replace changed bank " + std::to_string(bank) + " ?"))
      return;
    // A failed load returns before MarkBankClean, so unsaved changes stay marked.
    if (!LoadBankFile(bank, disk)) {
      MessageBox("Cannot open " + name + " !");
      return;
    }
    MarkBankClean(bank);
    DrawBanks();
    return;
  }
  const int found = ImportVoicesFromFile(disk);
  DrawBanks();
  if (found < 0)
    MessageBox("Cannot open " + name + " !");
  else if (found == 0)
    MessageBox(kNoVoices + name + " !");
}
