#include "state/session.h"

#include <string>

#include "core/bank_history.h"
#include "core/session_text.h"
#include "core/voice_bank.h"
#include "platform/console.h"
#include "platform/file_services.h"
#include "platform/state_files.h"
#include "ui/dialogs.h"
#include "ui/zones.h"

namespace {

constexpr char kRestoreQuestion[] = "Restore last session ?";
// One session file per running program: the first takes "session", one
// started beside it "session-2", and so on; each holds the lock file of its
// own ("session.lock", ...) until it ends, however it ends.
constexpr char kSessionName[] = "session";
constexpr char kLockEnd[] = ".lock";
constexpr int kSessionSlots = 16;
// A session holds about 9 KB at most; anything much larger is not one.
constexpr size_t kSessionSizeMax = 64 * 1024;
constexpr char kSessionLost[] = "; unsaved work will not be offered back after a crash";
constexpr char kNoSlotLeft[] =
    "No session file: 16 programs are running; changes are not kept after a crash";
constexpr char kNoSessionPlace[] =
    "tavrel: no place for the session file (neither XDG_STATE_HOME nor HOME is an absolute "
    "path); unsaved work will not be offered back after a crash";

// What was last written, so that a pass that changed nothing writes nothing;
// set back at each start by OfferSessionRestore.
struct SessionState {
  SessionRecord written;
  bool writtenKnown;
  bool writeFailureTold;  // once a run
  int slot;               // this program's session file; 0 until one is taken
  FileLock locks[kSessionSlots];
};
SessionState gSession;

std::string SlotName(int slot) {
  return slot == 1 ? kSessionName : kSessionName + ("-" + std::to_string(slot));
}

std::string SlotPath(const std::string& directory, int slot) {
  return directory + "/" + SlotName(slot);
}

void ReleaseLocks(int except) {
  for (int i = 1; i <= kSessionSlots; ++i)
    if (i != except) ReleaseFileLock(gSession.locks[i - 1]);
}

void TakeCurrentRecord(SessionRecord& record) {
  record = SessionRecord{};
  TakeSessionRecord(record);
  for (int b = 1; b <= kBankCount; ++b) record.changed[b - 1] = BankChanged(b);
}

bool WriteSession(const SessionRecord& record) {
  return WriteStateFile(StateDirectory(XdgBase::State), SlotName(gSession.slot),
                        FormatSessionText(record));
}

bool AnyChanged(const SessionRecord& record) {
  for (bool changed : record.changed)
    if (changed) return true;
  return false;
}

// The orphaned sessions (those of programs that are not running), one after
// the other in slot order, until one is restored. Cancel throws that one
// away; a close of the window quits at the question and keeps them all for
// the next start (no slot is this program's yet, so the quit deletes none).
// Only the files asked about are locked while the question waits. The
// program's own slot: the one restored, else the first that holds no file
// to keep and no other program holds.
bool OfferOrphans(const std::string& directory, SessionRecord& record) {
  MakeDirectories(DiskPath{directory});  // the lock files live there
  bool keep[kSessionSlots] = {};         // a file this program must not overwrite
  int restored = 0;
  std::string text;
  for (int i = 1; i <= kSessionSlots; ++i) {
    const std::string path = SlotPath(directory, i);
    const StateRead read = ReadStateFile(path, kSessionSizeMax, text);
    if (read == StateRead::Missing) continue;
    if (TakeFileLock(DiskPath{path + kLockEnd}, gSession.locks[i - 1]) ==
        LockResult::HeldElsewhere) {
      keep[i - 1] = true;  // a running program's
      continue;
    }
    static SessionRecord found;  // kept off the stack: a record is about 20 KB
    found = SessionRecord{};
    if (read == StateRead::TooLong || !ParseSessionText(text, found)) {
      ConsoleWarn("tavrel: the session file " + path + " is damaged; it is ignored");
      continue;
    }
    if (!AnyChanged(found)) continue;
    if (restored) {
      keep[i - 1] = true;  // offered at the next start
      continue;
    }
    if (ConfirmBox(kRestoreQuestion)) {
      record = found;
      restored = i;
      PutBackSessionRecord(record);
    } else {
      DeleteFile(DiskPath{path});
    }
    WaitRelease();  // the press that answered must not answer the next question too
  }
  gSession.slot = restored;
  for (int i = 1; i <= kSessionSlots && !gSession.slot; ++i) {
    if (keep[i - 1]) continue;
    FileLock& lock = gSession.locks[i - 1];
    if (lock.handle >= 0 || TakeFileLock(DiskPath{SlotPath(directory, i) + kLockEnd}, lock) !=
                                LockResult::HeldElsewhere)
      gSession.slot = i;
  }
  ReleaseLocks(gSession.slot);
  if (!gSession.slot) {
    ConsoleWarn(std::string("tavrel: ") + kNoSlotLeft);
    MessageBox(kNoSlotLeft);
  }
  return restored != 0;
}

}  // namespace

std::string SessionFilePath() {
  const std::string directory = StateDirectory(XdgBase::State);
  return directory.empty() ? "" : SlotPath(directory, gSession.slot ? gSession.slot : 1);
}

void SaveSessionIfChanged() {
  if (!gSession.slot) return;  // none taken: no start offered one yet
  static SessionRecord now;    // kept off the stack: a record is about 20 KB
  TakeCurrentRecord(now);
  if (gSession.writtenKnown && SameSessionRecord(now, gSession.written)) return;
  // Nothing unsaved then and now: the file offers nothing either way, so a
  // click that only selects costs no write.
  if (gSession.writtenKnown && !AnyChanged(now) && !AnyChanged(gSession.written)) return;
  // A session that cannot be written is tried again after the next change.
  if (!WriteSession(now)) {
    if (!gSession.writeFailureTold) {
      const std::string path = SessionFilePath();
      ConsoleWarn(path.empty() ? kNoSessionPlace
                               : "tavrel: cannot write the session file " + path + kSessionLost);
    }
    gSession.writeFailureTold = true;
    return;
  }
  gSession.written = now;
  gSession.writtenKnown = true;
}

bool OfferSessionRestore() {
  ResetSession();
  const std::string directory = StateDirectory(XdgBase::State);
  static SessionRecord record;  // kept off the stack: a record is about 20 KB
  record = SessionRecord{};
  const bool restored = directory.empty() ? false : OfferOrphans(directory, record);
  if (directory.empty()) gSession.slot = 1;  // to say, once, that it cannot be written
  ResetBankHistory();
  if (!restored) return false;
  // The banks that were unsaved stay so until they are saved.
  for (int b = 1; b <= kBankCount; ++b)
    if (record.changed[b - 1]) MarkBankUnsaved(b);
  return true;
}

void DiscardSession() {
  const std::string path = SessionFilePath();
  if (gSession.slot && !path.empty()) DeleteFile(DiskPath{path});
  gSession.writtenKnown = false;
}

void ResetSession() {
  ReleaseLocks(0);
  gSession = SessionState{};
}
