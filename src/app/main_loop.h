#pragma once
// Start-up, the main command loop and shutdown.

// Runs the whole program: start-up, the main loop, shutdown. Ends the process.
[[noreturn]] void TavrelMain();

// Keeps the MIDI thru running in every wait of the toolkit, one poll per pass.
void InstallWaitPassHook();

// Opens 640x480 graphics, or ends with FatalError 1 when there is no display.
void StartGraphics();

// Shutdown: graphics closed, the farewell, the interface reset, status 0.
[[noreturn]] void Shutdown();
