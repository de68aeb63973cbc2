#pragma once
// The X11 display connection under an SDL window, for a wait that polls it
// beside descriptors of its own.
#include <SDL.h>

// The connection's descriptor; -1 when the window is not on X11.
int X11ConnectionOf(SDL_Window* window);
// True when Xlib already holds events it has read (a sync reads them), which
// a poll of the connection would not see.
bool X11EventsHeld(SDL_Window* window);
