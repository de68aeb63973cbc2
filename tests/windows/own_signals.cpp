// The test process's own control events on Windows: Ctrl+Break to the
// console's process group; a screenshot signal there is none.
#include "driver/own_signals.h"

#include <gtest/gtest.h>
#include <windows.h>

void RaiseQuitSignal() {
  EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) << "no console to send it to";
}

void RaiseScreenshotSignal() {
  ADD_FAILURE() << "Windows has no screenshot signal";
}

void SendScreenshotSignal() {
  ADD_FAILURE() << "Windows has no screenshot signal";
}

void ResetOwnSignals() {
  SetConsoleCtrlHandler(nullptr, FALSE);
}
