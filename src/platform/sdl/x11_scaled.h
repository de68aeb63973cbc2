#pragma once
// The window's picture, scaled by the X server: the program sends the
// 640x480 picture band by band into a pixmap of the server's and the
// server's RENDER extension draws each of its pixels as a scale x scale
// square (nearest neighbour), so the process keeps no image of the picture
// (1.2 MB) or of the window (4.8 MB at scale 2), only one band of rows.
// The connection carries the band: no round trip for the server to have
// read it before the next band (shared memory would take one per band).
#include <SDL.h>

// Starts for the window when it is on X11 and the server has what it takes;
// false otherwise (the caller then keeps SDL's window surface).
bool StartX11Scaling(SDL_Window* window, int scale);
void StopX11Scaling();

// Rows of the picture the band holds.
constexpr int kX11BandRows = 32;

// The band to draw rows into (640 x kX11BandRows), in the window's pixel
// format; nullptr when not started.
SDL_Surface* X11ScaledImage();

// Where the picture lies in the window (its top left corner) and the
// window's size, for the borders around it.
void SetX11PicturePlace(int x, int y, int windowWidth, int windowHeight);
// Paints the window black around the picture.
void FillX11Borders();

// Sends the band's first rows to the server's picture at row y; the band may
// be drawn into again at once.
void SendX11Band(int y, int rows);
// Has the server draw the parts of its picture (in the picture's pixels)
// scaled into the window.
void ShowX11ScaledRows(const SDL_Rect* bands, int count);
