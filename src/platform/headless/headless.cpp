#include "platform/headless/headless.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// A plain mutex and condition variables: a recursive mutex's condition
// variable costs the woken wait about 5 us more, 10 to 15 at the 99th
// percentile, on every MIDI byte of the thru.
std::mutex gMutex;
std::condition_variable gInputArrived;
std::condition_variable gIdleChanged;
// Set on the thread that holds gMutex: input pushed under it (inside
// HeadlessDeliver, or by a task) wakes the host again, and the wake then
// only notes it, for the holder tells the wait itself.
thread_local bool tHoldingLock = false;

struct HeldLock {
  std::unique_lock<std::mutex> lock{gMutex};
  HeldLock() { tHoldingLock = true; }
  ~HeldLock() { tHoldingLock = false; }
};
bool gIdle = false;
// The program has ended: it reads no more input, so what is still queued
// (pushed while it was on its way out) never makes it busy again.
bool gEnded = false;
bool gWoken = false;
bool gAbort = false;
int gAbortStatus = 0;
void (*gExit)(int) = nullptr;
void (*gTask)(void*) = nullptr;
void* gTaskContext = nullptr;
std::condition_variable gTaskDone;

// Runs a pending test task; the lock is held, as tasks may push input.
bool RunPendingTask() {
  if (!gTask) return false;
  gTask(gTaskContext);
  gTask = nullptr;
  gIdle = false;
  gTaskDone.notify_all();
  return true;
}

bool NothingPending() {
  return !HostInputPending();
}

bool OpenWindow() {
  return true;
}
void CloseWindow() {}
void Present() {}
void PumpEvents() {}

void WaitForInput(int timeoutMicros) {
  HeldLock held;
  std::unique_lock<std::mutex>& lock = held.lock;
  if (gAbort) {
    gAbort = false;
    lock.unlock();
    tHoldingLock = false;
    HostExit(gAbortStatus);
  }
  if (RunPendingTask() || !NothingPending()) return;
  gIdle = true;
  gIdleChanged.notify_all();
  const auto woken = [] { return gWoken || gAbort || gTask; };
  if (timeoutMicros == kWaitForever)
    gInputArrived.wait(lock, woken);
  else
    gInputArrived.wait_for(lock, std::chrono::microseconds(timeoutMicros), woken);
  gWoken = false;
  RunPendingTask();
}

// The wait is told after the lock is let go: told under it, the woken
// thread would find the lock still held and block again.
void Wake() {
  if (tHoldingLock) {
    gWoken = true;
    return;
  }
  {
    std::lock_guard lock(gMutex);
    gWoken = true;
  }
  gInputArrived.notify_all();
}

// The wake of a thread that must not wait: the lock is held only by the
// program's thread in its wait (or a test's task), and then only for a few
// instructions, unless a task runs.
bool TryWake() {
  if (tHoldingLock) {
    gWoken = true;
    return true;
  }
  std::unique_lock lock(gMutex, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  gWoken = true;
  lock.unlock();
  gInputArrived.notify_all();
  return true;
}

[[noreturn]] void ExitProcess(int status) {
  {
    std::lock_guard lock(gMutex);
    gIdle = true;
    gEnded = true;
    gIdleChanged.notify_all();
  }
  if (gExit) gExit(status);
  std::exit(status);
}

}  // namespace

const HostBackend kHeadlessHost = {"headless",   OpenWindow, CloseWindow, Present, PumpEvents,
                                   WaitForInput, Wake,       ExitProcess, TryWake};

void SetHeadlessExit(void (*exitHandler)(int status)) {
  gExit = exitHandler;
}

void HeadlessDeliver(void (*push)(void* context), void* context) {
  HeldLock held;
  push(context);
  gIdle = false;
  gWoken = true;
  gInputArrived.notify_all();
}

bool HeadlessWaitUntilIdle(int timeoutMs) {
  std::unique_lock lock(gMutex);
  return gIdleChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [] { return gEnded || (gIdle && NothingPending()); });
}

void HeadlessAbort(int status) {
  std::lock_guard lock(gMutex);
  gAbort = true;
  gAbortStatus = status;
  gInputArrived.notify_all();
}

void HeadlessRunOnProgramThread(void (*task)(void* context), void* context) {
  std::unique_lock lock(gMutex);
  gTask = task;
  gTaskContext = context;
  gInputArrived.notify_all();
  gTaskDone.wait(lock, [] { return gTask == nullptr; });
}

void ResetHeadlessHost() {
  std::lock_guard lock(gMutex);
  gIdle = false;
  gEnded = false;
  gWoken = false;
  gAbort = false;
  gTask = nullptr;
}
