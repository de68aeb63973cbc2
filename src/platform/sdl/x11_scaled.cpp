#include "platform/sdl/x11_scaled.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cstdlib>

#include "platform/sdl/x11_errors.h"
#include "platform/surface.h"

namespace {

struct X11Scaler {
  Display* display = nullptr;
  Window window = 0;
  int scale = 1;
  Pixmap pixmap = 0;        // the server's copy of the 640x480 picture
  Picture source = 0;       // the pixmap, scaled by its transform
  Picture destination = 0;  // the window
  GC gc = nullptr;
  XImage* image = nullptr;
  SDL_Surface* surface = nullptr;  // the band's pixels as SDL sees them
  int x = 0, y = 0;                // the picture's place in the window
  int windowWidth = 0, windowHeight = 0;
};

X11Scaler gScaler;

// RENDER 0.6 brought transforms and filters.
constexpr int kRenderMajor = 0, kRenderMinor = 6;

// The band in the program's memory: a put copies it into the request at
// once, so it may be drawn into again without waiting for the server (a
// band in shared memory would take a round trip for each of the 15 bands of
// a whole picture).
bool MakeImage(Visual* visual, int depth) {
  XImage* image = XCreateImage(gScaler.display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               nullptr, kScreenWidth, kX11BandRows, 32, 0);
  if (!image) return false;
  image->data =
      static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), kX11BandRows));
  if (!image->data) {
    XDestroyImage(image);
    return false;
  }
  gScaler.image = image;
  return true;
}

}  // namespace

bool StartX11Scaling(SDL_Window* window, int scale) {
  StopX11Scaling();
  if (scale < 1) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XRenderQueryExtension(display, &event, &error) ||
      !XRenderQueryVersion(display, &major, &minor) ||
      (major == kRenderMajor && minor < kRenderMinor))
    return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  Visual* visual = attributes.visual;
  XRenderPictFormat* format = XRenderFindVisualFormat(display, visual);
  // Pixels of red, green and blue masks (true or direct colour; Xvfb's
  // default is direct), 8 bits a channel and no alpha (a window of depth 32
  // would show through where the image's alpha bits are 0).
  const bool masked = visual->c_class == TrueColor || visual->c_class == DirectColor;
  if (!format || !masked || attributes.depth != 24) return false;
  gScaler.display = display;
  gScaler.window = info.info.x11.window;
  gScaler.scale = scale;
  if (!MakeImage(visual, attributes.depth)) {
    StopX11Scaling();
    return false;
  }
  XImage* image = gScaler.image;
  const Uint32 pixelFormat = SDL_MasksToPixelFormatEnum(
      image->bits_per_pixel, static_cast<Uint32>(image->red_mask),
      static_cast<Uint32>(image->green_mask), static_cast<Uint32>(image->blue_mask), 0);
  if (image->bits_per_pixel != 32 || pixelFormat == SDL_PIXELFORMAT_UNKNOWN) {
    StopX11Scaling();
    return false;
  }
  gScaler.surface = SDL_CreateRGBSurfaceWithFormatFrom(image->data, kScreenWidth, kX11BandRows, 32,
                                                       image->bytes_per_line, pixelFormat);
  gScaler.pixmap = XCreatePixmap(display, gScaler.window, kScreenWidth, kScreenHeight,
                                 static_cast<unsigned>(attributes.depth));
  gScaler.gc = XCreateGC(display, gScaler.pixmap, 0, nullptr);
  gScaler.source = XRenderCreatePicture(display, gScaler.pixmap, format, 0, nullptr);
  gScaler.destination = XRenderCreatePicture(display, gScaler.window, format, 0, nullptr);
  if (!gScaler.surface) {
    StopX11Scaling();
    return false;
  }
  // Window pixels to image pixels: each image pixel covers scale x scale
  // window pixels, whose centres all fall inside it.
  XTransform transform = {{{XDoubleToFixed(1.0 / scale), 0, 0},
                           {0, XDoubleToFixed(1.0 / scale), 0},
                           {0, 0, XDoubleToFixed(1.0)}}};
  XRenderSetPictureTransform(display, gScaler.source, &transform);
  XRenderSetPictureFilter(display, gScaler.source, FilterNearest, nullptr, 0);
  WatchX11WindowPicture(gScaler.destination);
  return true;
}

void StopX11Scaling() {
  Display* display = gScaler.display;
  if (!display) return;
  if (gScaler.surface) SDL_FreeSurface(gScaler.surface);
  if (gScaler.destination) XRenderFreePicture(display, gScaler.destination);
  if (gScaler.source) XRenderFreePicture(display, gScaler.source);
  if (gScaler.gc) XFreeGC(display, gScaler.gc);
  if (gScaler.pixmap) XFreePixmap(display, gScaler.pixmap);
  if (gScaler.image) {
    XDestroyImage(gScaler.image);  // frees its pixels too
  }
  // The window's picture is gone already when the window was destroyed from
  // outside; that error is taken here, while it is still watched.
  XSync(display, False);
  WatchX11WindowPicture(0);
  gScaler = X11Scaler{};
}

SDL_Surface* X11ScaledImage() {
  return gScaler.surface;
}

void SetX11PicturePlace(int x, int y, int windowWidth, int windowHeight) {
  gScaler.x = x;
  gScaler.y = y;
  gScaler.windowWidth = windowWidth;
  gScaler.windowHeight = windowHeight;
}

void FillX11Borders() {
  if (!gScaler.surface) return;
  const int w = kScreenWidth * gScaler.scale, h = kScreenHeight * gScaler.scale;
  const auto box = [](int x, int y, int width, int height) {
    return XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(std::max(0, width)),
                      static_cast<unsigned short>(std::max(0, height))};
  };
  const XRectangle borders[4] = {
      box(0, 0, gScaler.windowWidth, gScaler.y),
      box(0, gScaler.y + h, gScaler.windowWidth, gScaler.windowHeight - gScaler.y - h),
      box(0, gScaler.y, gScaler.x, h),
      box(gScaler.x + w, gScaler.y, gScaler.windowWidth - gScaler.x - w, h),
  };
  const XRenderColor black = {0, 0, 0, 0xFFFF};
  XRenderFillRectangles(gScaler.display, PictOpSrc, gScaler.destination, &black, borders, 4);
}

void SendX11Band(int y, int rows) {
  if (!gScaler.surface) return;
  const auto height = static_cast<unsigned>(std::clamp(rows, 0, kX11BandRows));
  XPutImage(gScaler.display, gScaler.pixmap, gScaler.gc, gScaler.image, 0, 0, 0, y, kScreenWidth,
            height);
}

void ShowX11ScaledRows(const SDL_Rect* bands, int count) {
  if (!gScaler.surface) return;
  Display* display = gScaler.display;
  const int scale = gScaler.scale;
  // The server does the scaled draws while the program goes on.
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& band = bands[i];
    const auto width = static_cast<unsigned>(band.w), height = static_cast<unsigned>(band.h);
    XRenderComposite(display, PictOpSrc, gScaler.source, None, gScaler.destination, band.x * scale,
                     band.y * scale, 0, 0, gScaler.x + band.x * scale, gScaler.y + band.y * scale,
                     width * static_cast<unsigned>(scale), height * static_cast<unsigned>(scale));
  }
  XFlush(display);
}
