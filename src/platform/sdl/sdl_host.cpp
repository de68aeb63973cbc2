#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/x11_errors.h"
#include "platform/surface.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Clock::duration refreshInterval{};
  Clock::time_point lastPresent{};
  uint32_t presentedGeneration = 0;
  bool mustPresent = true;  // nothing shown yet, or the window was exposed
  bool gone = false;        // destroyed from outside; the program is quitting
  int cursorShown = -1;     // as last told to SDL; -1 unknown
};

SdlWindow gWindow;
bool gVideoReady = false;
Uint32 gWakeEventType = 0;
std::thread::id gProgramThread;

// Wakes are pushed from MIDI threads; SDL must not be shut down under them.
std::mutex gWakeMutex;
bool gWakeReady = false;
std::atomic<bool> gWakePending{false};  // at most one wake event queued

uint16_t gButtons = 0;  // driver-style bits: 1 left, 2 right, 4 middle
int16_t gMouseX = kScreenWidth / 2, gMouseY = kScreenHeight / 2;

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

bool StartVideo() {
  if (gVideoReady) return true;
  // Our own handlers deal with SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The click that brings the window forward is a click like any other.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL falls back to windows nobody can see; those are no display.
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  std::lock_guard lock(gWakeMutex);
  if (gWakeEventType == 0) gWakeEventType = SDL_RegisterEvents(1);
  gProgramThread = std::this_thread::get_id();
  gWakeReady = true;
  gVideoReady = true;
  return true;
}

int gRequestedScale = 0;

int ChooseScale() {
  if (gRequestedScale > 0) return gRequestedScale;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  for (int scale = 3; scale > 1; --scale)
    if (kScreenWidth * scale <= usable.w && kScreenHeight * scale <= usable.h) return scale;
  return 1;
}

Clock::duration RefreshInterval() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(gWindow.window);
  int rate = 60;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    rate = mode.refresh_rate;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void DestroyWindow() {
  if (gWindow.texture) SDL_DestroyTexture(gWindow.texture);
  if (gWindow.renderer) SDL_DestroyRenderer(gWindow.renderer);
  if (gWindow.window) SDL_DestroyWindow(gWindow.window);
  SyncX11Errors();
  gWindow = SdlWindow{};
}

bool OpenWindow() {
  if (gWindow.window) return true;
  if (!HasDisplay() || !StartVideo()) return false;
  const int scale = ChooseScale();
  gWindow.window = SDL_CreateWindow("Tavrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    kScreenWidth * scale, kScreenHeight * scale, 0);
  if (gWindow.window) {
    gWindow.renderer = SDL_CreateRenderer(gWindow.window, -1, 0);
    if (!gWindow.renderer)
      gWindow.renderer = SDL_CreateRenderer(gWindow.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (gWindow.renderer) {
    // Mouse events then arrive in 640x480 pixels whatever the scale.
    SDL_RenderSetLogicalSize(gWindow.renderer, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(gWindow.renderer, SDL_TRUE);
    gWindow.texture = SDL_CreateTexture(gWindow.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  if (!gWindow.texture) {
    DestroyWindow();
    return false;
  }
  WatchX11Window(gWindow.window);
  gWindow.refreshInterval = RefreshInterval();
  gButtons = 0;
  SDL_StartTextInput();
  return true;
}

void CloseWindow() {
  if (!gWindow.window) return;
  SDL_StopTextInput();
  DestroyWindow();
}

void UpdatePointer() {
  if (!gWindow.window || gWindow.gone) return;
  const int shown = MousePointerVisible() ? 1 : 0;
  if (shown == gWindow.cursorShown) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  gWindow.cursorShown = shown;
}

void UploadSurface() {
  void* pixels;
  int pitch;
  if (SDL_LockTexture(gWindow.texture, nullptr, &pixels, &pitch) != 0) return;
  uint32_t argb[16];
  for (int i = 0; i < 16; ++i)
    argb[i] = 0xFF000000u | (kVgaPalette[i].red << 16) | (kVgaPalette[i].green << 8) |
              kVgaPalette[i].blue;
  const uint8_t* surface = SurfacePixels();
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x) row[x] = argb[surface[y * kScreenWidth + x] & 15];
  }
  SDL_UnlockTexture(gWindow.texture);
}

// Shows the surface when it changed, at most once per display refresh; a
// change held back is shown by one of the next passes of the idle wait.
void Present() {
  if (!gWindow.window || gWindow.gone) return;
  UpdatePointer();
  if (!gWindow.mustPresent && SurfaceGeneration() == gWindow.presentedGeneration) return;
  const Clock::time_point now = Clock::now();
  if (!gWindow.mustPresent && now - gWindow.lastPresent < gWindow.refreshInterval) return;
  gWindow.presentedGeneration = SurfaceGeneration();
  gWindow.mustPresent = false;
  gWindow.lastPresent = now;
  UploadSurface();
  SDL_RenderClear(gWindow.renderer);
  SDL_RenderCopy(gWindow.renderer, gWindow.texture, nullptr, nullptr);
  SDL_RenderPresent(gWindow.renderer);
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

void MovePointer(Sint32 x, Sint32 y) {
  gMouseX = static_cast<int16_t>(std::clamp<Sint32>(x, 0, kScreenWidth - 1));
  gMouseY = static_cast<int16_t>(std::clamp<Sint32>(y, 0, kScreenHeight - 1));
}

void PushKey(uint8_t code) {
  PushKeyCode(code);
}

void HandleKey(const SDL_KeyboardEvent& key) {
  const KeyMapping mapping = MapSdlKey(key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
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
      HostRequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) HostRequestQuit();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)
        gWindow.mustPresent = true;
      break;
    case SDL_MOUSEMOTION:
      MovePointer(event.motion.x, event.motion.y);
      PushMouseState(gButtons, gMouseX, gMouseY);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint16_t bit = ButtonBit(event.button.button);
      if (bit == 0) break;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        gButtons |= bit;
      else
        gButtons &= static_cast<uint16_t>(~bit);
      MovePointer(event.button.x, event.button.y);
      PushMouseState(gButtons, gMouseX, gMouseY);
      break;
    }
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      MapTypedText(event.text.text, PushKey);
      break;
    default:
      if (event.type == gWakeEventType) gWakePending = false;
      break;
  }
}

void NoteWindowGone() {
  if (!TakeX11WindowGone() || !gWindow.window) return;
  gWindow.gone = true;
  HostRequestQuit();
}

void PumpEvents() {
  if (!gVideoReady) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  NoteWindowGone();
  UpdatePointer();
}

// Milliseconds until a change held back by Present may be shown; -1 when
// nothing is held back.
int PresentDueInMs() {
  if (!gWindow.window || gWindow.gone) return -1;
  if (!gWindow.mustPresent && SurfaceGeneration() == gWindow.presentedGeneration) return -1;
  const auto due = gWindow.lastPresent + gWindow.refreshInterval - Clock::now();
  return std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due).count()));
}

void WaitForInput(int timeoutMs) {
  if (const int due = PresentDueInMs(); due >= 0) timeoutMs = std::min(timeoutMs, std::max(due, 1));
  if (!gVideoReady) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return;
  }
  // Takes the events that ended the wait, so that an idle pass costs one
  // look at the display connection and no more.
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs)) {
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
  NoteWindowGone();
  UpdatePointer();
}

void Wake() {
  if (gWakePending.exchange(true)) return;
  std::lock_guard lock(gWakeMutex);
  // The program's own thread is never blocked while it pushes input.
  if (!gWakeReady || std::this_thread::get_id() == gProgramThread) {
    gWakePending = false;
    return;
  }
  SDL_Event event = {};
  event.type = gWakeEventType;
  if (SDL_PushEvent(&event) != 1) gWakePending = false;
}

[[noreturn]] void ExitProcess(int status) {
  {
    std::lock_guard lock(gWakeMutex);
    gWakeReady = false;
  }
  // SDL's shutdown puts Xlib's default error handler back before it closes
  // the display, and an X error still on its way (a window destroyed since,
  // after the shell or from outside) then ends the process with status 1.
  // The process ends here anyway, so the display is left to close with it.
  CloseWindow();
  SyncX11Errors();
  gVideoReady = false;
  std::exit(status);
}

}  // namespace

const HostBackend kSdlHost = {"sdl",      OpenWindow,   CloseWindow, Present,
                              PumpEvents, WaitForInput, Wake,        ExitProcess};

void SetSdlHostScale(int scale) {
  gRequestedScale = scale;
}
