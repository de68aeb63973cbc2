#include "platform/host.h"

#include <atomic>
#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/mpu_port.h"

namespace {

const HostBackend* gHost = nullptr;
bool gWindowOpen = false;
std::atomic<bool> gQuitRequested{false};
std::atomic<bool> gScreenshotRequested{false};
std::atomic<bool> gCloseRequested{false};
void (*gQuitHandler)() = nullptr;
void (*gCloseHandler)() = nullptr;
void (*gScreenshotHandler)() = nullptr;
void (*gInstrumentKeyHandler)() = nullptr;
void (*gExitHook)() = nullptr;
constexpr std::chrono::steady_clock::time_point kNoTimer{};
std::chrono::steady_clock::time_point gWakeAt = kNoTimer;
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers set these flags");

// Keys wake a wait only when it reads the keyboard: the mouse waits leave
// typed keys queued for the next line editor, and must not spin on them.
std::atomic<bool> gKeysReadThisPass{false};
std::atomic<bool> gWaitReadsKeys{false};

// A request stays pending until someone is there to handle it (a quit that
// comes during start-up is carried out once the main loop can shut down).
void RunRequests() {
  if (gScreenshotHandler && gScreenshotRequested.exchange(false)) gScreenshotHandler();
  if (gQuitHandler && gQuitRequested.exchange(false)) gQuitHandler();
  if (void (*close)() = gCloseHandler ? gCloseHandler : gQuitHandler)
    if (gCloseRequested.exchange(false)) close();
}

// kIdleWaitMs, or less when the timer falls due sooner.
int IdleTimeoutMs() {
  if (gWakeAt == kNoTimer) return kIdleWaitMs;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(gWakeAt - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() < kIdleWaitMs ? static_cast<int>(left.count()) : kIdleWaitMs;
}

}  // namespace

void SetHostBackend(const HostBackend* backend) {
  gHost = backend;
  gWindowOpen = false;
  gQuitRequested = false;
  gScreenshotRequested = false;
  gCloseRequested = false;
}

const HostBackend* GetHostBackend() {
  return gHost;
}

bool HostOpenWindow() {
  gWindowOpen = gHost->openWindow();
  return gWindowOpen;
}

void HostCloseWindow() {
  if (!gWindowOpen) return;
  gHost->closeWindow();
  gWindowOpen = false;
}

bool HostWindowOpen() {
  return gWindowOpen;
}

void HostPumpEvents() {
  gHost->pumpEvents();
  RunRequests();
}

bool KeyWaiting() {
  gKeysReadThisPass = true;
  HostPumpEvents();
  return KeyInputPending();
}

uint8_t ReadKey() {
  while (!KeyWaiting()) HostIdleWait();
  return TakeKeyCode();
}

void HostReadMouse(uint16_t& buttons, int16_t& x, int16_t& y) {
  // Takes the events only: requests wait for the idle wait or a key test.
  if (gHost) gHost->pumpEvents();
  MouseDriverRead(buttons, x, y);
}

bool HostInputPending() {
  return (gWaitReadsKeys && KeyInputPending()) || MouseInputPending() || MpuPortInputPending();
}

void HostIdleWait() {
  gWaitReadsKeys = gKeysReadThisPass.exchange(false);
  RunRequests();
  if (HostInputPending()) return;
  gHost->present();
  // Window events that came while the program worked end this wait at once.
  gHost->waitForInput(IdleTimeoutMs());
  if (gWakeAt != kNoTimer && std::chrono::steady_clock::now() >= gWakeAt) gWakeAt = kNoTimer;
  RunRequests();
}

void HostWakeAt(std::chrono::steady_clock::time_point due) {
  gWakeAt = due;
}

void HostWake() {
  if (gHost) gHost->wake();
}

void HostRequestQuit() {
  gQuitRequested = true;
  HostWake();
}

void SetHostQuitHandler(void (*handler)()) {
  gQuitHandler = handler;
}

void HostRequestClose() {
  gCloseRequested = true;
  HostWake();
}

void SetHostCloseHandler(void (*handler)()) {
  gCloseHandler = handler;
}

void HostRequestScreenshot() {
  gScreenshotRequested = true;
  HostWake();
}

void SetHostScreenshotHandler(void (*handler)()) {
  gScreenshotHandler = handler;
}

void HostNoteQuitSignal() {
  gQuitRequested.store(true, std::memory_order_relaxed);
}

void HostNoteScreenshotSignal() {
  gScreenshotRequested.store(true, std::memory_order_relaxed);
}

void SetHostExitHook(void (*hook)()) {
  gExitHook = hook;
}

void ResetHost() {
  gQuitRequested = false;
  gCloseRequested = false;
  gScreenshotRequested = false;
  gQuitHandler = nullptr;
  gScreenshotHandler = nullptr;
  gInstrumentKeyHandler = nullptr;
  gCloseHandler = nullptr;
  gExitHook = nullptr;
  gWakeAt = kNoTimer;
  gKeysReadThisPass = false;
  gWaitReadsKeys = false;
}

void SetHostInstrumentKeyHandler(void (*handler)()) {
  gInstrumentKeyHandler = handler;
}

void HostInstrumentKey() {
  if (gInstrumentKeyHandler) gInstrumentKeyHandler();
}

void HostExit(int status) {
  if (void (*hook)() = gExitHook) {
    gExitHook = nullptr;  // runs once, even if the hook itself ends badly
    hook();
  }
  gHost->exitProcess(status);
  std::abort();  // a backend's exitProcess does not come back
}

void HostFatal(int status, const char* message) {
  HostCloseWindow();
  ConsoleClear();
  ConsoleWrite(message);
  ConsoleEndLine();
  ConsoleEndLine();
  HostExit(status);
}
