#include "app/main_loop.h"

#include "app/main_screen.h"
#include "app/voice_commands.h"
#include "core/fatal.h"
#include "core/voice_bank.h"
#include "editor/editor_screen.h"
#include "files/file_menu.h"
#include "midi/mpu.h"
#include "midi/split_thru.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"

namespace {

constexpr char kOptionsMenu[] = "Recorder...$Keep backup$Midi thru$Startup dir$$Save options$";
constexpr char kHelpMenu[] = "Using help$Parameters$$About Tavrel$";

enum MainZone : ZoneCode {
  kZoneFile = 1,
  kZoneMidi = 2,
  kZoneOptions = 3,
  kZoneHelp = 4,
  kZoneCopy = 5,
  kZoneMove = 6,
  kZoneDelete = 7,
  kZoneName = 8,
  kZoneUndo = 9,
  kZoneEdit = 10,
  kZoneKeep1 = 11,
  kZoneKeep2 = 12,
  kZoneFirstHeader = 13,
  kZoneLastHeader = 16,
  kZoneFirstVoice = 17,
};

void Dispatch(ZoneCode code, bool& quitRequested) {
  switch (code) {
    case kZoneFile:
      FileMenu(quitRequested);
      break;
    case kZoneOptions:
      PullDownMenu(207, 22, kOptionsMenu);
      break;
    case kZoneHelp:
      PullDownMenu(537, 22, kHelpMenu);
      break;
    case kZoneDelete:
      DeleteSelectedVoice();
      break;
    case kZoneName:
      NameSelectedVoice();
      break;
    case kZoneEdit:
      RunVoiceEditor();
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
    ResetZones();
    RegisterMainZones();
    ZoneCode code;
    do code = WaitZone(true);
    while (code == kNoZone);
    ResetZones();
    Dispatch(code, quitRequested);
    WaitRelease();
    if (code == kZoneOptions || code == kZoneHelp) ClosePopup();
  } while (!quitRequested);
}

}  // namespace

void StartGraphics() {
  if (!HostOpenWindow()) FatalError(kFatalNotVga);
  ResetSurface();
  ClearScreen();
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
  SetWaitPassHook(SplitThruPoll);
}

void TavrelMain() {
  InstallWaitPassHook();
  ResetBankSet();
  MpuFlushInput();
  MpuWriteCommand(kMpuEnterUart);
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
