#pragma once
// Start-up, the main command loop and shutdown.
#include "files/file_commands.h"

// Runs the whole program: start-up, the main loop, shutdown. Ends the process.
[[noreturn]] void TavrelMain();

// After a file command: draws what it changed, then tells its notice.
void ShowFileOutcome(const FileOutcome& outcome);

// Keeps the MIDI thru and the audition note's timer running in every wait of
// the toolkit, one poll per pass, and connects the port operations to what
// follows them (the notes sounding, the thru's state).
void InstallWaitPassHook();

// Shutdown: graphics closed, the farewell, the interface reset, status 0.
// The session file stays, to be offered at the next start (SIGINT, SIGTERM).
[[noreturn]] void Shutdown();

// Quit and close answered OK: the session file removed, then Shutdown.
[[noreturn]] void QuitOnPurpose();
