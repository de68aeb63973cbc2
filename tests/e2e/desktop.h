#pragma once
// The end-to-end fixture: a private X server (Xvfb) for each test, the real
// tavrel binary started on it in a window at scale 1 and in a temporary work
// directory, and the user's hands through xdotool. Screens are read back with
// ImageMagick's import. Nothing here knows the program's insides: a test sees
// the window, the files in the work directory, standard output and the exit
// status, as a user would.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/screen_image.h"

struct LaunchOptions {
  std::string binary;             // empty: the program as built
  std::vector<std::string> args;  // after --scale 1
  std::vector<std::string> env;   // NAME=value, added to (or replacing in) ours
  std::vector<std::string> unsetEnv;
  long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes; SIGXFSZ is then ignored
  bool waitForWindow = true;
  // Runs it in a pseudo-terminal, as from a terminal window (the command
  // shell needs one); what it writes there goes to the standard output file.
  bool terminal = false;
  // Runs it as this user (the tests run as root, who may read anything);
  // the work directory is then opened to everyone.
  int uid = -1;
  // Descriptors (0, 1, 2) the program starts with closed, as after ">&-".
  std::vector<int> closedStreams;
  // Standard output a pipe whose reader has gone, as in "tavrel | true".
  bool outputToBrokenPipe = false;
};

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program and, unless told otherwise, waits until its window
  // shows the main screen's menu bar (the test ends with a failure if not).
  void Launch(const LaunchOptions& options = {});
  bool Running();
  // Waits for the program to end; its exit status, or -1 after the time-out.
  int WaitExit(int timeoutMs = 20000);
  void Signal(int signal);

  // A screenshot of the window now (empty when it cannot be taken).
  ScreenImage Shot();
  // Takes screenshots until ok holds and returns that one; after the time-out
  // the test ends with a failure (an exception) and the last screenshot is
  // kept in the work directory.
  ScreenImage WaitFor(const std::function<bool(const ScreenImage&)>& ok, const std::string& what,
                      int timeoutMs = 20000);
  ScreenImage WaitForText(int x, int y, const std::string& text);
  // Polls ok without looking at the screen (while the window may be away).
  void WaitUntil(const std::function<bool()>& ok, const std::string& what, int timeoutMs = 20000);
  ScreenImage WaitForColour(int x, int y, uint8_t colour);
  // Waits until the whole window shows exactly what before showed.
  ScreenImage WaitForScreen(const ScreenImage& before, const std::string& what);

  // The mouse, in the window's 640x480 pixels (the window is at scale 1).
  void MoveTo(int x, int y);
  void Press(int x, int y);
  void Release(int x, int y);
  // Press and release at one place, with the screen allowed to settle between.
  void Click(int x, int y);
  // Moves the pointer to the bottom right corner, off every hot zone.
  void Park() { MoveTo(639, 479); }
  // The keyboard: text typed character by character, and named keys
  // ("Return", "Escape", "BackSpace", "F12").
  // Characters without a key in the keymap are typed through a key that
  // xdotool maps for the moment: give the program time to read each one.
  void Type(const std::string& text, int delayMs = 30);
  void Key(const std::string& keyName);
  // A key held down and let go ("ctrl"), around other steps.
  void KeyDown(const std::string& keyName);
  void KeyUp(const std::string& keyName);
  // The window's close button, as a window manager passes it on: a
  // WM_DELETE_WINDOW message to the window.
  void PressCloseButton();

  // Files in the work directory (the program's current directory).
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& WorkDir() const { return dir_; }
  // The program's state home (XDG_STATE_HOME), private to the test and kept
  // from one launch to the next; the session file lies below it.
  const std::string& StateDir() const { return stateDir_; }
  std::string SessionFile() const { return stateDir_ + "/tavrel/session"; }
  std::vector<uint8_t> ReadBytes(const std::string& name) const;
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;
  bool Exists(const std::string& name) const;
  std::string StandardOutput() const;
  std::string StandardError() const;
  const std::string& Display() const { return display_; }

  // Runs a tool with our display; returns its exit status, output in *out.
  // A tool still running after timeoutMs is killed (the result is then -1).
  int RunTool(const std::vector<std::string>& argv, std::string* out = nullptr,
              int timeoutMs = 10000);

 private:
  void StartXServer();
  bool FindWindow();
  void StopTerminalReader();

 protected:
  // Finds the program's window again (after the shell it opens a new one).
  bool FindWindowAgain() { return FindWindow(); }
  // The program's window, as xdotool names it.
  const std::string& WindowId() const { return window_; }

 private:
  std::thread terminalReader_;
  int terminalFd_ = -1;
  std::string dir_;
  std::string stateDir_;
  std::string display_;
  pid_t xServer_ = -1;
  pid_t app_ = -1;
  int appStatus_ = -1;
  std::string window_;
  int shotCount_ = 0;
};

// The first missing tool the end-to-end tests need, or empty.
std::string MissingE2eTool();
