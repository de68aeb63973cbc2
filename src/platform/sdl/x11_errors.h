#pragma once
// X11 errors. Xlib's own handler ends the process on any error, which loses
// the user's banks; a window destroyed from outside (a window manager's or a
// tool's "close") is taken as the user's close instead.
#include <SDL.h>

// Watches errors about this window; nothing on displays other than X11.
void WatchX11Window(SDL_Window* window);
// Watches errors about a picture drawn into the window too (the X server
// frees it with the window; 0: none).
void WatchX11WindowPicture(unsigned long picture);
// True once the window was found destroyed from outside; clears the note.
bool TakeX11WindowGone();
// Takes the errors still on their way while our handler is in place (SDL
// puts Xlib's back when it shuts down).
void SyncX11Errors();
