#include "files/bank_file.h"

#include <string>
#include <vector>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "files/bank_records.h"
#include "files/file_commands.h"
#include "files/file_selector.h"
#include "platform/file_services.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"

namespace {

constexpr char kBankMask[] = "*.480";
constexpr char kOnlySixteenLoaded[] = "Only 16 voices were loaded !";

void WriteRecords(ByteFile* file, const Bank& bank) {
  for (int s = 1; s <= bank.count; ++s) {
    uint8_t record[kBankRecordBytes];
    BuildBankRecord(bank.slots[s - 1], record);
    for (const uint8_t byte : record) WriteByteToFile(file, byte);
  }
}

// The bank's file from now on: the header keeps the first 12 characters of
// its name, and Save proposes that very file.
void NameBankFile(int b, const DiskPath& path) {
  SetBankFileName(b, ConvertNameToText(BaseOfDiskPath(path)));
  BankAt(b).filePath.Assign(path.bytes);
}

void NameCurrentBankFile(const DiskPath& path) {
  NameBankFile(CurrentBank(), path);
}

enum class BankRead : uint8_t { Done, CannotOpen, ReadFailed };

// The records are parsed from the first kBankBytesRead bytes; the rest of a
// longer file is not read.
BankRead ReadBankFile(const DiskPath& path, BankRecords& records) {
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(path, kBankBytesRead, bytes)) {
    case WholeRead::Missing:
      return BankRead::CannotOpen;
    case WholeRead::Failed:
      return BankRead::ReadFailed;
    case WholeRead::Read:
    case WholeRead::TooLong:
      break;
  }
  ParseBankRecords(bytes.data(), bytes.size(), records);
  return BankRead::Done;
}

// The bank holds the first 16 records and belongs to the file.
void PutRecordsInBank(int b, const BankRecords& records, const DiskPath& path) {
  EmptyBank(b);
  Bank& bank = BankAt(b);
  const int loaded = records.count < kSlotCount ? records.count : kSlotCount;
  for (int s = 1; s <= loaded; ++s) bank.slots[s - 1] = records.slots[s - 1];
  bank.count = static_cast<uint8_t>(loaded);
  NameBankFile(b, path);
}

DiskPath BankFilePath(const Bank& bank) {
  return {std::string(bank.filePath.View())};
}

}  // namespace

FileOutcome OpenBankFile() {
  const ChosenName chosen = SelectFile("Open", kBankMask);
  const std::string& name = chosen.text;
  if (name.empty()) return {};
  if (!FileExists(chosen.path)) {
    MessageBox("Cannot open " + name + " !");
    return {};
  }
  BankRecords records;
  switch (ReadBankFile(chosen.path, records)) {
    case BankRead::CannotOpen:  // gone since it was tested
      MessageBox("Cannot open " + name + " !");
      return {};
    case BankRead::ReadFailed:
      // The bank keeps what it held rather than a part of the file.
      MessageBox("Error reading " + name + " !");
      return {};
    case BankRead::Done:
      break;
  }
  // Changes not saved are not lost without a word.
  if (BankChanged(CurrentBank()) &&
      !ConfirmBox("Replace changed bank " + std::to_string(CurrentBank()) + " ?"))
    return {};
  PutRecordsInBank(CurrentBank(), records, chosen.path);
  return {Redraw::Banks, records.count > kSlotCount ? kOnlySixteenLoaded : "", true};
}

bool LoadBankFile(int bank, const DiskPath& path) {
  BankRecords records;
  if (ReadBankFile(path, records) != BankRead::Done) return false;
  PutRecordsInBank(bank, records, path);
  return true;
}

FileOutcome SaveBankFile() {
  const FileOutcome done = {Redraw::Banks, ""};
  const Bank& bank = BankAt(CurrentBank());
  // In the directory of the bank's file, so that the name proposed means it.
  const ChosenName chosen = bank.filePath.length > 0   ? SelectFileAt("Save", BankFilePath(bank))
                            : bank.fileName.length > 0 ? SelectFile("Save", bank.fileName.View())
                                                       : SelectFile("Save", kBankMask);
  const std::string& name = chosen.text;
  if (name.empty()) return {};
  if (FileExists(chosen.path) && !ConfirmBox("Overwrite old " + name + " ?")) return done;
  std::string reason;
  ByteFileHandle file = CreateByteFile(chosen.path, &reason);
  if (!file) {
    MessageBox(FileErrorText("Error creating", name, reason));
    return done;
  }
  WriteRecords(file.get(), bank);
  if (!FinishByteFile(std::move(file), KeepBackupOn(), &reason)) {
    MessageBox(FileErrorText("Error writing", name, reason));
    return done;
  }
  NameCurrentBankFile(chosen.path);
  return {Redraw::Banks, "", true};
}

void NameBank(const Rect& nameBox) {
  MouseHide();
  Bank& bank = BankAt(CurrentBank());
  std::string text(bank.fileName.View());
  EditLine(nameBox.x1, nameBox.y1, nameBox.x2, nameBox.y2, text);
  // Enter on the name as it stands keeps the file that Save proposes; a new
  // name is taken in the directory of that file.
  if (text != bank.fileName.View()) {
    const DiskPath directory =
        bank.filePath.length > 0 ? ParentOfDiskPath(BankFilePath(bank)) : SelectorDirectory();
    const DiskPath path = text.empty() ? DiskPath{} : ResolveNameIn(directory, text);
    SetBankFileName(CurrentBank(), text);
    bank.filePath.Assign(path.bytes);
  }
  MouseShow();
}
