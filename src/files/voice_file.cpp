/*
 * Appends voices to the current bank from a file or a synth dump, and writes the edit buffer out
 * as one message. Imports hand their report back as text in the FileOutcome, along with a request
 * to redraw the banks, while export shows its own boxes.
 */
#include "files/voice_file.h"

#include <memory>
#include <string>

#include "core/voice_bank.h"
#include "files/bulk_dump.h"
#include "files/file_commands.h"
#include "files/file_selector.h"
#include "midi/voice_dump.h"
#include "platform/file_services.h"
#include "ui/dialogs.h"
#include "ui/rect.h"

namespace {

constexpr char kImportedName[] = "Inported Sound !";
constexpr uint8_t kExportVoiceNumber = 1;

// What an import that found more voices than the bank took tells.
std::string OnlyImported(int added) {
  return "Only " + std::to_string(added) + " voices were imported !";
}

// What the dump has to tell, once the bank shows what it took.
std::string ReceiveFromSynth() {
  const BulkDumpCount count = ReceiveBulkDump();
  return count.added < count.received ? OnlyImported(count.added) : "";
}

// What an import has to tell, once the bank shows what it took.
std::string ImportFromFile() {
  const ChosenName chosen = SelectFile("Import", "*.*");
  const std::string& name = chosen.text;
  if (name.empty()) return {};
  // The bank's count before and after tells how many voices fitted: 10 found with room for 4 makes
  // added 4, which is reported as a partial import.
  const int before = BankAt(CurrentBank()).count;
  const int found = FileExists(chosen.path) ? ImportVoicesFromFile(chosen.path) : -1;
  const int added = BankAt(CurrentBank()).count - before;
  // This test is needed besides the last one: with found at -1 and added at 0, added < found is
  // false and the failure would go unreported.
  if (found < 0) return "Cannot open " + name + " !";
  if (found == 0) return "No voice found in " + name + " !";
  if (added < found) return OnlyImported(added);
  return {};
}

struct TextFileCloser {
  void operator()(TextFile* file) const { CloseTextFile(file); }
};
using TextFileHandle = std::unique_ptr<TextFile, TextFileCloser>;

// Owns the handle, so the file is closed on every return.
int ImportVoicesFrom(TextFileHandle file) {
  if (!file) return -1;
  int found = 0;
  // A failed parse does not end the loop, only the end of the file does.
  do {
    VoiceData voice;
    if (ParseVoiceDump(file.get(), voice)) {
      // Counted before the append, so voices a full bank turns away still show in the result.
      ++found;
      AppendVoice(CurrentBank(), voice, kImportedName);  // a full bank takes nothing
    }
  } while (!TextFileAtEnd(file.get()));
  return found;
}

}  // namespace

int ImportVoicesFromFile(std::string_view name) {
  return ImportVoicesFrom(TextFileHandle(OpenTextFile(name)));
}

int ImportVoicesFromFile(const DiskPath& path) {
  return ImportVoicesFrom(TextFileHandle(OpenTextFile(path)));
}

void ExportVoice() {
  const ChosenName chosen = SelectFile("Export", "*.SYX");
  const std::string& name = chosen.text;
  if (name.empty()) return;
  if (FileExists(chosen.path) && !ConfirmBox("Overwrite old " + name + " ?")) return;
  std::string reason;
  ByteFileHandle file = CreateByteFile(chosen.path, &reason);
  if (!file) {
    MessageBox(FileErrorText("Error creating", name, reason));
    return;
  }
  uint8_t message[kVoiceDumpBytes];
  BuildVoiceDump(EditBuffer(), kExportVoiceNumber, message);
  for (uint8_t byte : message) WriteByteToFile(file.get(), byte);
  // The handle is given up here, so file must not be used after this call.
  if (!FinishByteFile(std::move(file), KeepBackupOn(), &reason))
    MessageBox(FileErrorText("Error writing", name, reason));
}

FileOutcome ImportVoices() {
  switch (FileSynthBox("Import from ?")) {
    case 1:
      return {Redraw::Banks, ImportFromFile()};
    case 2:
      return {Redraw::Banks, ReceiveFromSynth()};
    // Any other answer imports nothing but still asks for the redraw, with no message.
    default:
      break;
  }
  return {Redraw::Banks, ""};
}
