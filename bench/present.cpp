// What a present costs in a real window (it needs a display; bench/run gives
// it one on Xvfb): the program's way, the surface converted into the window's
// image with only the changed rows sent (to the X server a band of rows at a
// time, which it scales into the window), beside an accelerated SDL renderer
// (a streaming texture scaled by the GPU, llvmpipe on machines without one)
// doing the same. For a change of the whole screen and for a hover change (a
// band of 20 rows), at scales 1 and 2 where they fit: the median time of the
// present call and the processor time of the whole process per frame (the
// renderer's threads included), with their ratio.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/palette.h"
#include "platform/sdl/sdl_host.h"
#include "platform/surface.h"

namespace {

constexpr int kFrames = 120;
constexpr int kHoverFirstRow = 200, kHoverRows = 20;

struct Cost {
  double callMicros;  // median of the present call
  double cpuMicros;   // process processor time per frame
};

double CpuMicros() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Changes what a frame changes: every pixel, or the hover band's.
void ChangeSurface(bool whole, int frame) {
  const uint8_t colour = frame % 2 ? kWhite : kBlack;
  if (whole)
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, colour);
  else
    for (int y = kHoverFirstRow; y < kHoverFirstRow + kHoverRows; ++y)
      for (int x = 100; x < 500; ++x) PutPixel(x, y, colour);
}

template <typename PresentFrame>
Cost Measure(bool whole, PresentFrame present) {
  std::vector<double> calls;
  double cpu = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // A display refresh apart, as the program presents at most once in one.
    std::this_thread::sleep_for(std::chrono::milliseconds(17));
    ChangeSurface(whole, frame);
    const double cpu0 = CpuMicros();
    const auto start = std::chrono::steady_clock::now();
    present();
    calls.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    cpu += CpuMicros() - cpu0;
  }
  // The renderer's threads may still be busy with the last frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::sort(calls.begin(), calls.end());
  return {calls[calls.size() / 2], cpu / kFrames};
}

Cost MeasureWindowSurface(int scale, bool whole) {
  SetSdlHostScale(scale);
  if (!HostOpenWindow()) return {-1, -1};
  GetHostBackend()->present();
  const Cost cost = Measure(whole, [] { GetHostBackend()->present(); });
  HostCloseWindow();
  return cost;
}

Cost MeasureRenderer(int scale, bool whole) {
  SDL_Window* window =
      SDL_CreateWindow("Tavrel renderer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth * scale, kScreenHeight * scale, 0);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth, kScreenHeight)
               : nullptr;
  Cost cost = {-1, -1};
  if (texture) {
    SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
    cost = Measure(whole, [&] {
      void* pixels;
      int pitch;
      if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
      for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < kScreenWidth; ++x) {
          const PaletteColour& c = kVgaPalette[GetPixel(x, y) & 15];
          row[x] = 0xFF000000u | (c.red << 16) | (c.green << 8) | c.blue;
        }
      }
      SDL_UnlockTexture(texture);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    });
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  return cost;
}

}  // namespace

int main() {
  SetHostBackend(&kSdlHost);
  ResetSurface();
  SetSdlHostScale(1);
  if (!HostOpenWindow()) {
    std::printf("present: not measured (no display)\n");
    return 0;
  }
  SDL_Rect usable;
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  HostCloseWindow();
  for (int scale = 1; scale <= 2; ++scale) {
    if (known && (kScreenWidth * scale > usable.w || kScreenHeight * scale > usable.h)) continue;
    for (const bool whole : {true, false}) {
      const Cost surface = MeasureWindowSurface(scale, whole);
      const Cost gl = MeasureRenderer(scale, whole);
      std::printf(
          "present at scale %d, %s: window surface %.0f us (processor %.0f us), accelerated "
          "renderer %.0f us (processor %.0f us); surface / renderer %.2f (processor %.2f)\n",
          scale, whole ? "whole screen" : "hover band", surface.callMicros, surface.cpuMicros,
          gl.callMicros, gl.cpuMicros, surface.callMicros / gl.callMicros,
          surface.cpuMicros / gl.cpuMicros);
      std::fflush(stdout);
    }
  }
  return 0;
}
