/*
 * Keeps one shared-memory XImage for a window and wraps its top left part in an SDL surface that
 * the caller draws into. StartX11Image fills the state the other functions read; after that
 * X11WindowImage waits for earlier puts and hands out the surface, and ShowX11ImageRects sends the
 * drawn parts to the server. The surface is made anew at a size change and the image only when it
 * is too small, so a surface pointer from an earlier call must not be kept.
 */
#include "platform/sdl/x11_image.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

namespace {

struct X11Image {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Uint32 pixelFormat = SDL_PIXELFORMAT_UNKNOWN;
  GC gc = nullptr;
  XImage* image = nullptr;  // at least the window's size
  XShmSegmentInfo shm = {};
  SDL_Surface* surface = nullptr;  // the window's part of the image
  bool putPending = false;         // the server may still read the image
  bool attachFailed = false;       // the server refused the segment
};

X11Image gImage;

// Stands in as the error handler only around XShmAttach. A refused attach arrives as an X error,
// not as a return value, so the flag carries it back to MakeSharedImage.
int NoteShmError(Display*, XErrorEvent*) {
  gImage.attachFailed = true;
  return 0;
}

// An image of width x height in a segment the server has attached; nullptr
// where it cannot attach one (a remote display).
XImage* MakeSharedImage(Display* display, Visual* visual, int depth, int width, int height,
                        XShmSegmentInfo* shm) {
  if (!XShmQueryExtension(display)) return nullptr;
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  shm->shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
             IPC_CREAT | 0600);
  if (shm->shmid < 0) {
    // The image has no pixels yet, so only its structure goes.
    XDestroyImage(image);
    return nullptr;
  }
  shm->shmaddr = static_cast<char*>(shmat(shm->shmid, nullptr, 0));
  shmctl(shm->shmid, IPC_RMID, nullptr);  // gone once both sides detach
  if (shm->shmaddr == reinterpret_cast<char*>(-1)) {
    XDestroyImage(image);
    return nullptr;
  }
  image->data = shm->shmaddr;
  shm->readOnly = True;
  // Errors of earlier requests reach the previous handler here; without this sync one of them
  // could be taken for a refused attach. The second sync, after XShmAttach, brings the server's
  // verdict in before that handler is put back.
  XSync(display, False);
  gImage.attachFailed = false;
  auto* previous = XSetErrorHandler(NoteShmError);
  XShmAttach(display, shm);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (gImage.attachFailed) {
    shmdt(shm->shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return nullptr;
  }
  return image;
}

void FreeSharedImage(Display* display, XImage* image, XShmSegmentInfo* shm) {
  XShmDetach(display, shm);
  XSync(display, False);
  shmdt(shm->shmaddr);
  // The pixels belonged to the segment just detached, so the image must not keep pointing at them.
  image->data = nullptr;
  XDestroyImage(image);
}

void FreeImage() {
  // The surface only borrows the image's memory, so it goes before the image does.
  if (gImage.surface) SDL_FreeSurface(gImage.surface);
  gImage.surface = nullptr;
  if (gImage.image) FreeSharedImage(gImage.display, gImage.image, &gImage.shm);
  gImage.image = nullptr;
  gImage.putPending = false;
}

// An image for a window of width x height: the first one the window's size;
// once it outgrew that (a resize), the screen's, so that a drag of the
// window's edge does not make one at every step.
bool MakeImage(int width, int height) {
  // Has to be read before FreeImage clears the pointer. On a 1920x1080 screen a first window of
  // 640x480 gets a 640x480 image; grown to 800x600 it gets one of 1920x1080, and further growth up
  // to that size needs no new segment. A window larger than the screen keeps its own size.
  const bool first = gImage.image == nullptr;
  FreeImage();
  if (!first) {
    Screen* screen = DefaultScreenOfDisplay(gImage.display);
    width = std::max(width, WidthOfScreen(screen));
    height = std::max(height, HeightOfScreen(screen));
  }
  gImage.image =
      MakeSharedImage(gImage.display, gImage.visual, gImage.depth, width, height, &gImage.shm);
  return gImage.image != nullptr;
}

}  // namespace

bool StartX11Image(SDL_Window* window) {
  StopX11Image();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
  // The pixel format is built from the colour masks, which only these two visual classes have.
  const bool masked =
      attributes.visual->c_class == TrueColor || attributes.visual->c_class == DirectColor;
  if (!masked || attributes.depth != 24) return false;
  gImage.display = info.info.x11.display;
  gImage.window = info.info.x11.window;
  gImage.visual = attributes.visual;
  gImage.depth = attributes.depth;
  if (!MakeImage(attributes.width, attributes.height)) {
    StopX11Image();
    return false;
  }
  const XImage* image = gImage.image;
  gImage.pixelFormat = SDL_MasksToPixelFormatEnum(
      image->bits_per_pixel, static_cast<Uint32>(image->red_mask),
      static_cast<Uint32>(image->green_mask), static_cast<Uint32>(image->blue_mask), 0);
  // X11WindowImage wraps the pixels as 32 bits each, so any other layout is refused here.
  if (image->bits_per_pixel != 32 || gImage.pixelFormat == SDL_PIXELFORMAT_UNKNOWN) {
    StopX11Image();
    return false;
  }
  gImage.gc = XCreateGC(gImage.display, gImage.window, 0, nullptr);
  XSetForeground(gImage.display, gImage.gc, BlackPixelOfScreen(attributes.screen));
  XSetGraphicsExposures(gImage.display, gImage.gc, False);
  return true;
}

void StopX11Image() {
  // The display doubles as the sign that the image is started. It is null after the reset below,
  // so a second stop does nothing and X11WindowImage returns nullptr.
  if (!gImage.display) return;
  FreeImage();
  if (gImage.gc) XFreeGC(gImage.display, gImage.gc);
  gImage = X11Image{};
}

SDL_Surface* X11WindowImage(int w, int h) {
  if (!gImage.display || w < 1 || h < 1) return nullptr;
  // The puts ask for no completion event, so a round trip is the wait: the server handles requests
  // in order, and its answer means it has read the pixels of the earlier puts.
  if (gImage.putPending) XSync(gImage.display, False);
  gImage.putPending = false;
  if (gImage.surface && gImage.surface->w == w && gImage.surface->h == h) return gImage.surface;
  if (gImage.surface) SDL_FreeSurface(gImage.surface);
  gImage.surface = nullptr;
  // A failed MakeImage has already freed the old image, so later calls end here until
  // StartX11Image succeeds again.
  if (!gImage.image) return nullptr;
  if ((w > gImage.image->width || h > gImage.image->height) && !MakeImage(w, h)) return nullptr;
  gImage.surface = SDL_CreateRGBSurfaceWithFormatFrom(
      gImage.image->data, w, h, 32, gImage.image->bytes_per_line, gImage.pixelFormat);
  return gImage.surface;
}

// Takes the window's size from the current surface, so X11WindowImage must have been called for
// that size first. For a 640x480 picture at (80, 60) in an 800x600 window, the strips are 800x60
// at the top and at y 540, and 80x480 at the left and at x 720. Where the picture reaches past the
// window, a negative size becomes 0 instead of wrapping to a huge unsigned one.
void FillX11ImageBorders(const SDL_Rect& picture) {
  if (!gImage.surface) return;
  const int width = gImage.surface->w, height = gImage.surface->h;
  const auto box = [](int x, int y, int w, int h) {
    return XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(std::max(0, w)),
                      static_cast<unsigned short>(std::max(0, h))};
  };
  const int right = picture.x + picture.w, bottom = picture.y + picture.h;
  XRectangle borders[4] = {
      box(0, 0, width, picture.y),
      box(0, bottom, width, height - bottom),
      box(0, picture.y, picture.x, picture.h),
      box(right, picture.y, width - right, picture.h),
  };
  XFillRectangles(gImage.display, gImage.window, gImage.gc, borders, 4);
}

void ShowX11ImageRects(const SDL_Rect* rects, int count) {
  if (!gImage.surface) return;
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    // The image can be larger than the window, so parts are clipped to the surface, not to the
    // image. Parts wholly outside are skipped.
    const SDL_Rect all = {0, 0, gImage.surface->w, gImage.surface->h};
    if (!SDL_IntersectRect(&rects[i], &all, &r)) continue;
    XShmPutImage(gImage.display, gImage.window, gImage.gc, gImage.image, r.x, r.y, r.x, r.y,
                 static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), False);
  }
  XFlush(gImage.display);
  gImage.putPending = count > 0;
}
