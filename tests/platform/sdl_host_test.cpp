#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/options.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "window/main_loop.h"

// Xlib last: its macros (None, Bool) would clash with the test framework.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

struct NoDisplayCase {
  const char* display;
  const char* videoDriver;
  const char* what;
};

TEST(SdlHost, NoRealDisplayMeansNoWindow) {
  const NoDisplayCase cases[] = {
      {nullptr, nullptr, "no DISPLAY"},
      {":4711", "dummy", "SDL's dummy driver"},
      {":4711", "offscreen", "SDL's offscreen driver"},
  };
  SetHostBackend(&kSdlHost);
  for (const NoDisplayCase& c : cases) {
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", c.videoDriver);
    EXPECT_FALSE(HostOpenWindow()) << c.what;
    EXPECT_FALSE(HostWindowOpen()) << c.what;
  }
}

[[noreturn]] void ThrowEnded(int status) {
  throw ProgramEnded{status};
}

TEST(SdlHost, StartingWithoutADisplayIsFatalError1) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ResetAllState();
  HostBackend probe = kSdlHost;  // the real window host, ending by exception
  probe.exitProcess = ThrowEnded;
  SetHostBackend(&probe);
  testing::internal::CaptureStdout();
  int status = -1;
  try {
    TavrelMain();
  } catch (const ProgramEnded& ended) {
    status = ended.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error 1 - Sorry this version only works on Vga\n\n");
}

// The rest needs a real display (not in CI).
class SdlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    ResetAllState();
    SetHostBackend(&kSdlHost);
    SetSdlHostScale(2);
    ASSERT_TRUE(HostOpenWindow());
    window_ = FindWindow();
  }
  void TearDown() override {
    HostCloseWindow();
    SetSdlHostScale(0);
    SetHostQuitHandler(nullptr);
    SetHostInstrumentKeyHandler(nullptr);
  }
  static SDL_Window* FindWindow() {
    for (Uint32 id = 1; id < 100; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }
  void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e = {};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void PushKey(SDL_Keycode key) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  // The scale a window of the requested scale gets on this display.
  static int FittingScale(int requested) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return requested;
    while (requested > 1 && (640 * requested > usable.w || 480 * requested > usable.h)) --requested;
    return requested;
  }
  int WindowScale() {
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    return w / 640;
  }
  // Presents what the surface holds now (a present waits for the display's
  // next refresh after the last).
  void PresentNow() {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    GetHostBackend()->present();
  }
  // Compares what the X server shows in the window with the surface, each
  // pixel a scale x scale square of its palette colour; the first difference.
  std::string DifferenceOnScreen() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return "not X11";
    const int scale = WindowScale();
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, 640 * scale,
                              480 * scale, AllPlanes, ZPixmap);
    if (!image) return "no image";
    std::string difference;
    for (int y = 0; y < 480 * scale && difference.empty(); ++y)
      for (int x = 0; x < 640 * scale; ++x) {
        const PaletteColour c = kVgaPalette[GetPixel(x / scale, y / scale) & 15];
        const unsigned long want =
            (static_cast<unsigned long>(c.red) << 16) | (c.green << 8) | c.blue;
        const unsigned long got = XGetPixel(image, x, y) & 0xFFFFFF;
        if (got != want) {
          difference = "window pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(got) + ", not " + std::to_string(want);
          break;
        }
      }
    XDestroyImage(image);
    return difference;
  }
  // The same over the whole window: the picture at scale with its top left
  // corner at (left, top), every other window pixel black.
  std::string DifferenceInWindow(int scale, int left, int top) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return "not X11";
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    XImage* image =
        XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) {
      XWindowAttributes a;
      XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a);
      return "no image of " + std::to_string(w) + "x" + std::to_string(h) + ", the window is " +
             std::to_string(a.width) + "x" + std::to_string(a.height);
    }
    std::string difference;
    for (int y = 0; y < h && difference.empty(); ++y)
      for (int x = 0; x < w; ++x) {
        const int px = x - left, py = y - top;
        const bool inside = px >= 0 && py >= 0 && px < 640 * scale && py < 480 * scale;
        const PaletteColour c =
            inside ? kVgaPalette[GetPixel(px / scale, py / scale) & 15] : PaletteColour{0, 0, 0};
        const unsigned long want =
            (static_cast<unsigned long>(c.red) << 16) | (c.green << 8) | c.blue;
        const unsigned long got = XGetPixel(image, x, y) & 0xFFFFFF;
        if (got != want) {
          difference = "window pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(got) + ", not " + std::to_string(want);
          break;
        }
      }
    XDestroyImage(image);
    return difference;
  }
  // Waits until the window has the size (the X server's answer comes as an
  // event), then presents.
  bool WaitForSize(int w, int h) {
    for (int i = 0; i < 100; ++i) {
      HostPumpEvents();
      int ww, wh;
      SDL_GetWindowSize(window_, &ww, &wh);
      if (ww == w && wh == h) {
        PresentNow();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  SDL_Window* window_ = nullptr;
};

TEST_F(SdlWindowTest, WindowIsTitledAndScaled) {
  ASSERT_NE(window_, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window_), "Tavrel");
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 640 * FittingScale(2));
  EXPECT_EQ(h, 480 * FittingScale(2));
}

struct ScaleCase {
  int requested;
  const char* what;
};

TEST_F(SdlWindowTest, AScaleThatDoesNotFitIsLoweredWithOneLine) {
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const ScaleCase cases[] = {
      {1, "always fits"}, {2, "fits on 1280x960 and more"}, {8, "never fits"}};
  for (const ScaleCase& c : cases) {
    HostCloseWindow();
    SetSdlHostScale(c.requested);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(HostOpenWindow()) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    window_ = FindWindow();
    ASSERT_NE(window_, nullptr);
    const int scale = FittingScale(c.requested);
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 640 * scale) << c.what;
    EXPECT_EQ(h, 480 * scale) << c.what;
    const std::string line = "tavrel: scale " + std::to_string(c.requested) +
                             " does not fit the screen (" + std::to_string(usable.w) + "x" +
                             std::to_string(usable.h) + "); using scale " + std::to_string(scale) +
                             "\n";
    EXPECT_EQ(said, scale == c.requested ? "" : line) << c.what;
    // Opened again (after the shell), it says nothing more.
    HostCloseWindow();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(HostOpenWindow()) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what << ", opened again";
    window_ = FindWindow();
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 640 * scale) << c.what << ", opened again";
  }
}

// Without a scale asked for, the largest that fits the screen, with no cap
// (a 3840x2160 screen gets 4).
TEST_F(SdlWindowTest, TheDefaultScaleIsTheLargestThatFits) {
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  HostCloseWindow();
  SetSdlHostScale(0);
  ASSERT_TRUE(HostOpenWindow());
  window_ = FindWindow();
  EXPECT_EQ(WindowScale(), std::max(1, std::min(usable.w / 640, usable.h / 480)));
}

// What the window shows is the surface through the palette, scaled; after a
// change only the changed rows are sent, and the rest still shows.
TEST_F(SdlWindowTest, WindowShowsTheSurfaceScaledAndKeepsUpWithChangedRows) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) PutPixel(x, y, static_cast<uint8_t>((x / 8 + y) % 16));
  PresentNow();
  EXPECT_EQ(DifferenceOnScreen(), "") << "first present";

  // Changed runs of rows: one at the top, one in the middle, the last row.
  for (int x = 0; x < 640; ++x) PutPixel(x, 0, 15);
  for (int y = 200; y < 203; ++y) PutPixel(317, y, 12);
  PutPixel(639, 479, 9);
  PresentNow();
  EXPECT_EQ(DifferenceOnScreen(), "") << "after changes in three runs of rows";

  // One run across the bands of rows the picture is sent in, even and odd
  // columns alike (the record of what is shown holds two pixels a byte).
  for (int y = 30; y < 100; ++y) PutPixel(y, y, 14), PutPixel(y + 1, y, 13);
  PresentNow();
  EXPECT_EQ(DifferenceOnScreen(), "") << "after a run of rows across bands";

  // More runs than are worth sending one by one.
  for (int y = 0; y < 480; y += 3) PutPixel(y, y, GetPixel(y, y) ^ 1);
  PresentNow();
  EXPECT_EQ(DifferenceOnScreen(), "") << "after changes in every third row";
}

// At every scale that fits (the X server scales the picture), each window
// pixel is its screen pixel's palette colour.
TEST_F(SdlWindowTest, WindowShowsTheSurfaceAtEachScaleThatFits) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) PutPixel(x, y, static_cast<uint8_t>((x + 3 * y) % 16));
  for (int requested = 1; requested <= 3; ++requested) {
    if (FittingScale(requested) != requested) continue;
    HostCloseWindow();
    SetSdlHostScale(requested);
    ASSERT_TRUE(HostOpenWindow());
    window_ = FindWindow();
    ASSERT_EQ(WindowScale(), requested);
    PresentNow();
    EXPECT_EQ(DifferenceOnScreen(), "") << "scale " << requested;
  }
}

TEST_F(SdlWindowTest, MouseArrivesInScreenPixels) {
  ASSERT_NE(window_, nullptr);
  const int scale = WindowScale();
  // Window pixels: the last of screen pixel 100,50's square.
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 101 * scale - 1, 51 * scale - 1);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 101 * scale - 1, 51 * scale - 1);
  HostPumpEvents();
  uint16_t buttons;
  int16_t x, y;
  MouseRead(buttons, x, y);
  EXPECT_NE(buttons, 0) << "the press of a quick click is not lost";
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  MouseRead(buttons, x, y);
  EXPECT_EQ(buttons, 0);
}

void FillTestPicture() {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) PutPixel(x, y, static_cast<uint8_t>((x / 3 + 5 * y) % 16));
}

// Any window size: the picture at the largest integer scale that fits,
// centred on black, and a click mapped through its place; a press on the
// black is no click.
TEST_F(SdlWindowTest, AResizedWindowShowsThePictureCentredAtTheScaleThatFits) {
  struct SizeCase {
    int w, h, scale, left, top;
  } cases[] = {
      {1000, 700, 1, 180, 110},
      // Scale 4 off the corner, then smaller again: the picture's image
      // outgrown once and kept, wider than the window after.
      {2700, 2000, 4, 70, 40},
      {640, 480, 1, 0, 0},
      {1400, 1000, 2, 60, 20},
      {1300, 1500, 2, 10, 270},
  };
  FillTestPicture();
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  for (const SizeCase& c : cases) {
    if (c.w > usable.w || c.h > usable.h) continue;
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SDL_SetWindowPosition(window_, 0, 0);  // all of it on the screen, for XGetImage
    SDL_SetWindowSize(window_, c.w, c.h);
    ASSERT_TRUE(WaitForSize(c.w, c.h));
    EXPECT_EQ(DifferenceInWindow(c.scale, c.left, c.top), "");
    HostPumpEvents();
    uint16_t buttons;
    int16_t x, y;
    while (MouseInputPending()) MouseRead(buttons, x, y);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.left + 101 * c.scale - 1,
               c.top + 51 * c.scale - 1);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.left + 101 * c.scale - 1,
               c.top + 51 * c.scale - 1);
    HostPumpEvents();
    MouseRead(buttons, x, y);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    MouseRead(buttons, x, y);
    EXPECT_EQ(buttons, 0);
    if (c.left > 0) {
      PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.left / 2, c.top + 10);
      PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.left / 2, c.top + 10);
      HostPumpEvents();
      EXPECT_FALSE(MouseInputPending()) << "a click on the border is ignored";
    }
  }
}

// What a window manager does for a full screen request, for a display
// that has none: the client message on the root window makes the window
// the size of the screen, and its removal gives the size back.
class FullScreenManager {
 public:
  FullScreenManager() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
    thread_ = std::thread([this] { Run(); });
  }
  ~FullScreenManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
  }

 private:
  void Run() {
    const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    const Atom full = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    while (!stop_) {
      if (!XPending(display_)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type != ClientMessage || e.xclient.message_type != state) continue;
      if (static_cast<Atom>(e.xclient.data.l[1]) != full) continue;
      const Window window = e.xclient.window;
      if (e.xclient.data.l[0] == 1) {
        Window root;
        unsigned border, depth;
        XGetGeometry(display_, window, &root, &x, &y, &w, &h, &border, &depth);
        XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(DisplayWidth(display_, 0)),
                          static_cast<unsigned>(DisplayHeight(display_, 0)));
      } else if (w > 0) {
        XMoveResizeWindow(display_, window, x, y, w, h);
      }
      XFlush(display_);
    }
  }
  Display* display_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The place kept in the options file: the window opens there at that size,
// and tells its place back; a scale asked for wins over it.
TEST_F(SdlWindowTest, AWindowOpensWhereItWasKept) {
  FillTestPicture();
  HostCloseWindow();
  SetSdlHostScale(0);
  HostPlaceNextWindow({true, 0, 0, 1000, 700, false});
  ASSERT_TRUE(HostOpenWindow());
  window_ = FindWindow();
  ASSERT_TRUE(WaitForSize(1000, 700));
  EXPECT_EQ(DifferenceInWindow(1, 180, 110), "");
  const HostWindowPlace place = HostWindowPlacement();
  EXPECT_TRUE(place.set);
  EXPECT_EQ(place.width, 1000);
  EXPECT_EQ(place.height, 700);
  EXPECT_FALSE(place.fullScreen);
  HostCloseWindow();
  SetSdlHostScale(1);
  ASSERT_TRUE(HostOpenWindow());
  window_ = FindWindow();
  EXPECT_EQ(WindowScale(), 1);
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 640) << "--scale 1 wins over the kept size";
  HostPlaceNextWindow({});
}

// F11 and Alt+Enter make the window the whole screen and give it back.
TEST_F(SdlWindowTest, F11AndAltEnterToggleFullScreen) {
  FullScreenManager manager;
  FillTestPicture();
  int w0, h0;
  SDL_GetWindowSize(window_, &w0, &h0);
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  for (const bool alt : {false, true}) {
    SCOPED_TRACE(alt ? "Alt+Enter" : "F11");
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = alt ? SDLK_RETURN : SDLK_F11;
    e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
    HostPumpEvents();
    EXPECT_FALSE(KeyWaiting()) << "the key is the window's, not the program's";
    ASSERT_TRUE(WaitForSize(bounds.w, bounds.h));
    const int scale = std::max(1, std::min(bounds.w / 640, bounds.h / 480));
    EXPECT_EQ(DifferenceInWindow(scale, (bounds.w - 640 * scale) / 2, (bounds.h - 480 * scale) / 2),
              "");
    SDL_PushEvent(&e);
    HostPumpEvents();
    ASSERT_TRUE(WaitForSize(w0, h0)) << "back to the window";
    EXPECT_EQ(DifferenceInWindow(w0 / 640, 0, 0), "");
  }
}

int gInstrumentKeys = 0;

TEST_F(SdlWindowTest, KeysReachTheQueueButF12) {
  gInstrumentKeys = 0;
  SetHostInstrumentKeyHandler([] { ++gInstrumentKeys; });
  PushKey(SDLK_F12);
  PushKey(SDLK_F2);
  PushKey(SDLK_RETURN);
  HostPumpEvents();
  EXPECT_EQ(gInstrumentKeys, 1);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 0x3C);
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(SdlWindowTest, PointerFollowsTheVisibilityCount) {
  MouseReset();
  HostPumpEvents();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  MouseShow();
  HostPumpEvents();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  MouseHide();
  GetHostBackend()->present();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

int gQuits = 0;

// The window manager's close button, as SDL reports it, then one pump.
void PressCloseButton(SDL_Window* window) {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
  HostPumpEvents();
}

TEST_F(SdlWindowTest, CloseButtonRequestsQuit) {
  gQuits = 0;
  SetHostQuitHandler([] { ++gQuits; });
  PressCloseButton(window_);
  EXPECT_EQ(gQuits, 1);
}

// A window destroyed from outside (by a tool or a window manager) is the
// user's quit without a word about X errors, also while the X server scales
// the picture into it.
TEST_F(SdlWindowTest, AWindowDestroyedFromOutsideIsAQuietQuit) {
  gQuits = 0;
  SetHostQuitHandler([] { ++gQuits; });
  for (int x = 0; x < 640; ++x) PutPixel(x, 0, 15);
  PresentNow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
  if (info.subsystem != SDL_SYSWM_X11) GTEST_SKIP() << "not X11";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XDestroyWindow(other, info.info.x11.window);
  XSync(other, False);
  XCloseDisplay(other);

  testing::internal::CaptureStderr();
  for (int i = 0; i < 50 && gQuits == 0; ++i) {
    PutPixel(i, 1, 15);
    PresentNow();
    HostPumpEvents();
  }
  HostCloseWindow();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(gQuits, 1);
}

// With a close handler, the close button goes there and is no quit request:
// the program may ask first.
TEST_F(SdlWindowTest, CloseButtonGoesToTheCloseHandlerWhenThereIsOne) {
  gQuits = 0;
  static int closes;
  closes = 0;
  SetHostQuitHandler([] { ++gQuits; });
  SetHostCloseHandler([] { ++closes; });
  PressCloseButton(window_);
  SetHostCloseHandler(nullptr);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(gQuits, 0);
}

// The window's wait has no timeout of its own: a wake from a MIDI thread, an
// event or the timeout it was given ends it. (The margins are wide: what is
// checked is which of them ended the wait.)
TEST_F(SdlWindowTest, AWakeOrAnEventEndsTheWaitAndATimeoutIsKept) {
  using std::chrono::milliseconds;
  GetHostBackend()->present();
  GetHostBackend()->pumpEvents();
  const auto waitMs = [](int timeoutMs) {
    GetHostBackend()->present();  // a change not yet shown ends a wait at the next refresh
    const auto start = std::chrono::steady_clock::now();
    GetHostBackend()->waitForInput(timeoutMs == kWaitForever ? kWaitForever : timeoutMs * 1000);
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
  };
  std::thread waker([] {
    std::this_thread::sleep_for(milliseconds(50));
    HostWake();
  });
  EXPECT_LT(waitMs(kWaitForever), 5000) << "the wake ended the wait";
  waker.join();
  ResetKeyboard();
  std::thread typist([this] {
    std::this_thread::sleep_for(milliseconds(50));
    PushKey(SDLK_RETURN);
  });
  for (int i = 0; i < 20 && !KeyInputPending(); ++i) waitMs(5000);
  typist.join();
  EXPECT_TRUE(KeyInputPending()) << "an event from another thread ends the wait";
  long took = 0;  // a window event still on its way may end a wait sooner
  for (int i = 0; i < 5 && took < 29; ++i) took = waitMs(30);
  EXPECT_GE(took, 29) << "nothing came: the timeout ended the wait";
  EXPECT_LT(took, 5000);
}

TEST_F(SdlWindowTest, ClosedWindowOpensAgain) {
  HostCloseWindow();
  EXPECT_EQ(FindWindow(), nullptr);
  ASSERT_TRUE(HostOpenWindow());
  window_ = FindWindow();
  ASSERT_NE(window_, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window_), "Tavrel");
}

}  // namespace

// SDL 2.26 starts D-Bus with its video driver and never shuts it down: not
// our memory, so LeakSanitizer is told to look past it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
