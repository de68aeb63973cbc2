#pragma once
// The test driver: runs the real program headless on its own thread with a
// scripted mouse and keyboard, and lets a test wait until the program blocks
// for input, then look at the screen, the MIDI bytes and the exit status.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/reset_state.h"
#include "driver/scoped_env.h"
#include "platform/host.h"
#include "platform/mpu_port.h"

class Session {
 public:
  // Starts the program; port is the MIDI interface (default: the virtual
  // instrument), host the window backend (default: headless).
  explicit Session(const MpuPortBackend* port = nullptr, const HostBackend* host = nullptr);
  // Runs program in place of the whole program (one toolkit call and what it
  // needs around it); its return ends the session with status 0.
  explicit Session(std::function<void()> program, const MpuPortBackend* port = nullptr);
  ~Session();  // ends a program that is still running
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The waits below only catch a program that hangs: work that a loaded
  // machine (or a sanitizer build) slows down to seconds must not pass for one.
  static constexpr int kHangMs = 30000;

  // Waits until the program blocks for input with nothing pending, or ends.
  // Fails the test after timeoutMs.
  void WaitIdle(int timeoutMs = kHangMs);

  // Mouse: each call is one state change that the program will see.
  void MoveTo(int x, int y);
  void Press(int x, int y, uint16_t buttons = 1);  // 1 the left button, 2 the right
  void Release(int x, int y);
  void Click(int x, int y);  // move, press, release, then wait for idle
  // The wheel turned at (x, y) by notches (away from the user above 0),
  // then a wait for idle.
  void Wheel(int x, int y, int notches);
  // Moves the pointer to the bottom-right corner, off every zone, so that no
  // zone shows highlighted, and waits for idle.
  void Park();
  // A file dropped on the window at (x, y), then a wait for idle.
  void Drop(const std::string& path, int x, int y);
  // Ctrl held down or let go, as the next mouse and key events will find it.
  void Ctrl(bool held);
  // Keyboard: character codes, or 0 then the scan code.
  void Type(const std::string& text);
  void Key(uint8_t code);
  void ExtendedKey(uint8_t scanCode);
  void Enter() { Key(13); }

  // Runs code on the program's thread while it waits, then waits for idle.
  void Run(const std::function<void()>& task);

  // MIDI on the virtual instrument: bytes it sends to the program's MIDI in
  // (all due at once), F12 for its bulk dump, and every byte it received.
  void MidiIn(const std::vector<uint8_t>& bytes);
  void StartBulkDump();
  std::vector<uint8_t> MidiOut() const;
  void ClearMidiOut();

  uint8_t Pixel(int x, int y) const;
  bool Ended() const { return exitStatus_ != kRunning; }
  // Waits for the program to end and returns its exit status.
  int WaitExit(int timeoutMs = kHangMs);
  // The session file this session's program keeps.
  std::string SessionFile() const;

 private:
  void Push(uint16_t buttons, int x, int y);
  void Start(const MpuPortBackend* port, const HostBackend* host, std::function<void()> program);
  std::thread thread_;
  std::string stateHome_;                  // this session's own, when no SharedStateHome lives
  std::optional<ScopedEnv> stateHomeEnv_;  // XDG_STATE_HOME for the program
  static constexpr int kRunning = -1000;
  std::atomic<int> exitStatus_{kRunning};
  int lastX_ = 320, lastY_ = 240;
};

// The exit of the program thread, thrown by the headless host in tests.
struct ProgramEnded {
  int status;
};
