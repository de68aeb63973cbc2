/*
 * Runs the program on a thread of its own against a headless host, while the test's thread plays
 * the user. Input is handed over through HeadlessDeliver, and WaitIdle tells the test when the
 * program has dealt with it. The program's exit becomes an exception caught at the bottom of its
 * thread, which records the status. The destructor ends a program still running and joins the
 * thread before undoing the setup.
 */
#include "driver/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "app/options.h"
#include "core/voice_bank.h"
#include "driver/state_home.h"
#include "files/file_selector.h"
#include "instrument/virtual_instrument.h"
#include "midi/mpu.h"
#include "midi/split_thru.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "state/session.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/main_loop.h"

namespace {

// Serves as the headless exit handler: the throw unwinds the program's stack to the catch in
// Start, so an exit ends that thread and not the test process.
[[noreturn]] void ThrowProgramEnded(int status) {
  throw ProgramEnded{status};
}

struct MouseEvent {
  uint16_t buttons;
  int16_t x, y;
};

}  // namespace

Session::Session(const MpuPortBackend* port, const HostBackend* host) {
  Start(port, host, TavrelMain);
}

Session::Session(std::function<void()> program, const MpuPortBackend* port) {
  Start(port, nullptr, std::move(program));
}

void Session::Start(const MpuPortBackend* port, const HostBackend* host,
                    std::function<void()> program) {
  // Must come first, because it resets the port that is chosen further down.
  ResetAllState();
  // A directory is made only when no shared one is given; stateHome_ otherwise stays empty, which
  // also tells the destructor that there is nothing to remove.
  if (SharedStateHomePath().empty()) stateHome_ = MakeStateHome();
  const std::string& home = stateHome_.empty() ? SharedStateHomePath() : stateHome_;
  stateHomeEnv_.emplace("XDG_STATE_HOME", home.c_str());
  SetHostInstrumentKeyHandler(nullptr);
  if (port)
    SetMpuPort(port);
  else
    InstallVirtualInstrument();
  SetHostBackend(host ? host : &kHeadlessHost);
  SetHeadlessExit(ThrowProgramEnded);
  // The thread writes exitStatus_ through this, so the Session has to outlive it; the destructor's
  // join sees to that.
  thread_ = std::thread([this, program = std::move(program)] {
    try {
      program();
      // A program function that simply returns takes the exit path too, with status 0.
      HostExit(0);
    } catch (const ProgramEnded& ended) {
      exitStatus_ = ended.status;
    }
  });
}

Session::~Session() {
  if (thread_.joinable()) {
    if (!Ended()) HeadlessAbort(-1);
    // Joining before the lines below keeps the exit handler and environment in place for as long
    // as the program runs.
    thread_.join();
  }
  SetHeadlessExit(nullptr);
  ResetSession();  // its session file is given up, as a program's that was killed
  stateHomeEnv_.reset();
  if (!stateHome_.empty()) RemoveStateHome(stateHome_);
}

std::string Session::SessionFile() const {
  const std::string& home = stateHome_.empty() ? SharedStateHomePath() : stateHome_;
  return home + "/tavrel/session";
}

void Session::Ctrl(bool held) {
  // The context points at this call's own parameter, so the callback must have run by the time
  // HeadlessDeliver returns.
  HeadlessDeliver([](void* context) { SetCtrlHeld(*static_cast<bool*>(context)); }, &held);
}

// A dump the instrument paces is still arriving while the program sleeps
// between its bytes: idle means after its last byte.
void Session::WaitIdle(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Each round may use the full timeout, and the deadline is checked only between rounds, so the
    // whole wait can last nearly twice timeoutMs.
    const bool idle = HeadlessWaitUntilIdle(timeoutMs);
    ASSERT_TRUE(idle) << "the program did not come to wait for input";
    // An ended program counts as idle even if the instrument still has bytes to send, since nobody
    // is left to read them.
    if (!VirtualInstrumentSending() || Ended()) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the instrument's dump never ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void Session::Push(uint16_t buttons, int x, int y) {
  MouseEvent event{buttons, static_cast<int16_t>(x), static_cast<int16_t>(y)};
  HeadlessDeliver(
      [](void* context) {
        auto* e = static_cast<MouseEvent*>(context);
        PushMouseState(e->buttons, e->x, e->y);
      },
      &event);
  lastX_ = x;
  lastY_ = y;
}

void Session::Drop(const std::string& path, int x, int y) {
  struct DropEvent {
    std::string path;
    int16_t x, y;
  } event{path, static_cast<int16_t>(x), static_cast<int16_t>(y)};
  HeadlessDeliver(
      [](void* context) {
        auto* e = static_cast<DropEvent*>(context);
        HostPushDrop(e->path, e->x, e->y);
      },
      &event);
  WaitIdle();
}

void Session::Wheel(int x, int y, int notches) {
  struct WheelEvent {
    int16_t x, y;
    int notches;
  } event{static_cast<int16_t>(x), static_cast<int16_t>(y), notches};
  HeadlessDeliver(
      [](void* context) {
        auto* e = static_cast<WheelEvent*>(context);
        PushMouseWheel(0, e->x, e->y, e->notches);
      },
      &event);
  lastX_ = x;
  lastY_ = y;
  WaitIdle();
}

void Session::MoveTo(int x, int y) {
  Push(0, x, y);
}
void Session::Press(int x, int y, uint16_t buttons) {
  Push(buttons, x, y);
}
void Session::Release(int x, int y) {
  Push(0, x, y);
}

// The three mouse states are delivered without a pause between them; only after the release does
// it wait, so the click has been handled on return.
void Session::Click(int x, int y) {
  MoveTo(x, y);
  Press(x, y);
  Release(x, y);
  WaitIdle();
}

void Session::Park() {
  MoveTo(639, 479);
  WaitIdle();
}

void Session::Key(uint8_t code) {
  HeadlessDeliver([](void* context) { PushKeyCode(*static_cast<uint8_t*>(context)); }, &code);
}

void Session::ExtendedKey(uint8_t scanCode) {
  HeadlessDeliver([](void* context) { PushExtendedKey(*static_cast<uint8_t*>(context)); },
                  &scanCode);
}

// Returns without waiting, as Key does; call WaitIdle before checking what the text brought about.
void Session::Type(const std::string& text) {
  for (char c : text) Key(static_cast<uint8_t>(c));
}

void Session::Run(const std::function<void()>& task) {
  // The first wait keeps the task from cutting into unfinished work, the second lets the program
  // handle whatever the task set off.
  WaitIdle();
  HeadlessRunOnProgramThread(
      [](void* context) { (*static_cast<const std::function<void()>*>(context))(); },
      const_cast<std::function<void()>*>(&task));
  WaitIdle();
}

void Session::MidiIn(const std::vector<uint8_t>& bytes) {
  HeadlessDeliver(
      [](void* context) {
        const auto& b = *static_cast<const std::vector<uint8_t>*>(context);
        VirtualInstrumentSend(b.data(), static_cast<int>(b.size()));
      },
      const_cast<std::vector<uint8_t>*>(&bytes));
}

void Session::StartBulkDump() {
  HeadlessDeliver([](void*) { HostInstrumentKey(); }, nullptr);
}

std::vector<uint8_t> Session::MidiOut() const {
  return VirtualInstrumentReceived();
}

void Session::ClearMidiOut() {
  ClearVirtualInstrumentLog();
}

uint8_t Session::Pixel(int x, int y) const {
  return GetPixel(x, y);
}

int Session::WaitExit(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Asked again because the program may have ended just as the deadline passed.
  if (!Ended()) {
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  // The join comes before exitStatus_ is read, so the program thread's write to it is complete. A
  // second call finds nothing to join and returns the same status.
  if (thread_.joinable()) thread_.join();
  return exitStatus_;
}
