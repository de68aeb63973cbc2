// The window at the sizes of today's screens (it needs a display as large:
// bench/run gives it a 3840x2160 Xvfb): the picture placed again and drawn
// whole after a resize, and a present per frame, in a window the size of a
// 1080p and of a 4K screen (as full screen makes it), the picture at the
// largest integer scale that fits. Medians of the present call, and of the
// present with the X server's drawing of it done (a round trip after it).
// On a server without RENDER (bench/run gives it a second Xvfb with the
// extension off) the same rows measure the fallback, the window's image in
// shared memory (SDL's window surface where there is none), and say so in
// their heading. The server's own part, its draw of the whole picture with
// nothing sent, is the floor under the drawn rows.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/palette.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/x11_image.h"
#include "platform/sdl/x11_scaled.h"
#include "platform/surface.h"

#if TAVREL_BENCH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {

constexpr int kRuns = 40;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 100; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

bool ResizeTo(SDL_Window* window, int w, int h) {
  SDL_SetWindowSize(window, w, h);
  for (int i = 0; i < 200; ++i) {
    GetHostBackend()->pumpEvents();
    int ww, wh;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww == w && wh == h) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Waits until the X server has done what it was asked (a round trip).
void SyncServer(SDL_Window* window) {
#if TAVREL_BENCH_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    XSync(info.info.x11.display, False);
#else
  (void)window;
#endif
}

// The server's draw of the whole picture from what it holds already: the
// scaled composite, or the put of the window's image.
double TimedServerDrawMs(SDL_Window* window, int scale) {
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  const SDL_Rect picture = {(w - kScreenWidth * scale) / 2, (h - kScreenHeight * scale) / 2,
                            kScreenWidth * scale, kScreenHeight * scale};
  const SDL_Rect all = {0, 0, kScreenWidth, kScreenHeight};
  SyncServer(window);
  const auto start = std::chrono::steady_clock::now();
  if (X11ScaledImage())
    ShowX11ScaledRows(&all, 1);
  else
    ShowX11ImageRects(&picture, 1);
  SyncServer(window);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double TimedPresentMs(SDL_Window* drawn = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  GetHostBackend()->present();
  if (drawn) SyncServer(drawn);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void Paint(int frame, bool whole) {
  const int first = whole ? 0 : 200, end = whole ? kScreenHeight : 220;
  for (int y = first; y < end; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      PutPixel(x, y, static_cast<uint8_t>((x / 8 + y + frame) % 16));
}

}  // namespace

int main() {
  SetHostBackend(&kSdlHost);
  ResetSurface();
  SetSdlHostScale(1);
  if (!HostOpenWindow()) {
    std::printf("window sizes: not measured (no display)\n");
    return 0;
  }
  SDL_Window* window = TheWindow();
  SDL_Rect bounds;
  SDL_GetDisplayBounds(0, &bounds);
  SDL_SetWindowPosition(window, 0, 0);
  struct Size {
    const char* name;
    int w, h;
  } sizes[] = {{"1080p", 1920, 1080}, {"4K", 3840, 2160}};
  for (const Size& size : sizes) {
    if (size.w > bounds.w || size.h > bounds.h) {
      std::printf("%s window: not measured (the display is %dx%d)\n", size.name, bounds.w,
                  bounds.h);
      continue;
    }
    const int scale = std::min(size.w / kScreenWidth, size.h / kScreenHeight);
    std::vector<double> resize, whole, band, wholeDrawn, serverDraw;
    for (int run = 0; run < kRuns; ++run) {
      // A step of the window's edge, as a drag gives: then back, at the same scale.
      const int dw = run % 2 ? 0 : -16;
      if (!ResizeTo(window, size.w + dw, size.h + dw)) break;
      Paint(run, true);
      resize.push_back(TimedPresentMs(window));
    }
    for (int frame = 0; frame < kRuns; ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(17));  // a refresh apart
      Paint(frame, frame % 2 == 0);
      // The server caught up first: on a busy machine it can lag a frame
      // behind, and its backlog is not the present's cost.
      SyncServer(window);
      (frame % 2 == 0 ? whole : band).push_back(TimedPresentMs());
    }
    for (int frame = 0; frame < kRuns / 2; ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(17));
      SyncServer(window);
      Paint(frame, true);
      wholeDrawn.push_back(TimedPresentMs(window));
    }
    for (int frame = 0; frame < kRuns / 2; ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(17));
      serverDraw.push_back(TimedServerDrawMs(window, scale));
    }
    if (resize.empty()) {
      std::printf("%s window: not measured (the window keeps its size)\n", size.name);
      continue;
    }
    // The band exists only while the server scales the picture.
    if (X11ScaledImage())
      std::printf("%s window (scale %d):\n", size.name, scale);
    else
      std::printf("%s window surface (scale %d, no X RENDER):\n", size.name, scale);
    std::printf("  resize redraw, drawn by the server: %.2f ms (target <= 16 ms)\n",
                Median(resize));
    std::printf("  present whole screen: %.2f ms (target <= 2 ms)\n", Median(whole));
    std::printf("  present hover band: %.2f ms (target <= 2 ms)\n", Median(band));
    std::printf("  present whole screen, drawn by the server: %.2f ms\n", Median(wholeDrawn));
    std::printf("  the server's draw of the whole picture alone: %.2f ms\n", Median(serverDraw));
  }
  HostCloseWindow();
  return 0;
}
