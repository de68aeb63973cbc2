#pragma once
// The headless host: no window, the surface stays in memory. Used by tests
// (through the test driver) and by --headless runs for automation.
#include "platform/host.h"

extern const HostBackend kHeadlessHost;

// What the headless host does at the end of the process; std::exit unless a
// test driver installs its own.
void SetHeadlessExit(void (*exitHandler)(int status));

// Test driver support. Input is pushed while holding the host's lock so that
// "idle" (blocked in a wait with nothing pending) is judged consistently.
void HeadlessDeliver(void (*push)(void* context), void* context);
// Blocks until the program waits with nothing pending or has ended, or
// timeoutMs passes.
bool HeadlessWaitUntilIdle(int timeoutMs);
// Makes the next idle wait end the program with the given status.
void HeadlessAbort(int status);
// Runs a task on the program's thread at its next idle wait and returns when
// it has run (tests set up state the way the program itself would).
void HeadlessRunOnProgramThread(void (*task)(void* context), void* context);
void ResetHeadlessHost();
