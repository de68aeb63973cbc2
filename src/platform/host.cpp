#include "platform/host.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/mpu_port.h"

namespace {

struct TimerSlot {
  bool set;
  HostClock::time_point due;
  void (*handler)();
};

// The host's state, one record; the flags are atomic because signal
// handlers and other threads set them.
struct HostState {
  const HostBackend* backend = nullptr;
  bool windowOpen = false;
  std::atomic<bool> quitRequested{false};
  std::atomic<bool> screenshotRequested{false};
  std::atomic<bool> closeRequested{false};
  void (*quitHandler)() = nullptr;
  void (*closeHandler)() = nullptr;
  void (*screenshotHandler)() = nullptr;
  void (*instrumentKeyHandler)() = nullptr;
  void (*exitHook)() = nullptr;
  std::atomic<int> failureStatus{0};
  // Keys wake a wait only when it reads the keyboard: the mouse waits leave
  // typed keys queued for the next line editor, and must not spin on them.
  std::atomic<bool> keysReadThisPass{false};
  std::atomic<bool> waitReadsKeys{false};
  // The same for files dropped on the window.
  std::mutex dropMutex;
  std::deque<HostDrop> drops;
  std::atomic<bool> dropsReadThisPass{false};
  std::atomic<bool> waitReadsDrops{false};
  // Timers are set from any thread; the handlers run on the program's.
  std::mutex timerMutex;
  TimerSlot timers[kHostTimerCount] = {};
  std::atomic<bool> waiting{false};  // the program's thread is blocked in the wait
};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers set these flags");

HostState kHostState;

// Takes one timer that is due, if any, clearing its slot: the handler runs
// without the lock, and may set the timer again.
bool TakeDueTimer(HostClock::time_point now, void (*&handler)()) {
  std::lock_guard lock(kHostState.timerMutex);
  for (TimerSlot& t : kHostState.timers) {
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
  std::lock_guard lock(kHostState.timerMutex);
  bool any = false;
  HostClock::time_point earliest{};
  for (const TimerSlot& t : kHostState.timers) {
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
  if (kHostState.screenshotHandler && kHostState.screenshotRequested.exchange(false))
    kHostState.screenshotHandler();
  if (kHostState.quitHandler && kHostState.quitRequested.exchange(false)) kHostState.quitHandler();
  if (void (*close)() = kHostState.closeHandler ? kHostState.closeHandler : kHostState.quitHandler)
    if (kHostState.closeRequested.exchange(false)) close();
}

}  // namespace

void SetHostBackend(const HostBackend* backend) {
  kHostState.backend = backend;
  kHostState.windowOpen = false;
  kHostState.quitRequested = false;
  kHostState.screenshotRequested = false;
  kHostState.closeRequested = false;
}

const HostBackend* GetHostBackend() {
  return kHostState.backend;
}

bool HostOpenWindow() {
  kHostState.windowOpen = kHostState.backend->openWindow();
  return kHostState.windowOpen;
}

void HostCloseWindow() {
  if (!kHostState.windowOpen) return;
  kHostState.backend->closeWindow();
  kHostState.windowOpen = false;
}

void HostPlaceNextWindow(const HostWindowPlace& place) {
  if (kHostState.backend && kHostState.backend->placeWindow) kHostState.backend->placeWindow(place);
}

HostWindowPlace HostWindowPlacement() {
  if (kHostState.backend && kHostState.backend->windowPlace && kHostState.windowOpen)
    return kHostState.backend->windowPlace();
  return {};
}

bool HostWindowOpen() {
  return kHostState.windowOpen;
}

void HostPumpEvents() {
  kHostState.backend->pumpEvents();
  RunRequests();
}

bool KeyWaiting() {
  kHostState.keysReadThisPass = true;
  HostPumpEvents();
  return KeyInputPending();
}

uint8_t ReadKey() {
  while (!KeyWaiting()) HostIdleWait();
  return TakeKeyCode();
}

void HostReadMouse(uint16_t& buttons, int16_t& x, int16_t& y) {
  // Takes the events only: requests wait for the idle wait or a key test.
  if (kHostState.backend) kHostState.backend->pumpEvents();
  MouseDriverRead(buttons, x, y);
}

void HostPushDrop(std::string path, int16_t x, int16_t y) {
  {
    std::lock_guard lock(kHostState.dropMutex);
    kHostState.drops.push_back({std::move(path), x, y});
  }
  HostWake();
}

bool DropPending() {
  std::lock_guard lock(kHostState.dropMutex);
  return !kHostState.drops.empty();
}

bool HostTakeDrop(HostDrop& drop) {
  kHostState.dropsReadThisPass = true;
  HostPumpEvents();
  std::lock_guard lock(kHostState.dropMutex);
  if (kHostState.drops.empty()) return false;
  drop = std::move(kHostState.drops.front());
  kHostState.drops.pop_front();
  return true;
}

bool HostInputPending() {
  return (kHostState.waitReadsKeys && KeyInputPending()) || MouseInputPending() ||
         MpuPortInputPending() || (kHostState.waitReadsDrops && DropPending());
}

void HostIdleWait() {
  kHostState.waitReadsKeys = kHostState.keysReadThisPass.exchange(false);
  kHostState.waitReadsDrops = kHostState.dropsReadThisPass.exchange(false);
  RunRequests();
  // Also while input is pending: MIDI that comes faster than the thru
  // forwards it must not hold the screen back (the backend presents at most
  // once a display refresh, and only what changed).
  kHostState.backend->present();
  if (HostInputPending()) return;
  // Window events that came while the program worked end this wait at once.
  kHostState.waiting = true;
  const int timeout =
      WaitTimeoutMicros();  // after kHostState.waiting: a timer set now wakes the wait
  if (timeout != 0) kHostState.backend->waitForInput(timeout);
  kHostState.waiting = false;
  RunRequests();
}

void HostWake() {
  if (kHostState.backend) kHostState.backend->wake();
}

bool HostTryWake() {
  const HostBackend* host = kHostState.backend;
  return host && host->tryWake && host->tryWake();
}

void HostSetTimer(HostTimer timer, HostClock::time_point due, void (*handler)()) {
  {
    std::lock_guard lock(kHostState.timerMutex);
    kHostState.timers[timer] = {true, due, handler};
  }
  if (kHostState.waiting) HostWake();  // the wait takes the new deadline in
}

void HostCancelTimer(HostTimer timer) {
  std::lock_guard lock(kHostState.timerMutex);
  kHostState.timers[timer].set = false;
}

bool HostTimerSet(HostTimer timer) {
  std::lock_guard lock(kHostState.timerMutex);
  return kHostState.timers[timer].set;
}

void HostRequestQuit() {
  kHostState.quitRequested = true;
  HostWake();
}

void SetHostQuitHandler(void (*handler)()) {
  kHostState.quitHandler = handler;
}

void HostRequestClose() {
  kHostState.closeRequested = true;
  HostWake();
}

void SetHostCloseHandler(void (*handler)()) {
  kHostState.closeHandler = handler;
}

void HostRequestScreenshot() {
  kHostState.screenshotRequested = true;
  HostWake();
}

void SetHostScreenshotHandler(void (*handler)()) {
  kHostState.screenshotHandler = handler;
}

void HostNoteQuitSignal() {
  kHostState.quitRequested.store(true, std::memory_order_relaxed);
}

void HostNoteScreenshotSignal() {
  kHostState.screenshotRequested.store(true, std::memory_order_relaxed);
}

void SetHostExitHook(void (*hook)()) {
  kHostState.exitHook = hook;
}

void ResetHost() {
  kHostState.quitRequested = false;
  kHostState.closeRequested = false;
  kHostState.screenshotRequested = false;
  kHostState.quitHandler = nullptr;
  kHostState.screenshotHandler = nullptr;
  kHostState.instrumentKeyHandler = nullptr;
  kHostState.closeHandler = nullptr;
  kHostState.exitHook = nullptr;
  kHostState.failureStatus = 0;
  kHostState.keysReadThisPass = false;
  kHostState.waitReadsKeys = false;
  kHostState.dropsReadThisPass = false;
  kHostState.waitReadsDrops = false;
  {
    std::lock_guard lock(kHostState.dropMutex);
    kHostState.drops.clear();
  }
  std::lock_guard lock(kHostState.timerMutex);
  for (TimerSlot& t : kHostState.timers) t = {};
}

void SetHostInstrumentKeyHandler(void (*handler)()) {
  kHostState.instrumentKeyHandler = handler;
}

void HostInstrumentKey() {
  if (kHostState.instrumentKeyHandler) kHostState.instrumentKeyHandler();
}

void HostExit(int status) {
  if (void (*hook)() = kHostState.exitHook) {
    kHostState.exitHook = nullptr;  // runs once, even if the hook itself ends badly
    hook();
  }
  if (status == 0) status = kHostState.failureStatus.load();
  kHostState.backend->exitProcess(status);
  std::abort();  // a backend's exitProcess does not come back
}

void HostNoteFailureStatus(int status) {
  kHostState.failureStatus.store(status);
}

void HostFatal(int status, const char* message) {
  HostCloseWindow();
  ConsoleClear();
  ConsoleWrite(message);
  ConsoleEndLine();
  ConsoleEndLine();
  HostExit(status);
}
