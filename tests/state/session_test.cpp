// The session file through the whole program: written after every change,
// offered back after a kill, gone after a quit on purpose.
#include "state/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "core/session_text.h"
#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/child_process.h"
#include "driver/midi_bytes.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/state_home.h"
#include "driver/temp_dir.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "platform/file_services.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "window/menu_driver.h"

// Each test runs the program headless in a Session object, drives it by clicks, menus and keys,
// and checks the screen, the session file on disk and standard error. Ending a Session's scope
// without Quit stands for a kill, so the inner blocks matter: the first run must be over before
// the next one starts. SharedStateHome keeps one state directory across such runs, which is how
// the second start finds what the first left. Later tests add numbered session files with lock
// files beside them, which decide whose session a start may offer, and check when and where the
// file is written.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kCopyX = 58, kUndoX = 478, kButtonY = 336;
// 317 lies in the hot zone of a message's single OK (x 283 to 351), 243 in that of a two-button
// question's OK (x 209 to 277); 268 is inside both, which run from y 260 to 276.
constexpr int kDialogOkX = 317, kConfirmOkX = 243, kDialogButtonY = 268;
constexpr char kRestoreQuestion[] = "Restore last session ?";

// Works only with unsaved changes, since otherwise the question does not come up. A failed ASSERT
// returns from this helper alone; the calling test goes on unless it wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void QuitWithOk(Session& s) {
  ChooseFileItem(s, FileItem::Quit);
  ASSERT_TRUE(ShowsMessage("Quit and lose changes ?"));
  s.Click(kConfirmOkX, kDialogButtonY);
  // The exit is waited for, so a caller can look at the session files right afterwards.
  EXPECT_EQ(s.WaitExit(), 0);
}

// Compares the content of every bank and stops at the first difference. Selection and current bank
// are not part of it, so tests compare those separately.
bool SameBanks(const BankSet& a, const BankSet& b) {
  for (int i = 0; i < kBankCount; ++i)
    if (!SameBankContent(a.banks[i], b.banks[i])) return false;
  return true;
}

// Held by value, because the program these were read from has ended by the time a test compares
// them.
struct Left {
  BankSet banks;
  Selection selection;
  int current;
};

// A first run that changes banks 2 and 3 (COPY, Name), keeps a voice, selects
// and moves the header frame, then is killed. What it left.
Left RunAndKill() {
  Session s;
  ShowBanks(s, {{"Piano", "Organ"}, {"Bass"}});
  Select(s, 1, 2);
  s.Click(208, 464);  // KEEP 1: "Organ"
  // Only the current bank moves to 2; "Organ" in bank 1 stays selected, so COPY appends it to bank
  // 2, which then holds "Bass" and "Organ".
  ClickHeader(s, 2);
  s.Click(kCopyX, kButtonY);
  ClickHeader(s, 3);
  ChooseFileItem(s, FileItem::Name);
  s.Type("NEW.480");
  s.Enter();
  // Selects "Bass" while bank 3 stays current from the last header click, so the selection and the
  // current bank differ and a restore has to bring back both.
  Select(s, 2, 1);
  s.Park();
  // The returned value is built before s is destroyed, so all three are read while the program is
  // still there.
  return {AllBanks(), CurrentSelection(), CurrentBank()};
  // The session ends here without Quit: as if killed.
}

TEST(SessionFile, AfterAKillTheNextStartOffersEverythingBack) {
  SharedStateHome home;
  const Left left = RunAndKill();
  // The file is parsed before the second start, so this checks what the killed run wrote by
  // itself.
  SessionRecord written{};
  ASSERT_TRUE(ParseSessionText(ReadFileText(home.SessionFile()), written));
  EXPECT_TRUE(SameBanks(written.banks, left.banks)) << "written after the last change";

  Session s;
  s.WaitIdle();
  ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
  EXPECT_EQ(ReadTextAt(1 + 9, 8, 4), "File") << "over the main screen";
  ConfirmOk(s);
  s.Park();
  EXPECT_TRUE(SameBanks(AllBanks(), left.banks));
  EXPECT_EQ(SlotAt(2, 2).name.View(), "Organ");
  EXPECT_TRUE(BankAt(3).filePath.View().ends_with("/NEW.480")) << "the whole name, as Name gave it";
  EXPECT_EQ(CurrentSelection().bank, left.selection.bank);
  EXPECT_EQ(CurrentSelection().slot, left.selection.slot);
  EXPECT_EQ(CurrentBank(), left.current);
  EXPECT_EQ(RowsShown(2), (std::vector<std::string>{"Bass", "Organ"}));
  EXPECT_EQ(HeaderText(1), "") << "bank 1 was as it started";
  // The star marks a changed bank: bank 2 has no file name and shows the star alone, while bank 3
  // shows its name without the directory, then the star.
  EXPECT_EQ(HeaderText(2), "*");
  EXPECT_EQ(HeaderText(3), "NEW.480*");
  // Text is centred on x = 88 with 8 pixels a character, so five letters start 4 * 5 = 20 pixels
  // to the left, at 68.
  EXPECT_TRUE(ShowsText(88 - 4 * 5, 461, "Organ")) << "the KEEP box";
  // 162 * 2 + 2 = 326 falls in the third bank's column: bank 3 was the last header clicked before
  // the kill.
  EXPECT_EQ(s.Pixel(162 * 2 + 2, 40), 15) << "the current bank's frame";
  s.Click(kUndoX, kButtonY);
  EXPECT_TRUE(ShowsMessage("Nothing to undo !")) << "the restored session is the start";
  s.Click(kDialogOkX, kDialogButtonY);
}

// The first run played "Bass" last and kept "Organ" in memory 1: after the
// restore, Export writes "Bass", Resend keeps sends "Organ" and KEEP the
// selected voice.
TEST(SessionFile, ARestoreBringsBackTheWorkingVoiceAndTheKeptVoices) {
  SharedStateHome home;
  TempDir dir;
  RunAndKill();
  // Test voices are numbered through all banks in the order ShowBanks got them: Piano 1, Organ 2,
  // Bass 3.
  const VoiceData organ = TestVoice(2), bass = TestVoice(3);
  Session s;
  s.WaitIdle();
  ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
  ConfirmOk(s);
  s.Park();
  RunWithName(s, FileItem::Export, "working.syx");
  EXPECT_EQ(ReadFileBytes("working.syx"), Message(bass, 1));
  // Emptied before each step, so that the comparison sees only the bytes which that one command
  // sends.
  s.ClearMidiOut();
  ChooseMenuRow(s, MenuTitle::Midi, 2);  // Resend keeps
  // The kept voice goes out first, then 0xC1 0x65, a MIDI program change on the second channel.
  EXPECT_EQ(Hex(s.MidiOut()), Hex(Message(organ, 1) + Bytes{0xC1, 0x65}));
  s.ClearMidiOut();
  s.Click(464, 464);  // KEEP 2, with "Bass" selected
  // KEEP sends program changes on the first three channels and then the voice for memory 2, which
  // shows that the restored selection is "Bass".
  EXPECT_EQ(Hex(s.MidiOut()), Hex(Bytes{0xC0, 0x64, 0xC1, 0x65, 0xC2, 0x66} + Message(bass, 2)));
  s.Park();
  EXPECT_TRUE(ShowsText(88 - 4 * 5, 461, "Organ"));
  EXPECT_TRUE(ShowsText(344 - 4 * 4, 461, "Bass"));
}

TEST(SessionFile, CancelStartsEmptyAndThrowsTheSessionAway) {
  SharedStateHome home;
  RunAndKill();
  {
    Session s;
    s.WaitIdle();
    ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
    ConfirmCancel(s);
    for (int b = 1; b <= kBankCount; ++b) EXPECT_EQ(BankAt(b).count, 0);
    // Checked while the program still runs: Cancel itself deletes the file, not the end of the
    // run.
    EXPECT_FALSE(PathExists(home.SessionFile()));
  }
  Session again;
  again.WaitIdle();
  EXPECT_FALSE(ShowsMessage(kRestoreQuestion));
}

TEST(SessionFile, AQuitOnPurposeLeavesNothingToOffer) {
  SharedStateHome home;
  {
    Session s;
    ShowBanks(s, {{"Piano"}});
    Select(s, 1, 1);
    s.Click(kCopyX, kButtonY);
    // Without this the check after the quit would also pass if no file had ever been written.
    ASSERT_TRUE(PathExists(home.SessionFile()));
    ASSERT_NO_FATAL_FAILURE(QuitWithOk(s));
  }
  EXPECT_FALSE(PathExists(home.SessionFile()));
  Session again;
  again.WaitIdle();
  EXPECT_FALSE(ShowsMessage(kRestoreQuestion));
}

TEST(SessionFile, WithNothingUnsavedASelectionWritesNothingAChangeDoes) {
  Session s;
  ShowBanks(s, {{"Piano", "Organ"}});
  Select(s, 1, 1);
  ASSERT_TRUE(PathExists(s.SessionFile())) << "written once at the start";
  // With the first file deleted, any later write shows simply by the file being there again.
  ASSERT_EQ(std::remove(s.SessionFile().c_str()), 0);
  Select(s, 1, 2);
  ClickHeader(s, 2);
  EXPECT_FALSE(PathExists(s.SessionFile()));
  s.Click(kCopyX, kButtonY);
  ASSERT_TRUE(PathExists(s.SessionFile()));
  SessionRecord record{};
  ASSERT_TRUE(ParseSessionText(ReadFileText(s.SessionFile()), record));
  // changed counts banks from 0, so index 1 is bank 2, where COPY put the voice after the header
  // click; the selection stayed on slot 2 of bank 1.
  EXPECT_TRUE(record.changed[1]);
  EXPECT_EQ(record.selection.slot, 2);
  Select(s, 1, 1);  // now a selection is worth writing: it is restored
  ASSERT_TRUE(ParseSessionText(ReadFileText(s.SessionFile()), record));
  EXPECT_EQ(record.selection.slot, 1);
}

TEST(SessionFile, AKillWithNothingUnsavedOffersNothing) {
  SharedStateHome home;
  {
    Session s;
    ShowBanks(s, {{"Piano"}});
    Select(s, 1, 1);
    s.Click(kCopyX, kButtonY);
    // Undo brings the banks back to their starting content, so the kill that follows loses nothing
    // and the next start has no reason to ask.
    s.Key(26);  // Ctrl+Z: back to how it started
    s.WaitIdle();
  }
  Session again;
  again.WaitIdle();
  EXPECT_FALSE(ShowsMessage(kRestoreQuestion));
}

TEST(SessionFile, ADamagedFileIsIgnoredWithOneLineOnStandardError) {
  SharedStateHome home;
  RunAndKill();
  Bytes text = ReadFileBytes(home.SessionFile());
  // Guards the erase below, which needs at least five bytes to cut from.
  ASSERT_GT(text.size(), 5u);
  text.erase(text.end() - 5, text.end());  // "end" cut off
  WriteFileBytes(home.SessionFile(), text);
  testing::internal::CaptureStderr();
  {
    Session s;
    s.WaitIdle();
    EXPECT_FALSE(ShowsMessage(kRestoreQuestion));
    EXPECT_EQ(BankAt(1).count, 0);
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(home.SessionFile()), std::string::npos) << errors;
  EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;
  // One line break means one message: the damaged file is reported once, not again for each
  // attempt to read it.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(SessionFile, AStateHomeThatCannotBeWrittenIsToldOnceAndTheWorkGoesOn) {
  SharedStateHome home;
  // Clears the name for the plain file written next. This remove takes only a file or an empty
  // directory and throws on a full one.
  std::filesystem::remove(home.path() + "/tavrel");
  WriteFileBytes(home.path() + "/tavrel", Bytes{'x'});  // a file where the directory goes
  testing::internal::CaptureStderr();
  {
    Session s;
    ShowBanks(s, {{"Piano"}});
    Select(s, 1, 1);
    s.Click(kCopyX, kButtonY);
    // A second change gives a second reason to write, yet the count below still allows only one
    // line of warning.
    s.Click(kCopyX, kButtonY);
    s.Park();
    EXPECT_EQ(BankAt(1).count, 3);
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("cannot write the session file " + home.SessionFile()), std::string::npos)
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// An absolute XDG_STATE_HOME wins. Unset, empty or relative, it gives way to .local/state below
// HOME; if HOME is not absolute either, the path is empty, which means there is no place for a
// session file.
TEST(SessionFile, LivesInTheStateHomeOrBelowHome) {
  const struct {
    const char* stateHome;  // nullptr: unset
    const char* home;
    const char* path;
  } cases[] = {
      {"/s/state", "/h", "/s/state/tavrel/session"},
      {nullptr, "/h", "/h/.local/state/tavrel/session"},
      {"", "/h", "/h/.local/state/tavrel/session"},
      {"relative/state", "/h", "/h/.local/state/tavrel/session"},
      {nullptr, nullptr, ""},
      {nullptr, "relative/home", ""},
      {"relative/state", "relative/home", ""},
  };
  for (const auto& c : cases) {
    // The trace needs a real string, so a null entry gets a text of its own.
    SCOPED_TRACE(c.stateHome ? c.stateHome : "(unset)");
    ScopedEnv state("XDG_STATE_HOME", c.stateHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SessionFilePath(), c.path);
  }
}

}  // namespace

namespace {

// ---- One session per running program -----------------------------------------

std::string SlotFile(const SharedStateHome& home, int slot) {
  // Slot 1 has the plain name and the others a number: slot 1 gives "session", slot 2 "session-2".
  // Lock files add ".lock" to these names.
  return home.SessionFile() + (slot == 1 ? "" : "-" + std::to_string(slot));
}

// The real program without a window, as another user's run beside the tests'.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& stateHome) {
    // Needed only while the child starts, as the child takes its environment from this process at
    // that moment; the object ends with the constructor.
    ScopedEnv state("XDG_STATE_HOME", stateHome.c_str());
    child_ = StartChild(TAVREL_BINARY, {"--headless"});
  }
  // Ends the child even when a failed ASSERT leaves the test early.
  ~OtherProgram() { Kill(); }
  // Not copyable, because two objects would both kill the same child.
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // Waits until it holds the first session file's lock (it has started).
  bool WaitHolding(const std::string& lockFile) {
    // Up to 1000 tries with 10 milliseconds between them, about ten seconds, before it gives up
    // and returns false.
    for (int i = 0; child_.running && i < 1000; ++i) {
      FileLock lock;
      const LockResult result = TakeFileLock(DiskPath{lockFile}, lock);
      // A probe that did get the lock must give it back at once, or the child could never take it
      // and the wait would block itself.
      ReleaseFileLock(lock);
      if (result == LockResult::HeldElsewhere) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Can run twice for one child, once from a test and once from the destructor, so KillChild has
  // to accept a child that is already dead.
  void Kill() { KillChild(child_); }

 private:
  ChildProcess child_;
};

// With all 16 session files held by running programs a 17th keeps none,
// and says so at its start, on standard error and in the window.
TEST(SessionFile, WithEverySessionFileHeldTheStartSaysNoneIsKept) {
  SharedStateHome home;
  // The lock files are made here before any program has run, so their directory must exist first.
  std::filesystem::create_directories(home.path() + "/tavrel");
  FileLock held[16];
  for (int slot = 1; slot <= 16; ++slot)
    ASSERT_EQ(TakeFileLock(DiskPath{SlotFile(home, slot) + ".lock"}, held[slot - 1]),
              LockResult::Taken);
  testing::internal::CaptureStderr();
  {
    Session s;
    s.WaitIdle();
    std::string shown;
    // Searches for the notice instead of relying on its exact place: eight neighbouring x
    // positions cover every alignment of 8-pixel characters, and each y is tried as the top of a
    // line.
    for (int y = 150; y < 260; ++y)
      for (int x = 160; x < 168; ++x) shown += ReadTextAt(x, y, 40);
    EXPECT_NE(shown.find("No session file:"), std::string::npos);
    PressOk(s);
    ShowBanks(s, {{"Piano"}});
    Select(s, 1, 1);
    // Makes an unsaved change, so that the quit asks its question and a session file would be due
    // if one were kept.
    s.Click(kCopyX, kButtonY);
    QuitWithOk(s);
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("No session file: 16 programs are running; changes are not kept after a "
                        "crash"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(PathExists(home.SessionFile()));
  for (FileLock& lock : held) ReleaseFileLock(lock);
}

TEST(SessionFile, ARunningProgramsSessionIsNeitherOfferedNorDeletedByAnother) {
  SharedStateHome home;
  const Left left = RunAndKill();
  const Bytes leftText = ReadFileBytes(home.SessionFile());
  // A asks about the session the kill left, and holds it while it runs.
  OtherProgram a(home.path());
  // B may start only once A holds the first lock; otherwise B could take that slot and offer the
  // session itself.
  ASSERT_TRUE(a.WaitHolding(home.SessionFile() + ".lock"));
  {
    Session b;
    b.WaitIdle();
    EXPECT_FALSE(ShowsMessage(kRestoreQuestion)) << "A's session is not B's to offer";
    ShowBanks(b, {{"Piano"}});
    Select(b, 1, 1);
    b.Click(kCopyX, kButtonY);
    EXPECT_TRUE(PathExists(SlotFile(home, 2))) << "B keeps a session of its own";
    // B's lock file lies beside its session, and A's beside the one it was offered; nothing else
    // may appear in the directory.
    EXPECT_EQ(DirectoryNames(home.path() + "/tavrel"),
              (std::vector<std::string>{"session", "session-2", "session-2.lock", "session.lock"}));
    EXPECT_EQ(ReadFileBytes(home.SessionFile()), leftText);
    QuitWithOk(b);
  }
  EXPECT_FALSE(PathExists(SlotFile(home, 2))) << "B's quit takes B's session away";
  EXPECT_EQ(ReadFileBytes(home.SessionFile()), leftText) << "and leaves A's alone";

  a.Kill();  // now A's session is an orphan: the next start offers it
  Session c;
  c.WaitIdle();
  ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
  ConfirmOk(c);
  EXPECT_TRUE(SameBanks(AllBanks(), left.banks));
}

TEST(SessionFile, EveryOrphanIsOfferedInTurnCancelThrowsOneAwayOkKeepsTheRest) {
  SharedStateHome home;
  RunAndKill();
  const Bytes first = ReadFileBytes(home.SessionFile());
  // Two more orphans: the same session left in slots 2 and 3.
  WriteFileBytes(SlotFile(home, 2), first);
  WriteFileBytes(SlotFile(home, 3), first);
  {
    Session s;
    s.WaitIdle();
    ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
    ConfirmCancel(s);  // slot 1's
    ASSERT_TRUE(ShowsMessage(kRestoreQuestion)) << "slot 2's in turn";
    ConfirmOk(s);
    EXPECT_FALSE(PathExists(SlotFile(home, 1)));
    // Restoring makes slot 2 this program's own file, so the quit below deletes it, while slot 3,
    // never asked about, stays for the next start.
    EXPECT_TRUE(PathExists(SlotFile(home, 2))) << "the restored one is this program's now";
    EXPECT_TRUE(PathExists(SlotFile(home, 3))) << "kept for the next start";
    // "Bass" and the copied "Organ" make two voices, the sign that the session really was
    // restored.
    EXPECT_EQ(BankAt(2).count, 2);
    QuitWithOk(s);
  }
  EXPECT_FALSE(PathExists(SlotFile(home, 2)));
  Session again;
  again.WaitIdle();
  ASSERT_TRUE(ShowsMessage(kRestoreQuestion)) << "slot 3's";
  ConfirmOk(again);
  EXPECT_EQ(BankAt(2).count, 2);
}

// The press that answers one question is still down when the next one
// opens: it answers that one only once it is let go and pressed again.
TEST(SessionFile, ThePressThatAnswersOneOrphanLeavesTheNextOneAsked) {
  SharedStateHome home;
  RunAndKill();
  WriteFileBytes(SlotFile(home, 2), ReadFileBytes(home.SessionFile()));
  Session s;
  s.WaitIdle();
  ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
  constexpr int kCancelX = 390;
  s.MoveTo(kCancelX, kDialogButtonY);
  // Pressed without a release, so the button is still down when the question for slot 2 opens at
  // the same place.
  s.Press(kCancelX, kDialogButtonY);  // slot 1's: thrown away
  s.WaitIdle();
  EXPECT_FALSE(PathExists(SlotFile(home, 1)));
  EXPECT_TRUE(PathExists(SlotFile(home, 2))) << "slot 2's was not answered by it";
  s.Release(kCancelX, kDialogButtonY);
  s.WaitIdle();
  ASSERT_TRUE(ShowsMessage(kRestoreQuestion)) << "slot 2's";
  ConfirmOk(s);
  EXPECT_TRUE(PathExists(SlotFile(home, 2)));
  EXPECT_EQ(BankAt(2).count, 2) << "slot 2's restored";
}

TEST(SessionFile, AWindowCloseAtTheQuestionKeepsTheSessionForTheNextStart) {
  SharedStateHome home;
  const Left left = RunAndKill();
  {
    Session s;
    s.WaitIdle();
    ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
    // Closing answers the question with neither OK nor Cancel, so the program ends normally and
    // the file must survive.
    HeadlessDeliver([](void*) { HostRequestClose(); }, nullptr);
    EXPECT_EQ(s.WaitExit(), 0);
  }
  EXPECT_TRUE(PathExists(home.SessionFile()));
  Session again;
  again.WaitIdle();
  ASSERT_TRUE(ShowsMessage(kRestoreQuestion));
  ConfirmOk(again);
  EXPECT_TRUE(SameBanks(AllBanks(), left.banks));
}

// ---- When it is written -----------------------------------------------------

TEST(SessionFile, IsWrittenBeforeACommandsNoticeWaits) {
  TempDir dir;
  WriteFileBytes("three.syx", Message(TestVoice(101), 1) + Message(TestVoice(102), 2) +
                                  Message(TestVoice(103), 3));
  Session s;
  // A bank takes 16 voices: 14 are there, so two of the three imported ones fit and the notice
  // reports 2.
  ShowBanks(s, {std::vector<std::string>(14, "Mine")});
  ChooseFileItem(s, FileItem::Import);
  ChooseImportFrom(s, true);
  TypeName(s, "three.syx");
  AcceptSelector(s);
  ASSERT_TRUE(ShowsMessage("Only 2 voices were imported !"));
  SessionRecord record{};
  // Read while the notice is still open, because a kill at this point must not lose the import.
  ASSERT_TRUE(ParseSessionText(ReadFileText(s.SessionFile()), record));
  EXPECT_EQ(record.banks.banks[0].count, 16) << "as the screen shows while the notice waits";
  EXPECT_TRUE(record.changed[0]);
  PressOk(s);
}

// The change shows while the button is still down: a kill before it is let
// go keeps what the screen shows.
TEST(SessionFile, IsWrittenBeforeTheButtonIsLetGo) {
  Session s;
  ShowBanks(s, {{"Piano"}});
  Select(s, 1, 1);
  s.MoveTo(kCopyX, kButtonY);
  // Press and release are sent apart, so that the file can be checked between them.
  s.Press(kCopyX, kButtonY);
  s.WaitIdle();
  ASSERT_EQ(RowsShown(1), (std::vector<std::string>{"Piano", "Piano"}));
  SessionRecord record{};
  ASSERT_TRUE(ParseSessionText(ReadFileText(s.SessionFile()), record));
  EXPECT_EQ(record.banks.banks[0].count, 2);
  EXPECT_TRUE(record.changed[0]);
  s.Release(kCopyX, kButtonY);
  s.WaitIdle();
}

// ---- Where it is written -----------------------------------------------------

TEST(SessionFile, ALinkInItsPlaceIsReplacedAndWhatItNamesIsLeftAlone) {
  SharedStateHome home;
  TempDir dir;
  WriteFileBytes("victim.txt", Bytes{'k', 'e', 'e', 'p'});
  fs::create_directories(home.path() + "/tavrel");
  // The link names its target by an absolute path, so it resolves from the state directory too.
  fs::create_symlink(dir.path() + "/victim.txt", home.SessionFile());
  testing::internal::CaptureStderr();
  {
    Session s;
    ShowBanks(s, {{"Piano"}});
    Select(s, 1, 1);
    s.Click(kCopyX, kButtonY);
  }
  testing::internal::GetCapturedStderr();  // the text that is no session is told
  EXPECT_EQ(ReadFileBytes(dir.path() + "/victim.txt"), (Bytes{'k', 'e', 'e', 'p'}));
  // Looks at the link itself, not at its target: an ordinary file must now stand in its place.
  EXPECT_FALSE(fs::is_symlink(home.SessionFile()));
  SessionRecord record{};
  EXPECT_TRUE(ParseSessionText(ReadFileText(home.SessionFile()), record));
}

TEST(SessionFile, WithNoPlaceForItTheWarningSaysWhy) {
  // Static, so the lambda below can read it without a capture.
  static const char* home;  // for the program below: HOME unset, or not absolute
  for (const char* value : {static_cast<const char*>(nullptr), "relative/home"}) {
    SCOPED_TRACE(value ? value : "(unset)");
    home = value;
    testing::internal::CaptureStderr();
    {
      Session s([] {
        ScopedEnv state("XDG_STATE_HOME", nullptr);
        ScopedEnv user("HOME", home);
        OfferSessionRestore();
        SetBanks({{"Piano"}});
        // Saving twice with the same unusable place must still give only one line of warning.
        SaveSessionIfChanged();
        SaveSessionIfChanged();
      });
      EXPECT_EQ(s.WaitExit(), 0);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("no place for the session file"), std::string::npos) << errors;
    // This text would appear if an empty path were put into the message where the file name
    // belongs.
    EXPECT_EQ(errors.find("session file ;"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // A relative HOME taken as it is would create this directory below the current one.
    EXPECT_FALSE(PathExists("relative")) << "nothing written where the program runs";
  }
}

}  // namespace
