#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/main_loop.h"
#include "app/options.h"
#include "driver/session.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "ui/mouse.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) had_ = true, old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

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
  SDL_Window* window_ = nullptr;
};

TEST_F(SdlWindowTest, WindowIsTitledAndScaled) {
  ASSERT_NE(window_, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window_), "Tavrel");
  int w, h;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
}

TEST_F(SdlWindowTest, MouseArrivesInScreenPixels) {
  ASSERT_NE(window_, nullptr);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 100);  // window pixels at scale 2
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 100);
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

TEST_F(SdlWindowTest, CloseButtonRequestsQuit) {
  gQuits = 0;
  SetHostQuitHandler([] { ++gQuits; });
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(window_);
  SDL_PushEvent(&e);
  HostPumpEvents();
  EXPECT_EQ(gQuits, 1);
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
