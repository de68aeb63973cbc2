// The console's control events on Windows in place of signals: Ctrl+C,
// Ctrl+Break, closing the console and logging off end the program as Quit
// does. The handler runs on a thread the system makes for it and wakes the
// idle wait itself; there is no screenshot signal.
#include "platform/signals.h"

#include "platform/host.h"
#include "platform/windows/windows_api.h"

namespace {

BOOL WINAPI OnControlEvent(DWORD) {
  HostNoteQuitSignal();
  HostWake();
  return TRUE;
}

}  // namespace

void InstallSignalHandlers() {
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}
