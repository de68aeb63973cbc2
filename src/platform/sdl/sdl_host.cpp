#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/video_hints.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_image.h"
#include "platform/sdl/x11_scaled.h"
#include "platform/sdl/x11_wait.h"
#include "platform/surface.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SdlWindow {
  SDL_Window* window = nullptr;
  int scale = 1;
  int imageScale = 1;  // the scale drawn into the image: 1 when the X server scales it
  bool serverScales = false;
  // Not scaled by the server: the picture goes into an image of our own on
  // X11 (x11_image.h), else into SDL's window surface.
  bool ownImage = false;
  // Where the picture's top left corner lies in the window: the picture at
  // its scale is centred, black around it.
  int offsetX = 0, offsetY = 0;
  bool layoutDue = false;   // the window's size changed since the picture was placed
  Uint32 palette[16] = {};  // the colour numbers in the window surface's format
  // What the window shows, as colour numbers two to a byte: rows that still
  // match are not converted and sent again.
  uint8_t shown[kScreenHeight][kScreenWidth / 2] = {};
  Clock::duration refreshInterval{};
  Clock::time_point lastPresent{};
  uint32_t presentedGeneration = 0;
  bool mustPresent = true;  // nothing shown yet, or the window was exposed
  bool gone = false;        // destroyed from outside; the program is quitting
  int cursorShown = -1;     // as last told to SDL; -1 unknown
};

// The backend's state, one record. The wake's lock, signal and flag are
// taken from MIDI threads; SDL must not be shut down under them.
struct SdlHostState {
  SdlWindow window;
  bool videoReady = false;
  Uint32 wakeEventType = 0;
  std::thread::id programThread;
  std::mutex wakeMutex;
  bool wakeReady = false;
  std::atomic<bool> wakePending{false};  // at most one wake event queued
  std::condition_variable wakeArrived;   // the wait without a window
  bool wokenWithoutWindow = false;
  // On X11 the wait polls the display's connection and a pipe of its own
  // that Wake writes to (x11_wait.h): a wake pushed as an SDL event goes out
  // to the X server and comes back, a round trip of tens to hundreds of
  // microseconds for every MIDI byte of the thru. -1: not on X11 (SDL's own
  // wait and wake then).
  int x11Connection = -1;
  uint16_t buttons = 0;  // driver-style bits: 1 left, 2 right, 4 middle
  int16_t mouseX = kScreenWidth / 2, mouseY = kScreenHeight / 2;
  int requestedScale = 0;
  HostWindowPlace nextPlace = {};  // where the next window opens, when set
  // The window's size and place when it was last not full screen.
  HostWindowPlace windowed = {};
  bool scaleLoweredSaid = false;  // said once, not again when the window opens again
};

SdlHostState kSdlHostState;

bool HasDisplay() {
  return SystemHasDisplay();
}

bool StartVideo() {
  if (kSdlHostState.videoReady) return true;
  // Our own handlers deal with SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The click that brings the window forward is a click like any other.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SetSystemVideoHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL falls back to windows nobody can see; those are no display.
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // On X11 the window surface is then a plain shared-memory image; an
  // accelerated one brings up a whole GL stack (about 90 MB and 100 ms more)
  // to show 640x480. Drivers without a plain one (Wayland) keep SDL's way.
  if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::lock_guard lock(kSdlHostState.wakeMutex);
  if (kSdlHostState.wakeEventType == 0) kSdlHostState.wakeEventType = SDL_RegisterEvents(1);
  kSdlHostState.programThread = std::this_thread::get_id();
  kSdlHostState.wakeReady = true;
  kSdlHostState.videoReady = true;
  return true;
}

constexpr const char* kScaleLoweredFormat =
    "tavrel: scale %d does not fit the screen (%dx%d); using scale %d\n";

// The largest integer scale at which the picture fits w x h, at least 1.
int ScaleThatFits(int w, int h) {
  return std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
}

// The largest scale up to limit whose window fits the usable part of the
// screen; 1 when not even that fits.
int LargestFittingScale(int limit, const SDL_Rect& usable) {
  return std::min(limit, ScaleThatFits(usable.w, usable.h));
}

// The scale asked for, lowered (with a word on stderr) when the window would
// not fit the screen; without one, the largest that fits.
int ChooseScale() {
  SDL_Rect usable;
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (kSdlHostState.requestedScale <= 0) return known ? ScaleThatFits(usable.w, usable.h) : 1;
  if (!known) return kSdlHostState.requestedScale;
  const int scale = LargestFittingScale(kSdlHostState.requestedScale, usable);
  if (scale != kSdlHostState.requestedScale && !kSdlHostState.scaleLoweredSaid) {
    std::fprintf(stderr, kScaleLoweredFormat, kSdlHostState.requestedScale, usable.w, usable.h,
                 scale);
    kSdlHostState.scaleLoweredSaid = true;
  }
  return scale;
}

Clock::duration RefreshInterval() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(kSdlHostState.window.window);
  int rate = 60;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    rate = mode.refresh_rate;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void DestroyWindow() {
  StopX11Scaling();
  StopX11Image();
  if (kSdlHostState.window.window) SDL_DestroyWindow(kSdlHostState.window.window);
  SyncX11Errors();
  kSdlHostState.window = SdlWindow{};
}

void MapPalette(const SDL_PixelFormat* format) {
  for (int i = 0; i < 16; ++i)
    kSdlHostState.window.palette[i] =
        SDL_MapRGB(format, kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue);
}

// The display connection the wait polls, and the wake pipe (made once).
void WatchX11Connection(SDL_Window* window) {
  const int connection = X11ConnectionOf(window);
  std::lock_guard lock(kSdlHostState.wakeMutex);
  kSdlHostState.x11Connection = -1;
  if (connection < 0) return;
  if (!MakeX11WakePipe()) return;
  kSdlHostState.x11Connection = connection;
}

// The image the picture is drawn into when the server does not scale it.
SDL_Surface* WindowImage() {
  SdlWindow& w = kSdlHostState.window;
  if (!w.ownImage) return SDL_GetWindowSurface(w.window);
  int width, height;
  SDL_GetWindowSize(w.window, &width, &height);
  return X11WindowImage(width, height);
}

// The picture's place and size in the window, when the server does not
// scale it.
SDL_Rect PictureInWindow() {
  const SdlWindow& w = kSdlHostState.window;
  return SDL_Rect{w.offsetX, w.offsetY, kScreenWidth * w.imageScale, kScreenHeight * w.imageScale};
}

// The picture at scale, centred in the window as it is now: scaled by the X
// server where it can, else into the window's own image on X11 or SDL's
// window surface. False when none gives an image to draw into.
bool PlacePicture(int scale) {
  SdlWindow& w = kSdlHostState.window;
  int width, height;
  SDL_GetWindowSize(w.window, &width, &height);
  w.offsetX = std::max(0, (width - kScreenWidth * scale) / 2);
  w.offsetY = std::max(0, (height - kScreenHeight * scale) / 2);
  w.layoutDue = false;
  w.mustPresent = true;
  if (scale != w.scale || !w.serverScales) {
    w.serverScales = StartX11Scaling(w.window, scale);
    w.scale = scale;
  }
  if (w.serverScales) {
    SetX11PicturePlace(w.offsetX, w.offsetY, width, height);
    if (w.ownImage) StopX11Image();
    w.ownImage = false;
  } else if (!w.ownImage) {
    w.ownImage = StartX11Image(w.window);
  }
  SDL_Surface* surface = w.serverScales ? X11ScaledImage() : WindowImage();
  if (!surface && w.ownImage) {
    // No shared memory for an image this size: SDL's surface from now on.
    StopX11Image();
    w.ownImage = false;
    surface = SDL_GetWindowSurface(w.window);
  }
  if (!surface || surface->format->BytesPerPixel < 2) return false;
  w.imageScale = w.serverScales ? 1 : scale;
  MapPalette(surface->format);
  return true;
}

// After a resize or a change of full screen: the largest scale that fits
// the window now.
void PlacePictureInWindow() {
  int width, height;
  SDL_GetWindowSize(kSdlHostState.window.window, &width, &height);
  PlacePicture(ScaleThatFits(width, height));
}

// A place kept from before, where it is still on a display: a scale asked
// for on the command line wins over its size.
bool UsablePlace(const HostWindowPlace& place) {
  if (!place.set || kSdlHostState.requestedScale > 0) return false;
  const SDL_Point corner = {place.x, place.y};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&corner, &bounds) &&
        place.width <= bounds.w && place.height <= bounds.h)
      return true;
  }
  return false;
}

bool OpenWindow() {
  if (kSdlHostState.window.window) return true;
  if (!HasDisplay() || !StartVideo()) return false;
  const HostWindowPlace place = kSdlHostState.nextPlace;
  const bool placed = UsablePlace(place);
  int scale = ChooseScale();
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int width = kScreenWidth * scale, height = kScreenHeight * scale;
  if (placed) {
    kSdlHostState.windowed = place;
    x = place.x;
    y = place.y;
    width = place.width;
    height = place.height;
    scale = ScaleThatFits(width, height);
  }
  kSdlHostState.window.window = SDL_CreateWindow(
      "Tavrel", x, y, width, height,
      SDL_WINDOW_RESIZABLE | (placed && place.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!kSdlHostState.window.window) return false;
  // Errors are ours to take before the first request of our own.
  WatchX11Window(kSdlHostState.window.window);
  SDL_SetWindowMinimumSize(kSdlHostState.window.window, kScreenWidth, kScreenHeight);
  kSdlHostState.window.scale = 0;
  if (!PlacePicture(scale)) {
    DestroyWindow();
    return false;
  }
  WatchX11Connection(kSdlHostState.window.window);
  kSdlHostState.window.refreshInterval = RefreshInterval();
  kSdlHostState.buttons = 0;
  SDL_StartTextInput();
  return true;
}

// Where the window is, for the options file: its windowed size and place
// also while it is full screen.
HostWindowPlace WindowPlace() {
  SDL_Window* window = kSdlHostState.window.window;
  if (!window) return {};
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  HostWindowPlace place = kSdlHostState.windowed;
  if (!full) {
    place.set = true;
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.width, &place.height);
  }
  place.fullScreen = full;
  return place;
}

void PlaceNextWindow(const HostWindowPlace& place) {
  kSdlHostState.nextPlace = place;
}

void CloseWindow() {
  if (!kSdlHostState.window.window) return;
  {
    std::lock_guard lock(kSdlHostState.wakeMutex);
    kSdlHostState.x11Connection = -1;
  }
  SDL_StopTextInput();
  DestroyWindow();
}

void UpdatePointer() {
  if (!kSdlHostState.window.window || kSdlHostState.window.gone) return;
  const int shown = MousePointerVisible() ? 1 : 0;
  if (shown == kSdlHostState.window.cursorShown) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  kSdlHostState.window.cursorShown = shown;
}

// Writes one pixel value of the surface's size (2, 3 or 4 bytes).
void StorePixel(uint8_t* at, int bytes, Uint32 value) {
  if (bytes == 4)
    std::memcpy(at, &value, 4);
  else if (bytes == 2) {
    const auto v16 = static_cast<Uint16>(value);
    std::memcpy(at, &v16, 2);
  } else {
    const uint8_t b[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16)};
    if (SDL_BYTEORDER == SDL_BIG_ENDIAN)
      at[0] = b[2], at[1] = b[1], at[2] = b[0];
    else
      at[0] = b[0], at[1] = b[1], at[2] = b[2];
  }
}

// Colour numbers (0 to 15) two to a byte, as the record of what is shown.
void PackRow(const uint8_t* colours, uint8_t* packed) {
  for (int x = 0; x < kScreenWidth / 2; ++x)
    packed[x] = static_cast<uint8_t>((colours[2 * x] & 15) | (colours[2 * x + 1] & 15) << 4);
}

bool RowShown(int y) {
  uint8_t packed[kScreenWidth / 2];
  PackRow(SurfacePixels() + y * kScreenWidth, packed);
  return std::memcmp(packed, kSdlHostState.window.shown[y], sizeof packed) == 0;
}

// Converts rows [first, end) of the framebuffer through the palette into the
// window's image, each pixel a square of the image's scale; framebuffer row
// `origin` goes to the image's first row (the band sent to the X server holds
// a few rows). The image may be smaller than the picture (it is then cut off).
void ConvertRows(SDL_Surface* surface, int first, int end, int origin) {
  const int scale = kSdlHostState.window.imageScale;
  const int bytes = surface->format->BytesPerPixel;
  const int left = kSdlHostState.window.serverScales ? 0 : kSdlHostState.window.offsetX;
  const int above = kSdlHostState.window.serverScales ? 0 : kSdlHostState.window.offsetY;
  const int width = std::clamp((surface->w - left) / scale, 0, kScreenWidth);
  auto* base = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(left) * bytes;
  for (int y = first; y < end; ++y) {
    PackRow(SurfacePixels() + y * kScreenWidth, kSdlHostState.window.shown[y]);
    const int top = above + (y - origin) * scale;
    if (top + scale > surface->h) break;
    uint8_t* out = base + static_cast<ptrdiff_t>(top) * surface->pitch;
    const uint8_t* colours = (SurfacePixels() + y * kScreenWidth);
    if (bytes == 4) {
      auto* row = reinterpret_cast<Uint32*>(out);
      for (int x = 0; x < width; ++x)
        for (int i = 0; i < scale; ++i)
          row[x * scale + i] = kSdlHostState.window.palette[colours[x] & 15];
    } else {
      for (int x = 0; x < width; ++x)
        for (int i = 0; i < scale; ++i)
          StorePixel(out + (x * scale + i) * bytes, bytes,
                     kSdlHostState.window.palette[colours[x] & 15]);
    }
    const size_t rowBytes = static_cast<size_t>(width * scale * bytes);
    for (int i = 1; i < scale; ++i) std::memcpy(out + i * surface->pitch, out, rowBytes);
  }
}

// SDL's window surface black around the picture.
void FillBorders(SDL_Surface* surface, const SDL_Rect& picture) {
  const int right = picture.x + picture.w, bottom = picture.y + picture.h;
  const SDL_Rect borders[4] = {
      {0, 0, surface->w, picture.y},
      {0, bottom, surface->w, surface->h - bottom},
      {0, picture.y, picture.x, picture.h},
      {right, picture.y, surface->w - right, picture.h},
  };
  SDL_FillRects(surface, borders, 4, kSdlHostState.window.palette[0]);
}

// Past this many separate runs of changed rows, one update of the whole
// window costs less than the requests for each run.
constexpr int kMostRowRuns = 16;

// Converts what changed since the last present into the window surface and
// sends those rows to the display: each run of changed rows as one band, or
// the whole window when everything must be drawn again or the runs are many.
void UpdateWindowRows(bool everything) {
  SDL_Surface* const scaled = X11ScaledImage();
  const bool ownImage = kSdlHostState.window.ownImage;
  SDL_Surface* surface = scaled ? scaled : WindowImage();
  if (!surface) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const SDL_Rect picture = PictureInWindow();
  // Black where the picture leaves room, once after a resize or an expose:
  // the X server paints it into the window, without the image.
  if (everything && ownImage) FillX11ImageBorders(picture);
  if (everything && !scaled && !ownImage) FillBorders(surface, picture);
  const int left = scaled ? 0 : kSdlHostState.window.offsetX;
  const int above = scaled ? 0 : kSdlHostState.window.offsetY;
  const int bandWidth = scaled ? surface->w : kScreenWidth * kSdlHostState.window.imageScale;
  SDL_Rect bands[kMostRowRuns];
  int count = 0;
  bool whole = everything;
  for (int y = 0; y < kScreenHeight;) {
    if (!everything && RowShown(y)) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < kScreenHeight && (everything || !RowShown(end))) ++end;
    if (scaled) {
      // Through the band, a few rows at a time.
      for (int row = y; row < end; row += kX11BandRows) {
        const int rows = std::min(kX11BandRows, end - row);
        ConvertRows(surface, row, row + rows, row);
        SendX11Band(row, rows);
      }
    } else {
      ConvertRows(surface, y, end, 0);
    }
    if (count < kMostRowRuns)
      bands[count] = SDL_Rect{left, above + y * kSdlHostState.window.imageScale, bandWidth,
                              (end - y) * kSdlHostState.window.imageScale};
    else
      whole = true;
    ++count;
    y = end;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (scaled) {
    const SDL_Rect all = {0, 0, kScreenWidth, kScreenHeight};
    if (everything) FillX11Borders();
    if (whole || count > 0) ShowX11ScaledRows(whole ? &all : bands, whole ? 1 : count);
  } else if (ownImage) {
    if (whole || count > 0) ShowX11ImageRects(whole ? &picture : bands, whole ? 1 : count);
  } else if (whole)
    SDL_UpdateWindowSurface(kSdlHostState.window.window);
  else if (count > 0)
    SDL_UpdateWindowSurfaceRects(kSdlHostState.window.window, bands, count);
}

// Shows the surface when it changed, at most once per display refresh; a
// change held back is shown by one of the next passes of the idle wait.
void Present() {
  if (!kSdlHostState.window.window || kSdlHostState.window.gone) return;
  UpdatePointer();
  if (kSdlHostState.window.layoutDue) PlacePictureInWindow();
  if (!kSdlHostState.window.mustPresent &&
      SurfaceGeneration() == kSdlHostState.window.presentedGeneration)
    return;
  const Clock::time_point now = Clock::now();
  if (!kSdlHostState.window.mustPresent &&
      now - kSdlHostState.window.lastPresent < kSdlHostState.window.refreshInterval)
    return;
  const bool everything = kSdlHostState.window.mustPresent;
  kSdlHostState.window.presentedGeneration = SurfaceGeneration();
  kSdlHostState.window.mustPresent = false;
  kSdlHostState.window.lastPresent = now;
  UpdateWindowRows(everything);
}

uint16_t ButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;  // extra buttons are not mouse buttons to the program
  }
}

// Window pixels to the screen's 640x480, through the picture's place and
// scale; false for a point on the black around the picture.
bool MovePointer(Sint32 x, Sint32 y) {
  const SdlWindow& w = kSdlHostState.window;
  const int scale = std::max(1, w.scale);
  const Sint32 px = x - w.offsetX, py = y - w.offsetY;
  const bool inside = px >= 0 && py >= 0 && px < kScreenWidth * scale && py < kScreenHeight * scale;
  kSdlHostState.mouseX =
      static_cast<int16_t>(std::clamp<Sint32>(px < 0 ? 0 : px / scale, 0, kScreenWidth - 1));
  kSdlHostState.mouseY =
      static_cast<int16_t>(std::clamp<Sint32>(py < 0 ? 0 : py / scale, 0, kScreenHeight - 1));
  return inside;
}

// F11 and Alt+Enter: full screen (the desktop's own mode) and back.
void ToggleFullScreen() {
  SDL_Window* window = kSdlHostState.window.window;
  if (!window) return;
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) kSdlHostState.windowed = WindowPlace();
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  kSdlHostState.window.layoutDue = true;
}

bool TogglesFullScreen(const SDL_KeyboardEvent& key) {
  return key.keysym.sym == SDLK_F11 ||
         (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0);
}

void PushKey(uint8_t code) {
  PushKeyCode(code);
}

void HandleKey(const SDL_KeyboardEvent& key) {
  if (TogglesFullScreen(key)) {
    if (!key.repeat) ToggleFullScreen();
    return;
  }
  KeyMapping mapping = {KeyKind::None, 0};
  if ((key.keysym.mod & KMOD_CTRL) != 0)
    mapping = MapSdlControlKey(key.keysym.sym, (key.keysym.mod & KMOD_SHIFT) != 0);
  if (mapping.kind == KeyKind::None)
    mapping = MapSdlKey(key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
  switch (mapping.kind) {
    case KeyKind::Code:
      PushKeyCode(mapping.code);
      break;
    case KeyKind::Extended:
      PushExtendedKey(mapping.code);
      break;
    case KeyKind::InstrumentKey:
      if (!key.repeat) HostInstrumentKey();
      break;
    case KeyKind::None:
      break;
  }
}

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      HostRequestClose();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) HostRequestClose();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)
        kSdlHostState.window.mustPresent = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) kSdlHostState.window.layoutDue = true;
      break;
    case SDL_MOUSEMOTION:
      MovePointer(event.motion.x, event.motion.y);
      PushMouseState(kSdlHostState.buttons, kSdlHostState.mouseX, kSdlHostState.mouseY);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint16_t bit = ButtonBit(event.button.button);
      if (bit == 0) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const Sint32 bx = event.button.x, by = event.button.y;
      // A press on the black around the picture is no click; the release
      // of a press that was one always comes.
      if (down && !MovePointer(bx, by)) break;
      if (!down && (kSdlHostState.buttons & bit) == 0) break;
      if (down)
        kSdlHostState.buttons |= bit;
      else
        kSdlHostState.buttons &= static_cast<uint16_t>(~bit);
      MovePointer(bx, by);
      PushMouseState(kSdlHostState.buttons, kSdlHostState.mouseX, kSdlHostState.mouseY);
      break;
    }
    case SDL_DROPFILE:
      if (event.drop.file) {
        // Where the pointer is now: the drop's place (SDL gives none).
        int gx, gy, wx, wy;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(kSdlHostState.window.window, &wx, &wy);
        MovePointer(gx - wx, gy - wy);
        HostPushDrop(event.drop.file, kSdlHostState.mouseX, kSdlHostState.mouseY);
        SDL_free(event.drop.file);
      }
      break;
    case SDL_MOUSEWHEEL: {
      const Sint32 notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (notches != 0)
        PushMouseWheel(kSdlHostState.buttons, kSdlHostState.mouseX, kSdlHostState.mouseY,
                       static_cast<int>(notches));
      break;
    }
    case SDL_KEYDOWN:
      SetCtrlHeld((event.key.keysym.mod & KMOD_CTRL) != 0);
      HandleKey(event.key);
      break;
    case SDL_KEYUP:
      SetCtrlHeld((event.key.keysym.mod & KMOD_CTRL) != 0);
      break;
    case SDL_TEXTINPUT:
      MapTypedText(event.text.text, PushKey, [] { PushExtendedKey(kScanNoCode); });
      break;
    default:
      if (event.type == kSdlHostState.wakeEventType) kSdlHostState.wakePending = false;
      break;
  }
}

void NoteWindowGone() {
  if (!TakeX11WindowGone() || !kSdlHostState.window.window) return;
  kSdlHostState.window.gone = true;
  HostRequestQuit();
}

void PumpEvents() {
  if (!kSdlHostState.videoReady) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  NoteWindowGone();
  UpdatePointer();
}

// Microseconds until a change held back by Present may be shown; -1 when
// nothing is held back.
int PresentDueInMicros() {
  if (!kSdlHostState.window.window || kSdlHostState.window.gone) return -1;
  if (!kSdlHostState.window.mustPresent &&
      SurfaceGeneration() == kSdlHostState.window.presentedGeneration)
    return -1;
  const auto due =
      kSdlHostState.window.lastPresent + kSdlHostState.window.refreshInterval - Clock::now();
  return std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::microseconds>(due).count()));
}
constexpr int kShortestPresentWaitMicros = 1000;

// Without a window (not yet open, or closed for a while) the wait is a
// condition that Wake signals: SDL's own wait would poll every millisecond.
void WaitWithoutWindow(int timeoutMicros) {
  std::unique_lock lock(kSdlHostState.wakeMutex);
  const auto woken = [] { return kSdlHostState.wokenWithoutWindow; };
  if (timeoutMicros == kWaitForever)
    kSdlHostState.wakeArrived.wait(lock, woken);
  else
    kSdlHostState.wakeArrived.wait_for(lock, std::chrono::microseconds(timeoutMicros), woken);
  kSdlHostState.wokenWithoutWindow = false;
}

// Events SDL already holds, or Xlib has read (a present's sync reads them),
// end the wait at once; else the connection and the wake pipe are polled.
void WaitOnX11Connection(int timeoutMicros) {
  SDL_Event event;
  bool any = false;
  while (SDL_PollEvent(&event)) {
    HandleEvent(event);
    any = true;
  }
  if (!any && !X11EventsHeld(kSdlHostState.window.window)) {
    PollX11Connection(kSdlHostState.x11Connection, timeoutMicros);
  }
  DrainX11Wakes();
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

void WaitForInput(int timeoutMicros) {
  if (const int due = PresentDueInMicros(); due >= 0) {
    const int presentWait = std::max(due, kShortestPresentWaitMicros);
    timeoutMicros =
        timeoutMicros == kWaitForever ? presentWait : std::min(timeoutMicros, presentWait);
  }
  if (!kSdlHostState.videoReady || !kSdlHostState.window.window) {
    WaitWithoutWindow(timeoutMicros);
    if (kSdlHostState.videoReady) PumpEvents();
    return;
  }
  // Takes the events that ended the wait, so that an idle pass costs one
  // look at the display connection and no more.
  SDL_Event event;
  if (kSdlHostState.x11Connection >= 0) {
    WaitOnX11Connection(timeoutMicros);
  } else if (SDL_WaitEventTimeout(&event, timeoutMicros == kWaitForever
                                              ? kWaitForever
                                              : (timeoutMicros + 999) / 1000)) {
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
  NoteWindowGone();
  UpdatePointer();
}

void Wake() {
  std::lock_guard lock(kSdlHostState.wakeMutex);
  kSdlHostState.wokenWithoutWindow = true;  // for a wait with no window to take events from
  kSdlHostState.wakeArrived.notify_all();
  // The program's own thread is never blocked while it pushes input.
  if (!kSdlHostState.wakeReady || std::this_thread::get_id() == kSdlHostState.programThread) return;
  if (kSdlHostState.x11Connection >= 0) {
    SendX11Wake();
    return;
  }
  if (kSdlHostState.wakePending.exchange(true)) return;
  SDL_Event event = {};
  event.type = kSdlHostState.wakeEventType;
  if (SDL_PushEvent(&event) != 1) kSdlHostState.wakePending = false;
}

[[noreturn]] void ExitProcess(int status) {
  {
    std::lock_guard lock(kSdlHostState.wakeMutex);
    kSdlHostState.wakeReady = false;
  }
  // SDL's shutdown puts Xlib's default error handler back before it closes
  // the display, and an X error still on its way (a window destroyed since,
  // after the shell or from outside) then ends the process with status 1.
  // The process ends here anyway, so the display is left to close with it.
  CloseWindow();
  SyncX11Errors();
  kSdlHostState.videoReady = false;
  std::exit(status);
}

}  // namespace

const HostBackend kSdlHost = {"sdl",      OpenWindow,      CloseWindow, Present,
                              PumpEvents, WaitForInput,    Wake,        ExitProcess,
                              nullptr,    PlaceNextWindow, WindowPlace};

void SetSdlHostScale(int scale) {
  kSdlHostState.requestedScale = scale;
  kSdlHostState.scaleLoweredSaid = false;
}
