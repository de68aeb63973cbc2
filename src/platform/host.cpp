#include "platform/host.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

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
std::atomic<int> gFailureStatus{0};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers set these flags");

// Keys wake a wait only when it reads the keyboard: the mouse waits leave
// typed keys queued for the next line editor, and must not spin on them.
std::atomic<bool> gKeysReadThisPass{false};
std::atomic<bool> gWaitReadsKeys{false};

struct TimerSlot {
  bool set;
  HostClock::time_point due;
  void (*handler)();
};

// Timers are set from any thread; the handlers run on the program's.
std::mutex gTimerMutex;
TimerSlot gTimers[kHostTimerCount] = {};
std::atomic<bool> gWaiting{false};  // the program's thread is blocked in the wait

// Takes one timer that is due, if any, clearing its slot: the handler runs
// without the lock, and may set the timer again.
bool TakeDueTimer(HostClock::time_point now, void (*&handler)()) {
  std::lock_guard lock(gTimerMutex);
  for (TimerSlot& t : gTimers) {
    if (!t.set || t.due > now) continue;
    t.set = false;
    handler = t.handler;
    return true;
  }
  return false;
}

void RunDueTimers() {
  const HostClock::time_point now = HostClock::now();
  void (*handler)() = nullptr;
  while (TakeDueTimer(now, handler))
    if (handler) handler();
}

// What the backend's wait may block for: until the earliest timer, rounded
// up to whole microseconds, or for good. (A timer beyond about 18 minutes
// ends one wait early, which then waits again.)
int WaitTimeoutMicros() {
  std::lock_guard lock(gTimerMutex);
  bool any = false;
  HostClock::time_point earliest{};
  for (const TimerSlot& t : gTimers) {
    if (!t.set || (any && t.due >= earliest)) continue;
    earliest = t.due;
    any = true;
  }
  if (!any) return kWaitForever;
  const auto left = std::chrono::ceil<std::chrono::microseconds>(earliest - HostClock::now());
  return static_cast<int>(std::clamp<std::chrono::microseconds::rep>(left.count(), 0, 1 << 30));
}

// A request stays pending until someone is there to handle it (a quit that
// comes during start-up is carried out once the main loop can shut down).
void RunRequests() {
  RunDueTimers();
  if (gScreenshotHandler && gScreenshotRequested.exchange(false)) gScreenshotHandler();
  if (gQuitHandler && gQuitRequested.exchange(false)) gQuitHandler();
  if (void (*close)() = gCloseHandler ? gCloseHandler : gQuitHandler)
    if (gCloseRequested.exchange(false)) close();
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
  // Also while input is pending: MIDI that comes faster than the thru
  // forwards it must not hold the screen back (the backend presents at most
  // once a display refresh, and only what changed).
  gHost->present();
  if (HostInputPending()) return;
  // Window events that came while the program worked end this wait at once.
  gWaiting = true;
  const int timeout = WaitTimeoutMicros();  // after gWaiting: a timer set now wakes the wait
  if (timeout != 0) gHost->waitForInput(timeout);
  gWaiting = false;
  RunRequests();
}

void HostWake() {
  if (gHost) gHost->wake();
}

bool HostTryWake() {
  const HostBackend* host = gHost;
  return host && host->tryWake && host->tryWake();
}

void HostSetTimer(HostTimer timer, HostClock::time_point due, void (*handler)()) {
  {
    std::lock_guard lock(gTimerMutex);
    gTimers[timer] = {true, due, handler};
  }
  if (gWaiting) HostWake();  // the wait takes the new deadline in
}

void HostCancelTimer(HostTimer timer) {
  std::lock_guard lock(gTimerMutex);
  gTimers[timer].set = false;
}

bool HostTimerSet(HostTimer timer) {
  std::lock_guard lock(gTimerMutex);
  return gTimers[timer].set;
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
  gFailureStatus = 0;
  gKeysReadThisPass = false;
  gWaitReadsKeys = false;
  std::lock_guard lock(gTimerMutex);
  for (TimerSlot& t : gTimers) t = {};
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
  if (status == 0) status = gFailureStatus.load();
  gHost->exitProcess(status);
  std::abort();  // a backend's exitProcess does not come back
}

void HostNoteFailureStatus(int status) {
  gFailureStatus.store(status);
}

void HostFatal(int status, const char* message) {
  HostCloseWindow();
  ConsoleClear();
  ConsoleWrite(message);
  ConsoleEndLine();
  ConsoleEndLine();
  HostExit(status);
}
