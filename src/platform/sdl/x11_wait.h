#pragma once
// The X11 display connection under an SDL window, for a wait that polls it
// beside descriptors of its own.
#include <SDL.h>

// The connection's descriptor; -1 when the window is not on X11.
int X11ConnectionOf(SDL_Window* window);
// True when Xlib already holds events it has read (a sync reads them), which
// a poll of the connection would not see.
bool X11EventsHeld(SDL_Window* window);

// The wake pipe the wait polls beside the connection, made once; false when
// it cannot be made.
bool MakeX11WakePipe();
// Waits until the connection or the wake pipe has something to read, or the
// time is up (kWaitForever: no limit).
void PollX11Connection(int connection, int timeoutMicros);
// Takes the wakes the pipe holds.
void DrainX11Wakes();
// Ends a poll, from any thread; a full pipe already holds a wake.
void SendX11Wake();
