#include "platform/host.h"

#include <atomic>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/mpu_port.h"

namespace {

const HostBackend* gHost = nullptr;
bool gWindowOpen = false;
std::atomic<bool> gQuitRequested{false};
std::atomic<bool> gScreenshotRequested{false};
void (*gQuitHandler)() = nullptr;
void (*gScreenshotHandler)() = nullptr;
void (*gInstrumentKeyHandler)() = nullptr;

bool InputPending() { return KeyInputPending() || MouseInputPending() || MpuPortInputPending(); }

void RunRequests() {
  if (gScreenshotRequested.exchange(false) && gScreenshotHandler) gScreenshotHandler();
  if (gQuitRequested.exchange(false) && gQuitHandler) gQuitHandler();
}

}  // namespace

void SetHostBackend(const HostBackend* backend) {
  gHost = backend;
  gWindowOpen = false;
  gQuitRequested = false;
  gScreenshotRequested = false;
}

const HostBackend* GetHostBackend() { return gHost; }

bool HostOpenWindow() {
  gWindowOpen = gHost->openWindow();
  return gWindowOpen;
}

void HostCloseWindow() {
  if (!gWindowOpen) return;
  gHost->closeWindow();
  gWindowOpen = false;
}

bool HostWindowOpen() { return gWindowOpen; }

void HostPumpEvents() {
  gHost->pumpEvents();
  RunRequests();
}

void HostIdleWait() {
  HostPumpEvents();
  if (InputPending()) return;
  gHost->present();
  gHost->waitForInput(kIdleWaitMs);
  HostPumpEvents();
}

void HostWake() {
  if (gHost) gHost->wake();
}

void HostRequestQuit() {
  gQuitRequested = true;
  HostWake();
}

void SetHostQuitHandler(void (*handler)()) { gQuitHandler = handler; }

void HostRequestScreenshot() {
  gScreenshotRequested = true;
  HostWake();
}

void SetHostScreenshotHandler(void (*handler)()) { gScreenshotHandler = handler; }

void SetHostInstrumentKeyHandler(void (*handler)()) { gInstrumentKeyHandler = handler; }

void HostInstrumentKey() {
  if (gInstrumentKeyHandler) gInstrumentKeyHandler();
}

void HostExit(int status) {
  gHost->exitProcess(status);
}
