#include "files/voice_file.h"

#include <memory>
#include <string>

#include "core/voice_bank.h"
#include "files/file_commands.h"
#include "files/file_selector.h"
#include "midi/mpu.h"
#include "midi/voice_dump.h"
#include "platform/file_services.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"

namespace {

constexpr char kReceivedName[] = "Recieved Sound !";
constexpr char kImportedName[] = "Inported Sound !";
constexpr uint8_t kExportVoiceNumber = 1;
constexpr uint8_t kBulkDumpVoices = 5;

struct WaitBoxText {
  int16_t x, y;
  const char* text;
};
constexpr WaitBoxText kWaitBoxTexts[] = {
    {205, 230, "Ready for Memory Bulk Dump !"},
    {225, 260, "Press any key to cancel"},
};

struct TextFileCloser {
  void operator()(TextFile* file) const { CloseTextFile(file); }
};

void ReceiveBulkDump() {
  MpuFlushInput();
  MouseHide();
  OpenPopup(kDialogBox);
  for (const WaitBoxText& t : kWaitBoxTexts) OutTextXY(t.x, t.y, t.text);
  MouseShow();
  for (uint8_t v = 0; v < kBulkDumpVoices; ++v) {
    ReceiveVoiceDump(v, EditBuffer());
    if (!KeyWaiting()) AppendVoice(CurrentBank(), kReceivedName);
  }
  ClosePopup();
  while (KeyWaiting()) ReadKey();
}

void ImportFromFile() {
  std::string name = "*.*";
  SelectFile("Import", name);
  if (name.empty()) return;
  if (!FileExists(name) || ImportVoicesFromFile(name) < 0) MessageBox("Cannot open " + name + " !");
}

}  // namespace

int ImportVoicesFromFile(std::string_view name) {
  std::unique_ptr<TextFile, TextFileCloser> file(OpenTextFile(name));
  if (!file) return -1;
  int found = 0;
  do {
    if (ParseVoiceDump(file.get(), EditBuffer())) {
      ++found;
      AppendVoice(CurrentBank(), kImportedName);  // a full bank takes nothing
    }
  } while (!TextFileAtEnd(file.get()));
  return found;
}

void ExportVoice() {
  std::string name = "*.SYX";
  SelectFile("Export", name);
  if (name.empty()) return;
  if (FileExists(name) && !ConfirmBox("Overwrite old " + name + " ?")) return;
  ByteFileHandle file = CreateByteFile(name);
  if (!file) {
    MessageBox("Error creating " + name + " !");
    return;
  }
  uint8_t message[kVoiceDumpBytes];
  BuildVoiceDump(EditBuffer(), kExportVoiceNumber, message);
  for (uint8_t byte : message) WriteByteToFile(file.get(), byte);
  if (!FinishByteFile(std::move(file), KeepBackupOn())) MessageBox("Error writing " + name + " !");
}

FileOutcome ImportVoices() {
  switch (FileSynthBox("Import from ?")) {
    case 1:
      ImportFromFile();
      break;
    case 2:
      ReceiveBulkDump();
      break;
    default:
      break;
  }
  return {Redraw::Banks, ""};
}
