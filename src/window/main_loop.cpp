#include "window/main_loop.h"

#include "core/bank_history.h"
#include "core/fatal.h"
#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "editor/editor_screen.h"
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
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"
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
constexpr ZoneCode kCommandOpen = 252;  // the File menu's items that show a key
constexpr ZoneCode kCommandSave = 253;
constexpr ZoneCode kCommandErase = 254;

struct CommandKey {
  bool extended;  // key is a scan code
  uint8_t key;
  ZoneCode code;
};
constexpr CommandKey kCommandKeys[] = {
    {false, kKeyCtrlZ, kZoneUndo},      {false, kKeyCtrlY, kCommandRedo},
    {true, kScanF3, kCommandOpen},      {true, kScanF2, kCommandSave},
    {true, kScanDelete, kCommandErase},
};

// Set by the close handler while banks are unsaved, or while the editor
// runs: the main screen, or the editor, asks.
bool gCloseAsked = false;
bool gInEditor = false;

// Opens 640x480 graphics, or ends with FatalError 1 when there is no display.
void StartGraphics() {
  if (!HostOpenWindow()) FatalError(kFatalNotVga);
  ResetSurface();
  ClearScreen();
}

enum FileMenuItem : ZoneCode {
  kItemOpen = 1,
  kItemName = 2,
  kItemSave = 3,
  kItemErase = 4,
  kItemImport = 5,
  kItemExport = 6,
  kItemShell = 7,
  kItemQuit = 8,
};

// A quit on purpose: with banks unsaved, only when the user says so.
bool ConfirmQuit() {
  return !AnyBankChanged() || ConfirmBox(kQuitQuestion);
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

// True when Quit was chosen and confirmed.
bool RunFileCommand(ZoneCode item) {
  FileOutcome outcome;
  switch (item) {
    case kItemOpen:
      outcome = OpenBankFile();
      break;
    case kItemName:
      NameBank(HeaderNameBox(CurrentBank()));
      break;
    case kItemSave:
      outcome = SaveBankFile();
      break;
    case kItemErase:
      EraseFile();
      break;
    case kItemImport:
      outcome = ImportVoices();
      break;
    case kItemExport:
      ExportVoice();
      break;
    case kItemShell:
      outcome = RunShell();
      break;
    default:
      break;
  }
  if (outcome.bankMatchesFile) MarkBankClean(CurrentBank());
  ShowFileOutcome(outcome);
  ResetZones();
  return item == kItemQuit && ConfirmQuit();
}

bool RunFileMenu() {
  ResetZones();
  PullDown(kFileMenu);
  const ZoneCode item = WaitZone(false);
  ClosePopup();
  return RunFileCommand(item);
}

// Every byte the thru takes from MIDI in: the recorder hears it, the
// keyboard picture shows its keys.
void TapMidiIn(uint8_t byte) {
  RecordByteFromMidiIn(byte);
  NoteMidiInByte(byte);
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
}

// The editor's wait ends on a close, which the editor asks about.
ZoneCode TakeEditorCloseRequest() {
  if (!gCloseAsked) return kNoZone;
  gCloseAsked = false;
  return kEditorCloseRequest;
}

void Dispatch(ZoneCode code, bool& quitRequested) {
  if (code == KeyboardPictureZone()) {
    PlayKeyboardPicture();
    return;
  }
  switch (code) {
    case kZoneFile:
      quitRequested = RunFileMenu();
      break;
    case kZoneMidi:
      RunMidiMenu();
      break;
    case kZoneOptions:
      RunOptionsMenu();
      break;
    case kZoneLibrary:
      RunLibraryMenu();
      break;
    case kZoneVoice:
      RunVoiceMenu();
      break;
    case kZoneHelp:
      RunHelpMenu();
      break;
    case kZoneDelete:
      DeleteSelectedVoice();
      break;
    case kZoneName:
      NameSelectedVoice();
      break;
    case kZoneEdit:
      if (RequireSelection()) {
        gInEditor = true;
        const EditorEnd end = RunVoiceEditor(TakeEditorCloseRequest);
        gInEditor = false;
        if (end == EditorEnd::Quit) {
          quitRequested = true;
          break;
        }
        DrawMainScreen();
      }
      break;
    case kZoneKeep1:
      KeepSelectedVoice(1);
      break;
    case kZoneKeep2:
      KeepSelectedVoice(2);
      break;
    case kZoneCopy:
      CopySelectedVoice();
      break;
    case kZoneMove:
      MoveSelectedVoice();
      break;
    case kZoneUndo:
      UndoLastStep();
      break;
    case kCommandRedo:
      RedoLastStep();
      break;
    case kCommandClose:
      quitRequested = ConfirmQuit();
      break;
    case kCommandOpen:
      RunFileCommand(kItemOpen);
      break;
    case kCommandSave:
      RunFileCommand(kItemSave);
      break;
    case kCommandErase:
      RunFileCommand(kItemErase);
      break;
    default:
      if (code >= kZoneFirstHeader && code <= kZoneLastHeader) {
        SelectBankHeader(code - (kZoneFirstHeader - 1));
      } else if (code >= kZoneFirstVoice && code != kNoZone) {
        SelectAndAudition(code - (kZoneFirstVoice - 1));
        DragSelectedVoice();
      }
      break;
  }
}

// The command key waiting, if any. Other keys stay queued for the next line
// editor, and do not wake this wait.
ZoneCode TakeCommandKey() {
  for (const CommandKey& command : kCommandKeys)
    if (command.extended ? TakeQueuedExtendedKey(command.key) : TakeQueuedKey(command.key))
      return command.code;
  return kNoZone;
}

// What ends the main screen's wait besides a press: a command key, or a
// close to ask about.
ZoneCode TakeMainScreenCommand() {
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
  bool quitRequested = false;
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
    Dispatch(code, quitRequested);
    SaveSessionIfChanged();  // the wait for the release shows the change
    WaitRelease();
    RecordBankStep(before);
    DrawBankHeaders();
    SaveSessionIfChanged();
  } while (!quitRequested);
}

}  // namespace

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
