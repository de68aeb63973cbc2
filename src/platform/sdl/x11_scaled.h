#pragma once
// The window's picture at scale 2 or more, scaled by the X server: the
// program sends a 640x480 image (1.2 MB) and the server's RENDER extension
// draws each of its pixels as a scale x scale square (nearest neighbour), so
// the process keeps no window-sized image (4.8 MB at scale 2). Shared memory
// carries the image where the server offers it, the connection elsewhere.
#include <SDL.h>

// Starts for the window when it is on X11 and the server has what it takes;
// false otherwise (the caller then keeps SDL's window surface).
bool StartX11Scaling(SDL_Window* window, int scale);
void StopX11Scaling();

// The 640x480 image to draw into, in the window's pixel format; nullptr when
// not started.
SDL_Surface* X11ScaledImage();

// Where the picture lies in the window (its top left corner) and the
// window's size, for the borders around it.
void SetX11PicturePlace(int x, int y, int windowWidth, int windowHeight);
// Paints the window black around the picture.
void FillX11Borders();

// Sends the bands of the image (in its own pixels) and has the server draw
// them scaled into the window.
void PresentX11ScaledRows(const SDL_Rect* bands, int count);
