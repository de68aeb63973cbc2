/*
 * Runs the program from set-up to exit: TavrelMain prepares the banks, MIDI, graphics and mouse in
 * turn, then MainLoop runs until Quit is chosen in the File menu. Each turn registers the main
 * zones afresh, waits for one zone's code and hands it to Dispatch, which runs the command. File
 * commands say what must be redrawn in a FileOutcome, which ShowFileOutcome acts on. During waits
 * the installed hook keeps the MIDI thru and the audition note going.
 */
#include "app/main_loop.h"

#include "app/keyboard_picture.h"
#include "app/main_screen.h"
#include "app/voice_commands.h"
#include "core/fatal.h"
#include "core/voice_bank.h"
#include "editor/editor_screen.h"
#include "files/bank_file.h"
#include "files/file_commands.h"
#include "files/voice_file.h"
#include "midi/audition_note.h"
#include "midi/mpu.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"

namespace {

// Opens 640x480 graphics, or ends with FatalError 1 when there is no display.
void StartGraphics() {
  // RunProgramOn has already called this without looking at the result, so a missing display ends
  // the program here.
  if (!HostOpenWindow()) FatalError(kFatalNotVga);
  ResetSurface();
  ClearScreen();
}

// The pull-down menus hang from the menu bar at these x.
struct Menu {
  int16_t x;
  const char* items;
};
constexpr int16_t kMenuY = 22;
constexpr Menu kFileMenu = {0, "Open   F3$Name$Save   F2$Erase  Del$$Import$Export$$Shell$Quit$"};
constexpr Menu kOptionsMenu = {207, "Recorder...$Keep backup$Midi thru$Startup dir$$Save options$"};
constexpr Menu kHelpMenu = {537, "Using help$Parameters$$About Tavrel$"};

// The codes count only items with text: the empty one between Erase (4) and Import (5) takes no
// number. An item added to kFileMenu shifts the codes of those below it.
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

void PullDown(const Menu& menu) {
  PullDownMenu(menu.x, kMenuY, menu.items);
}

// True when Quit was chosen.
bool RunFileMenu() {
  ResetZones();
  PullDown(kFileMenu);
  const ZoneCode item = WaitZone(false);
  ClosePopup();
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
  ShowFileOutcome(outcome);
  ResetZones();
  return item == kItemQuit;
}

// Every wait's pass: the thru, and the audition note's timer.
void RunWaitPass() {
  PollThruNotingKeys();
  PollAuditionNote();
}

// The main screen's wait also shows the keys that sound.
void RunMainScreenPass() {
  RunWaitPass();
  ShowSoundingKeys();
}

void Dispatch(ZoneCode code, bool& quitRequested) {
  // Tested ahead of the switch, whose default branch takes any code from kZoneFirstVoice up,
  // except kNoZone, for a voice row.
  if (code == KeyboardPictureZone()) {
    PlayKeyboardPicture();
    return;
  }
  switch (code) {
    case kZoneFile:
      quitRequested = RunFileMenu();
      break;
    case kZoneOptions:
      PullDown(kOptionsMenu);
      break;
    case kZoneHelp:
      PullDown(kHelpMenu);
      break;
    case kZoneDelete:
      DeleteSelectedVoice();
      break;
    case kZoneName:
      NameSelectedVoice();
      break;
    case kZoneEdit:
      if (RequireSelection()) {
        RunVoiceEditor();
        DrawMainScreen();
      }
      break;
    case kZoneKeep1:
      KeepSelectedVoice(1);
      break;
    case kZoneKeep2:
      KeepSelectedVoice(2);
      break;
    case kZoneMidi:
    case kZoneCopy:
    case kZoneMove:
    case kZoneUndo:
      break;  // these have no action
    default:
      // Codes become numbers from 1. With 12 fixed zones, header code 14 gives bank 2; with four
      // headers and three voices in bank 1, code 20 gives voice 4, the first one after bank 1.
      if (code >= kZoneFirstHeader && code <= kZoneLastHeader)
        SelectBankHeader(code - (kZoneFirstHeader - 1));
      else if (code >= kZoneFirstVoice && code != kNoZone)
        SelectAndAudition(code - (kZoneFirstVoice - 1));
      break;
  }
}

void MainLoop() {
  bool quitRequested = false;
  do {
    // A MIDI time-out met by the last command is told here, with no popup open.
    if (MpuTakeTimeoutReport()) MessageBox(FatalMessage(kFatalMpuTimeout));
    // Rebuilt each turn, because a command may have changed the voice counts and only filled rows
    // have zones.
    ResetZones();
    RegisterMainZones();
    ZoneCode code;
    SetWaitPassHook(RunMainScreenPass);
    do code = WaitZone(true);
    while (code == kNoZone);
    // The sounding keys are shown only in the main wait; a dialog or the editor opened by Dispatch
    // waits with the plain hook.
    InstallWaitPassHook();
    ResetZones();
    Dispatch(code, quitRequested);
    WaitRelease();
    // RunFileMenu closes its own popup; these two menus stay up until WaitRelease returns.
    if (code == kZoneOptions || code == kZoneHelp) ClosePopup();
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
  // Told after the redraw, so that the message box stands on the new picture.
  if (!outcome.notice.empty()) MessageBox(outcome.notice);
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
  SetWaitPassHook(RunWaitPass);
}

void TavrelMain() {
  InstallWaitPassHook();
  ResetBankSet();
  MpuFlushInput();
  MpuWriteCommand(kMpuEnterUart);
  // Sent after the switch to UART mode, as plain MIDI data: program changes on channels 2 and 3.
  for (uint8_t byte : {0xC1, 0x65, 0xC2, 0x66}) MpuWriteData(byte);
  StartGraphics();
  MouseReset();
  MouseShow();
  SetHostQuitHandler(Shutdown);
  ResetZones();
  DrawMainScreen();
  MainLoop();
  Shutdown();
}
