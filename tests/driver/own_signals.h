#pragma once
// The signals a test sends its own process, each system its own way
// (tests/posix/, tests/windows/): POSIX's SIGTERM and SIGUSR1; Windows has
// the console's Ctrl+Break event for the quit and no screenshot signal.
void RaiseQuitSignal();        // to this thread, handled before it returns
void RaiseScreenshotSignal();  // to this thread
void SendScreenshotSignal();   // to the process, from any thread
void ResetOwnSignals();        // the system's own handling back
