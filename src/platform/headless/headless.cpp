#include "platform/headless/headless.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

std::recursive_mutex gMutex;  // MIDI bytes pushed inside HeadlessDeliver wake the host again
std::condition_variable_any gInputArrived;
std::condition_variable_any gIdleChanged;
bool gIdle = false;
bool gWoken = false;
bool gAbort = false;
int gAbortStatus = 0;
void (*gExit)(int) = nullptr;
void (*gTask)(void*) = nullptr;
void* gTaskContext = nullptr;
std::condition_variable_any gTaskDone;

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

void WaitForInput(int timeoutMs) {
  std::unique_lock lock(gMutex);
  if (gAbort) {
    gAbort = false;
    lock.unlock();
    HostExit(gAbortStatus);
  }
  if (RunPendingTask() || !NothingPending()) return;
  gIdle = true;
  gIdleChanged.notify_all();
  const auto woken = [] { return gWoken || gAbort || gTask; };
  if (timeoutMs == kWaitForever)
    gInputArrived.wait(lock, woken);
  else
    gInputArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
  gWoken = false;
  RunPendingTask();
}

// The wait is told after the lock is let go: told under it, the woken
// thread would find the lock still held and block again.
void Wake() {
  {
    std::lock_guard lock(gMutex);
    gWoken = true;
  }
  gInputArrived.notify_all();
}

[[noreturn]] void ExitProcess(int status) {
  {
    std::lock_guard lock(gMutex);
    gIdle = true;
    gIdleChanged.notify_all();
  }
  if (gExit) gExit(status);
  std::exit(status);
}

}  // namespace

const HostBackend kHeadlessHost = {"headless", OpenWindow,   CloseWindow, Present,
                                   PumpEvents, WaitForInput, Wake,        ExitProcess};

void SetHeadlessExit(void (*exitHandler)(int status)) {
  gExit = exitHandler;
}

void HeadlessDeliver(void (*push)(void* context), void* context) {
  std::lock_guard lock(gMutex);
  push(context);
  gIdle = false;
  gWoken = true;
  gInputArrived.notify_all();
}

bool HeadlessWaitUntilIdle(int timeoutMs) {
  std::unique_lock lock(gMutex);
  return gIdleChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [] { return gIdle && NothingPending(); });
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
  gWoken = false;
  gAbort = false;
  gTask = nullptr;
}
