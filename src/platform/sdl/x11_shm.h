#pragma once
// Shared-memory images, for the X11 files only (it takes Xlib's headers).
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

// An image of width x height in a segment the server has attached; nullptr
// where it cannot attach one (a remote display).
XImage* MakeX11SharedImage(Display* display, Visual* visual, int depth, int width, int height,
                           XShmSegmentInfo* shm);
// Detaches and frees an image MakeX11SharedImage made.
void FreeX11SharedImage(Display* display, XImage* image, XShmSegmentInfo* shm);
