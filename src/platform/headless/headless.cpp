#include "platform/headless/headless.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// The backend's state, one record. A plain mutex and condition variables:
// a recursive mutex's condition variable costs the woken wait about 5 us
// more, 10 to 15 at the 99th percentile, on every MIDI byte of the thru.
struct HeadlessState {
  std::mutex mutex;
  std::condition_variable inputArrived;
  std::condition_variable idleChanged;
  bool idle = false;
  // The program has ended: it reads no more input, so what is still queued
  // (pushed while it was on its way out) never makes it busy again.
  bool ended = false;
  bool woken = false;
  bool abort = false;
  int abortStatus = 0;
  void (*exit)(int) = nullptr;
  void (*task)(void*) = nullptr;
  void* taskContext = nullptr;
  std::condition_variable taskDone;
};

HeadlessState kHeadlessState;

// Set on the thread that holds the mutex (a thread's own, so not in the
// record): input pushed under it (inside HeadlessDeliver, or by a task)
// wakes the host again, and the wake then only notes it, for the holder
// tells the wait itself.
thread_local bool tHoldingLock = false;

struct HeldLock {
  std::unique_lock<std::mutex> lock{kHeadlessState.mutex};
  HeldLock() { tHoldingLock = true; }
  ~HeldLock() { tHoldingLock = false; }
};

// Runs a pending test task; the lock is held, as tasks may push input.
bool RunPendingTask() {
  if (!kHeadlessState.task) return false;
  kHeadlessState.task(kHeadlessState.taskContext);
  kHeadlessState.task = nullptr;
  kHeadlessState.idle = false;
  kHeadlessState.taskDone.notify_all();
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
  if (kHeadlessState.abort) {
    kHeadlessState.abort = false;
    lock.unlock();
    tHoldingLock = false;
    HostExit(kHeadlessState.abortStatus);
  }
  if (RunPendingTask() || !NothingPending()) return;
  kHeadlessState.idle = true;
  kHeadlessState.idleChanged.notify_all();
  const auto woken = [] {
    return kHeadlessState.woken || kHeadlessState.abort || kHeadlessState.task;
  };
  if (timeoutMicros == kWaitForever)
    kHeadlessState.inputArrived.wait(lock, woken);
  else
    kHeadlessState.inputArrived.wait_for(lock, std::chrono::microseconds(timeoutMicros), woken);
  kHeadlessState.woken = false;
  RunPendingTask();
}

// The wait is told after the lock is let go: told under it, the woken
// thread would find the lock still held and block again.
void Wake() {
  if (tHoldingLock) {
    kHeadlessState.woken = true;
    return;
  }
  {
    std::lock_guard lock(kHeadlessState.mutex);
    kHeadlessState.woken = true;
  }
  kHeadlessState.inputArrived.notify_all();
}

// The wake of a thread that must not wait: the lock is held only by the
// program's thread in its wait (or a test's task), and then only for a few
// instructions, unless a task runs.
bool TryWake() {
  if (tHoldingLock) {
    kHeadlessState.woken = true;
    return true;
  }
  std::unique_lock lock(kHeadlessState.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  kHeadlessState.woken = true;
  lock.unlock();
  kHeadlessState.inputArrived.notify_all();
  return true;
}

[[noreturn]] void ExitProcess(int status) {
  {
    std::lock_guard lock(kHeadlessState.mutex);
    kHeadlessState.idle = true;
    kHeadlessState.ended = true;
    kHeadlessState.idleChanged.notify_all();
  }
  if (kHeadlessState.exit) kHeadlessState.exit(status);
  std::exit(status);
}

}  // namespace

const HostBackend kHeadlessHost = {"headless",   OpenWindow, CloseWindow, Present, PumpEvents,
                                   WaitForInput, Wake,       ExitProcess, TryWake};

void SetHeadlessExit(void (*exitHandler)(int status)) {
  kHeadlessState.exit = exitHandler;
}

void HeadlessDeliver(void (*push)(void* context), void* context) {
  HeldLock held;
  push(context);
  kHeadlessState.idle = false;
  kHeadlessState.woken = true;
  kHeadlessState.inputArrived.notify_all();
}

bool HeadlessWaitUntilIdle(int timeoutMs) {
  std::unique_lock lock(kHeadlessState.mutex);
  return kHeadlessState.idleChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] {
    return kHeadlessState.ended || (kHeadlessState.idle && NothingPending());
  });
}

void HeadlessAbort(int status) {
  std::lock_guard lock(kHeadlessState.mutex);
  kHeadlessState.abort = true;
  kHeadlessState.abortStatus = status;
  kHeadlessState.inputArrived.notify_all();
}

void HeadlessRunOnProgramThread(void (*task)(void* context), void* context) {
  std::unique_lock lock(kHeadlessState.mutex);
  kHeadlessState.task = task;
  kHeadlessState.taskContext = context;
  kHeadlessState.inputArrived.notify_all();
  kHeadlessState.taskDone.wait(lock, [] { return kHeadlessState.task == nullptr; });
}

void ResetHeadlessHost() {
  std::lock_guard lock(kHeadlessState.mutex);
  kHeadlessState.idle = false;
  kHeadlessState.ended = false;
  kHeadlessState.woken = false;
  kHeadlessState.abort = false;
  kHeadlessState.task = nullptr;
}
