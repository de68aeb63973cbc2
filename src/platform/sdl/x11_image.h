#pragma once
// The window's own image on an X server without RENDER: a shared-memory
// image the program draws the scaled picture into and puts into the window.
// SDL's window surface does the same but makes a new segment at every size
// change (at 4K, 33 MB of fresh pages on both sides) and waits for the server
// after every put; this image is kept while the window fits it, and a put is
// waited for only before the image is drawn into again.
#include <SDL.h>

// Starts for the window when it is on X11 and the server shares memory;
// false otherwise (the caller then keeps SDL's window surface).
bool StartX11Image(SDL_Window* window);
void StopX11Image();

// The image as large as the window (width x height), in the window's pixel format,
// made again only when the window outgrew it; nullptr when not started. It
// may be drawn into at once: a put still being read is waited for here.
SDL_Surface* X11WindowImage(int width, int height);
// Paints the window black around the picture (window pixels), without the
// image.
void FillX11ImageBorders(const SDL_Rect& picture);
// Puts parts of the image (window pixels) into the window.
void ShowX11ImageRects(const SDL_Rect* rects, int count);
