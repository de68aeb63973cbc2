#include "app/session.h"

#include <string_view>

#include "app/main_screen.h"
#include "core/library_history.h"
#include "core/session_text.h"
#include "core/voice_bank.h"
#include "platform/console.h"
#include "platform/file_services.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"

namespace {

constexpr char kRestoreQuestion[] = "Restore last session ?";
constexpr char kStateHomeVariable[] = "XDG_STATE_HOME=";
constexpr char kHomeVariable[] = "HOME=";
constexpr char kDefaultStateHome[] = "/.local/state";
constexpr char kSessionDirectory[] = "/tavrel";
constexpr char kSessionName[] = "/session";
// A session holds about 9 KB at most; anything much larger is not one.
constexpr size_t kSessionSizeMax = 64 * 1024;

// What was last written, so that a pass that changed nothing writes nothing;
// set back at each start by OfferSessionRestore.
struct SessionState {
  SessionRecord written;
  bool writtenKnown;
  bool writeFailureTold;  // once a run
};
SessionState gSession;

std::string EnvironmentValue(std::string_view prefix) {
  const int count = EnvironmentCount();
  for (int i = 1; i <= count; ++i) {
    const std::string entry = EnvironmentString(i);
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return "";
}

std::string SessionDirectory() {
  std::string home = EnvironmentValue(kStateHomeVariable);
  if (home.empty() || home[0] != '/') {
    const std::string user = EnvironmentValue(kHomeVariable);
    if (user.empty()) return "";
    home = user + kDefaultStateHome;
  }
  return home + kSessionDirectory;
}

void TakeCurrentRecord(SessionRecord& record) {
  record = SessionRecord{};
  TakeSessionRecord(record);
  for (int b = 1; b <= kBankCount; ++b) record.changed[b - 1] = BankChanged(b);
}

bool WriteSession(const SessionRecord& record) {
  const std::string directory = SessionDirectory();
  if (directory.empty() || !MakeDirectories(DiskPath{directory})) return false;
  ByteFileHandle file = CreateByteFile(DiskPath{directory + kSessionName});
  if (!file) return false;
  for (const char c : FormatSessionText(record))
    WriteByteToFile(file.get(), static_cast<uint8_t>(c));
  return FinishByteFile(std::move(file));
}

// The file's text; false when there is none (or it cannot be read).
bool ReadSessionFile(const std::string& path, std::string& text, bool& tooLong) {
  tooLong = false;
  ByteFileHandle file = OpenByteFile(DiskPath{path});
  if (!file) return false;
  while (!ByteFileAtEnd(file.get())) {
    if (text.size() == kSessionSizeMax) {
      tooLong = true;
      return true;
    }
    text += static_cast<char>(ReadByteFromFile(file.get()));
  }
  return !ByteFileReadFailed(file.get());
}

void PutBackRecord(const SessionRecord& record) {
  PutBackSessionRecord(record);
  MouseHide();
  for (int k = 1; k <= kKeepSlots; ++k) DrawKeptName(k);
  MouseShow();
}

bool AnyChanged(const SessionRecord& record) {
  for (bool changed : record.changed)
    if (changed) return true;
  return false;
}

}  // namespace

std::string SessionFilePath() {
  const std::string directory = SessionDirectory();
  return directory.empty() ? "" : directory + kSessionName;
}

void SaveSessionIfChanged() {
  static SessionRecord now;  // 4 KB: kept off the stack
  TakeCurrentRecord(now);
  if (gSession.writtenKnown && SameSessionRecord(now, gSession.written)) return;
  // Nothing unsaved then and now: the file offers nothing either way, so a
  // click that only selects costs no write.
  if (gSession.writtenKnown && !AnyChanged(now) && !AnyChanged(gSession.written)) return;
  // A session that cannot be written is tried again after the next change.
  if (!WriteSession(now)) {
    if (!gSession.writeFailureTold)
      ConsoleWarn("tavrel: cannot write the session file " + SessionFilePath() +
                  "; unsaved work will not be offered back after a crash");
    gSession.writeFailureTold = true;
    return;
  }
  gSession.written = now;
  gSession.writtenKnown = true;
}

void OfferSessionRestore() {
  gSession = SessionState{};
  const std::string path = SessionFilePath();
  std::string text;
  bool tooLong;
  static SessionRecord record;  // 4 KB: kept off the stack
  record = SessionRecord{};
  bool restored = false;
  if (!path.empty() && ReadSessionFile(path, text, tooLong)) {
    if (tooLong || !ParseSessionText(text, record)) {
      ConsoleWarn("tavrel: the session file " + path + " is damaged; it is ignored");
    } else if (AnyChanged(record)) {
      restored = ConfirmBox(kRestoreQuestion);
      if (restored)
        PutBackRecord(record);
      else
        DeleteFile(DiskPath{path});
    }
  }
  ResetLibraryHistory();
  if (!restored) return;
  // The banks that were unsaved stay so until they are saved.
  for (int b = 1; b <= kBankCount; ++b)
    if (record.changed[b - 1]) MarkBankUnsaved(b);
  DrawBanks();
}

void DiscardSession() {
  const std::string path = SessionFilePath();
  if (!path.empty()) DeleteFile(DiskPath{path});
  gSession.writtenKnown = false;
}
