#include "window/main_loop.h"

#include "core/bank_history.h"
#include "core/fatal.h"
#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "editor/editor_screen.h"
#include "editor/midi_learn.h"
#include "files/bank_file.h"
#include "files/file_commands.h"
#include "files/voice_file.h"
#include "midi/audition_hook.h"
#include "midi/audition_note.h"
#include "midi/mpu.h"
#include "midi/sounding_notes.h"
#include "midi/split_thru.h"
#include "midi/voice_audition.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "state/first_start.h"
#include "state/session.h"
#include "state/settings.h"
#include "ui/dialogs.h"
#include "ui/key_wait.h"
#include "ui/mouse.h"
#include "ui/zones.h"
#include "window/drops.h"
#include "window/keyboard_picture.h"
#include "window/library_screen.h"
#include "window/main_screen.h"
#include "window/menus.h"
#include "window/recorder.h"
#include "window/voice_commands.h"

namespace {

constexpr char kNothingToUndo[] = "Nothing to undo !";

// What the main screen's wait returns besides the zones: the keys of the
// commands that have one, and the window's close button.
constexpr ZoneCode kCommandRedo = 250;
constexpr ZoneCode kCommandClose = 251;
constexpr ZoneCode kCommandMenuRow = 252;  // the row of gKeyedRow
constexpr ZoneCode kCommandMenuBar = 253;  // F10: the File menu, open for the keys
constexpr ZoneCode kCommandDrop = 249;     // a file dropped on the window: gDrop

// The keys of commands that no menu shows; the File menu's rows have theirs.
struct CommandKey {
  uint8_t key;
  ZoneCode code;
};
constexpr CommandKey kCommandKeys[] = {{kKeyCtrlZ, kZoneUndo}, {kKeyCtrlY, kCommandRedo}};

// The menu row whose key the main screen took last, and the file dropped.
const MenuRow* gKeyedRow = nullptr;
HostDrop gDrop;

// Set by the close handler while banks are unsaved, or while the editor
// runs: the main screen, or the editor, asks.
bool gCloseAsked = false;
bool gInEditor = false;
bool gQuitRequested = false;  // by Quit, the editor's end or the close button

// Opens 640x480 graphics, or ends with FatalError 1 when there is no display.
void StartGraphics() {
  if (!HostOpenWindow()) FatalError(kFatalNotVga);
  ResetSurface();
  ClearScreen();
}

void SaveCommand();

// A quit on purpose: with banks unsaved, only when the user says so, or
// once Save has saved each of them (a Save cancelled keeps the program).
bool ConfirmQuit() {
  if (!AnyBankChanged()) return true;
  switch (SaveQuitBox(kQuitQuestion)) {
    case 1:
      for (int bank = 1; bank <= kBankCount; ++bank) {
        if (!BankChanged(bank)) continue;
        SelectBankHeader(bank);
        SaveCommand();
        if (BankChanged(bank)) return false;
      }
      return true;
    case 2:
      return true;
    default:
      return false;
  }
}

void UndoLastStep() {
  if (!UndoBankStep()) {
    MessageBox(kNothingToUndo);
    return;
  }
  DrawBanks();
}

void RedoLastStep() {
  if (RedoBankStep()) DrawBanks();
}

// After a file command: the bank belongs to its file again if the command
// says so, then what changed is drawn and the notice told.
void FinishFileCommand(const FileOutcome& outcome) {
  if (outcome.bankMatchesFile) MarkBankClean(CurrentBank());
  ShowFileOutcome(outcome);
}

void OpenCommand() {
  FinishFileCommand(OpenBankFile());
}

void NameCommand() {
  NameBank(HeaderNameBox(CurrentBank()));
}

void SaveCommand() {
  FinishFileCommand(SaveBankFile());
}

void ImportCommand() {
  FinishFileCommand(ImportVoices());
}

void ShellCommand() {
  FinishFileCommand(RunShell());
}

void QuitCommand() {
  gQuitRequested = ConfirmQuit();
}

constexpr MenuRow kFileRows[] = {
    {"Open", OpenCommand, {"F3", kScanF3, kKeyCtrlO}},
    {"Name", NameCommand},
    {"Save", SaveCommand, {"F2", kScanF2, kKeyCtrlS}},
    {"Erase", EraseFile, {"Del", kScanDelete}},
    {nullptr},
    {"Import", ImportCommand},
    {"Export", ExportVoice},
    {nullptr},
    {"Shell", ShellCommand},
    {"Quit", QuitCommand, {nullptr, 0, kKeyCtrlQ}},
};

// Every byte the thru takes from MIDI in: the recorder hears it, the
// keyboard picture shows its keys.
void TapMidiIn(uint8_t byte) {
  RecordByteFromMidiIn(byte);
  NoteMidiInByte(byte);
  NoteLearnByte(byte);
}

// Every wait's pass: the thru forwards what came in, and the audition note
// ends if it is due. (The recorder's events come by their host timer.)
void RunWaitPass() {
  SplitThruPoll();
  PollAuditionNote();
}

// The main screen's wait also shows the keys that sound.
void RunMainScreenPass() {
  RunWaitPass();
  ShowSoundingKeys();
  ShowSoundStatusIfChanged();
}

// The editor's wait ends on a close, which the editor asks about.
ZoneCode TakeEditorCloseRequest() {
  if (!gCloseAsked) return kNoZone;
  gCloseAsked = false;
  return kEditorCloseRequest;
}

void EditSelectedVoice() {
  if (!RequireSelection()) return;
  gInEditor = true;
  const EditorEnd end = RunVoiceEditor(TakeEditorCloseRequest);
  gInEditor = false;
  KeepControllerMappings();
  if (end == EditorEnd::Quit)
    gQuitRequested = true;
  else
    DrawMainScreen();
}

void CloseCommand() {
  gQuitRequested = ConfirmQuit();
}

// The main screen's buttons and the keys with no menu row.
struct ZoneCommand {
  ZoneCode code;
  void (*run)();
};
constexpr ZoneCommand kZoneCommands[] = {
    {kZoneDelete, DeleteSelectedVoice},
    {kZoneName, NameSelectedVoice},
    {kZoneEdit, EditSelectedVoice},
    {kZoneKeep1, [] { KeepSelectedVoice(1); }},
    {kZoneKeep2, [] { KeepSelectedVoice(2); }},
    {kZoneCopy, CopySelectedVoice},
    {kZoneMove, MoveSelectedVoice},
    {kZoneUndo, UndoLastStep},
    {kCommandRedo, RedoLastStep},
    {kCommandClose, CloseCommand},
};

void Dispatch(ZoneCode code) {
  if (code == KeyboardPictureZone()) {
    PlayKeyboardPicture();
    return;
  }
  for (const Menu* menu : kMenuBar)
    if (code == menu->title) return RunMenu(*menu);
  if (code == kCommandMenuRow) return RunMenuRow(*gKeyedRow);
  if (code == kCommandMenuBar) return RunMenu(kFileMenu);
  if (code == kCommandDrop) return OpenDroppedFile(gDrop.path, gDrop.x, gDrop.y);
  for (const ZoneCommand& command : kZoneCommands)
    if (code == command.code) return command.run();
  if (code >= kZoneFirstHeader && code <= kZoneLastHeader) {
    SelectBankHeader(code - (kZoneFirstHeader - 1));
  } else if (code >= kZoneFirstVoice && code != kNoZone) {
    SelectAndAudition(code - (kZoneFirstVoice - 1));
    DragSelectedVoice();
  }
}

// The command of the oldest command key typed, if any: those no menu shows,
// then the menus' rows. Every other key typed here is dropped: a key is
// acted on only by the screen it was typed on.
ZoneCode TakeCommandKey() {
  TypedKey key;
  while (TakeTypedKey(key)) {
    for (const CommandKey& command : kCommandKeys)
      if (key.code == command.key) return command.code;
    if (IsExtendedKey(key, kScanF10)) return kCommandMenuBar;
    if (const MenuRow* row = RowOfKey(key.code, key.scan)) {
      gKeyedRow = row;
      return kCommandMenuRow;
    }
  }
  return kNoZone;
}

// What ends the main screen's wait besides a press: a command key, a file
// dropped (one dropped while a dialog was open waited for this), or a close
// to ask about.
ZoneCode TakeMainScreenCommand() {
  if (HostTakeDrop(gDrop)) return kCommandDrop;
  const ZoneCode key = TakeCommandKey();
  if (key != kNoZone || !gCloseAsked) return key;
  gCloseAsked = false;
  return kCommandClose;
}

// The close button: quits at once when nothing is unsaved; else the main
// screen asks first, once it is back (a dialog open now keeps the question).
// The editor asks itself, also about the edit in progress.
void OnWindowClose() {
  if (!AnyBankChanged() && !gInEditor) QuitOnPurpose();
  gCloseAsked = true;
}

void MainLoop() {
  gQuitRequested = false;
  do {
    // A MIDI time-out met by the last command is told here, with no popup open.
    if (MpuTakeTimeoutReport()) MessageBox(FatalMessage(kFatalMpuTimeout));
    ResetZones();
    RegisterMainZones();
    ZoneCode code;
    SetWaitPassHook(RunMainScreenPass);
    while ((code = WaitZoneOr(true, TakeMainScreenCommand)) == kNoZone) WaitWhileHeldOutsideZones();
    InstallWaitPassHook();
    ResetZones();
    // Whatever the command, a change to the banks is one step to undo.
    const BankSetView before = CurrentBankSetView();
    Dispatch(code);
    SaveSessionIfChanged();  // the wait for the release shows the change
    WaitRelease();
    RecordBankStep(before);
    DrawBankHeaders();
    SaveSessionIfChanged();
  } while (!gQuitRequested);
}

}  // namespace

constinit const Menu kFileMenu = {kZoneFile, 0, kFileRows, std::size(kFileRows)};

void ShowFileOutcome(const FileOutcome& outcome) {
  switch (outcome.redraw) {
    case Redraw::Nothing:
      break;
    case Redraw::Banks:
      DrawBanks();
      break;
    case Redraw::Window:
      StartGraphics();
      DrawMainScreen();
      DrawBanks();
      MouseShow();
      break;
  }
  if (outcome.notice.empty()) return;
  SaveSessionIfChanged();  // what the screen shows while the notice waits
  MessageBox(outcome.notice);
}

void QuitOnPurpose() {
  DiscardSession();
  Shutdown();
}

void Shutdown() {
  KeepWindowPlace();
  HostCloseWindow();
  ConsoleClear();
  ConsoleWrite("Ciao !!!");
  ConsoleEndLine();
  MpuFlushInput();
  MpuWriteCommand(kMpuReset);
  HostExit(0);
}

void InstallWaitPassHook() {
  SetMpuHooks({TrackSentByte, ResetSplitThru});
  SetWaitPassHook(RunWaitPass);
  SetThruTap(TapMidiIn);
  SetAuditionHook(PlayAfterAudition);
}

void TavrelMain() {
  InstallWaitPassHook();
  ResetBankSet();
  ResetBankHistory();
  MpuFlushInput();
  MpuWriteCommand(kMpuEnterUart);
  SendSplitProgramChanges();
  StartGraphics();
  MouseReset();
  MouseShow();
  SetHostQuitHandler(Shutdown);
  SetHostCloseHandler(OnWindowClose);
  gCloseAsked = false;
  ResetZones();
  DrawMainScreen();
  const bool examplesOpened = OpenExampleBanksOnFirstStart();
  if (OfferSessionRestore()) {
    MouseHide();
    for (int k = 1; k <= kKeepSlots; ++k) DrawKeptName(k);
    MouseShow();
    DrawBanks();
  } else if (examplesOpened) {
    DrawBanks();
  }
  MainLoop();
  QuitOnPurpose();
}
