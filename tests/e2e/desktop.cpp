/*
 * Runs the real program as a child process on a private X server and works it from outside, as a
 * user would. SetUp makes the directories and starts Xvfb, Launch starts the program and finds its
 * window, and input then goes through xdotool while screenshots come from import. Nothing tells a
 * test when the program has reacted, so the waits poll screenshots or a condition until a deadline
 * and throw when it passes. The child's pid is held only until the child is reaped; its exit
 * status is kept after that. TearDown stops the program before the X server it draws on.
 */
#include "e2e/desktop.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

// Last: its macros (None, Status...) would rewrite later headers.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Searches PATH in the way execvp does, without running anything. Empty entries are skipped, and
// an unset PATH falls back to the two usual directories.
bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// Builds the null-terminated pointer array that the exec calls take. The pointers lead into the
// given strings, so these must outlive the array and stay unchanged.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Our environment with the changes applied (NAME=value replaces NAME).
std::vector<std::string> MakeEnvironment(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset) {
  // Cuts at the first equals sign: "A=b=c" gives "A", and an entry without one is its own name.
  auto nameOf = [](const std::string& s) { return s.substr(0, s.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool drop = false;
    for (const std::string& s : set) drop |= nameOf(s) == nameOf(entry);
    for (const std::string& u : unset) drop |= u == nameOf(entry);
    if (!drop) env.push_back(entry);
  }
  // The settings go in last and unfiltered, so a name in both lists ends up set. Launch therefore
  // leaves out its own defaults for names a test wants unset.
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

// Waits for a child for at most timeoutMs; its wait status, or -1.
int WaitChild(pid_t pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    // A negative result means there is no such child to wait for. It gives -1 just as a timeout
    // does, so callers cannot tell the two apart.
    if (done < 0 || Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Asks politely first and kills after three seconds. The second wait reaps the killed child, so no
// zombie is left.
void StopChild(pid_t pid) {
  kill(pid, SIGTERM);
  if (WaitChild(pid, 3000) == -1) {
    kill(pid, SIGKILL);
    WaitChild(pid, 3000);
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string MissingE2eTool() {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!OnPath(tool)) return tool;
  return "";
}

void Desktop::SetUp() {
  // The skip returns from here with the directories and pids still unset, which is why TearDown
  // checks each before using it.
  const std::string missing = MissingE2eTool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  char pattern[] = "/tmp/tavrel-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  char statePattern[] = "/tmp/tavrel-e2e-state-XXXXXX";
  ASSERT_NE(mkdtemp(statePattern), nullptr);
  stateDir_ = statePattern;
  // A start after the first: the program's own state directory is there, so
  // the banks start empty unless a test wants the first start.
  ASSERT_EQ(mkdir((stateDir_ + "/tavrel").c_str(), 0700), 0);
  StartXServer();
}

void Desktop::StopTerminalReader() {
  // Join before close: the thread still reads from this descriptor, and a closed number could be
  // given to another file. The join returns only once the terminal has no users left, so the
  // program must have ended or be ending.
  if (terminalReader_.joinable()) terminalReader_.join();
  if (terminalFd_ >= 0) close(terminalFd_);
  terminalFd_ = -1;
}

void Desktop::TearDown() {
  if (app_ > 0) {
    StopChild(app_);
    app_ = -1;
  }
  StopTerminalReader();
  if (xServer_ > 0) StopChild(xServer_);
  xServer_ = -1;
  // After a failure the work directory stays, with its logs and screenshots; the state directory
  // is removed either way.
  if (!dir_.empty() && !HasFailure()) RunTool({"rm", "-rf", dir_});
  if (!stateDir_.empty()) RunTool({"rm", "-rf", stateDir_});
  if (HasFailure()) std::fprintf(stderr, "e2e: work directory kept: %s\n", dir_.c_str());
}

// Xvfb picks a free display number itself and writes it to a pipe, so that
// tests running side by side never share a display.
void Desktop::StartXServer() {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> argv = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                   "1024x768x24", "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> args = CStrings(argv);
  const std::string log = dir_ + "/xvfb.log";
  xServer_ = fork();
  ASSERT_GE(xServer_, 0);
  if (xServer_ == 0) {
    close(fds[0]);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    // In a process group of its own it does not get the Ctrl-C typed at the terminal the tests run
    // in.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // no X server outlives a killed test
    execvp("Xvfb", args.data());
    // _exit rather than exit: the test's exit handlers and its copied output buffers must not run
    // or be written a second time in the child.
    _exit(127);
  }
  // With the parent's copy of the write end closed, the read below sees end of file if Xvfb dies,
  // instead of waiting out the 20 seconds.
  close(fds[1]);
  std::string number;
  pollfd p = {fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  // The number may arrive in pieces, so only the newline shows that it is whole: "9" and then
  // "7\n" make display ":97".
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 100) > 0) {
      char buffer[16];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fds[0]);
  ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start: " << ReadText(log);
  display_ = ":" + number.substr(0, number.find('\n'));
}

// Runs a tool to its end and returns its exit status, or -1 if it timed out, was killed by a
// signal or could not get a pipe. Its standard output is collected into out when given; its
// standard error is dropped.
int Desktop::RunTool(const std::vector<std::string>& argvIn, std::string* out, int timeoutMs) {
  std::vector<std::string> argv = argvIn;
  std::vector<char*> args = CStrings(argv);
  // The strings are built before the fork: the terminal reader may be running, and a child forked
  // from a threaded process could find the allocator locked.
  std::vector<std::string> envStrings = MakeEnvironment({"DISPLAY=" + display_}, {});
  std::vector<char*> env = CStrings(envStrings);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    execvpe(args[0], args.data(), env.data());
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  pollfd p = {fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool timedOut = false;
  for (;;) {
    // The time left is worked out afresh on each round, so the limit covers the whole run, not
    // each piece of output.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  // A tool that hangs (import holding a grab of the server) is ended, which
  // also ends its grab.
  if (timedOut) kill(pid, SIGKILL);
  // Reaps the tool in both cases, whether it ended by itself or was just killed.
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program with an environment that keeps it away from the user's own files, then waits
// for its first screen unless told not to. Each default below gives way to a value the test chose.
// A previous run must have been ended through WaitExit first, or its pid would be overwritten.
void Desktop::Launch(const LaunchOptions& options) {
  std::vector<std::string> argv = {options.binary.empty() ? TAVREL_BINARY : options.binary,
                                   "--scale", "1"};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<char*> args = CStrings(argv);
  std::vector<std::string> set = options.env;
  bool keepDisplay = true;
  for (const std::string& name : options.unsetEnv) keepDisplay &= name != "DISPLAY";
  if (keepDisplay) set.push_back("DISPLAY=" + display_);
  set.push_back("HOME=" + dir_);
  bool keepStateHome = true;
  for (const std::string& name : options.unsetEnv) keepStateHome &= name != "XDG_STATE_HOME";
  // rfind from position 0 asks whether the entry starts with the name and its equals sign, so a
  // longer name with the same beginning does not match.
  for (const std::string& entry : options.env)
    keepStateHome &= entry.rfind("XDG_STATE_HOME=", 0) != 0;
  if (keepStateHome) set.push_back("XDG_STATE_HOME=" + stateDir_);
  // The options file lives in the work directory too, never the user's.
  bool keepConfig = true;
  for (const std::string& name : options.unsetEnv) keepConfig &= name != "XDG_CONFIG_HOME";
  for (const std::string& entry : options.env)
    keepConfig &= entry.rfind("XDG_CONFIG_HOME=", 0) != 0;
  if (keepConfig) set.push_back("XDG_CONFIG_HOME=" + dir_ + "/.config");
  // So does the voice library.
  bool keepData = true;
  for (const std::string& entry : options.env) keepData &= entry.rfind("XDG_DATA_HOME=", 0) != 0;
  if (keepData) set.push_back("XDG_DATA_HOME=" + dir_ + "/.local/share");
  // No test plays on the desktop's sound device: SDL's dummy driver pulls
  // the sound at real time and plays nothing, unless a test chooses.
  bool audioChosen = false;
  for (const std::string& e : options.env) audioChosen |= e.rfind("SDL_AUDIODRIVER=", 0) == 0;
  if (!audioChosen) set.push_back("SDL_AUDIODRIVER=dummy");
  // The program's own leaks are found by the unit tests; here a library's
  // would only hide the exit status.
  set.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<std::string> envStrings = MakeEnvironment(set, options.unsetEnv);
  std::vector<char*> env = CStrings(envStrings);
  const std::string outPath = dir_ + "/stdout.txt", errPath = dir_ + "/stderr.txt";
  const std::string workDir = dir_;
  const long limit = options.fileSizeLimit;
  const bool terminal = options.terminal;
  const int uid = options.uid;
  const std::vector<int> closed = options.closedStreams;
  const bool brokenPipe = options.outputToBrokenPipe;
  // mkdtemp makes directories that only their owner may enter, and the program is about to run as
  // someone else.
  if (uid >= 0) {
    chmod(dir_.c_str(), 0777);
    chmod(stateDir_.c_str(), 0777);
    chmod((stateDir_ + "/tavrel").c_str(), 0777);
  }
  int master = -1;
  // forkpty makes the new terminal the child's standard streams and the child the leader of a new
  // session. The other branch has to set up both streams and process group by hand.
  app_ = terminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
  ASSERT_GE(app_, 0);
  if (app_ == 0) {
    int in = -1, out = -1;
    if (!terminal) {
      in = open("/dev/null", O_RDONLY);
      out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
    }
    // Standard error goes to its file even with a terminal, so StandardError works the same for
    // both.
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    // If the test itself runs with a standard stream closed, open may return 0, 1 or 2. Closing
    // that number would take away the stream just set up.
    if (in > 2) close(in);
    if (out > 2) close(out);
    if (err > 2) close(err);
    if (brokenPipe) {
      signal(SIGPIPE, SIG_DFL);  // as a shell starts it
      int ends[2];
      // The exit codes tell which step failed before the program ran: 124 this pipe, 125 the
      // change of user, 126 the directory, 127 the exec.
      if (pipe(ends) != 0) _exit(124);
      dup2(ends[1], 1);
      // With both original ends closed, standard output is the only writer left and there is no
      // reader, so a write there raises SIGPIPE or fails with EPIPE.
      close(ends[0]);
      close(ends[1]);
    }
    // Closed after all the redirections, since any open or pipe in between would take the lowest
    // free number and fill the gap again.
    for (int fd : closed) close(fd);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    if (limit >= 0) {
      // An ignored signal stays ignored across exec. A write past the limit then fails with an
      // error the program can handle, instead of killing it.
      signal(SIGXFSZ, SIG_IGN);
      rlimit r = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    if (!terminal) setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Groups before user: after setuid the process no longer has the right to change them.
    if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                     setuid(static_cast<uid_t>(uid)) != 0))
      _exit(125);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  if (terminal) {
    terminalFd_ = master;
    // Copies the terminal's output to the same file a plain run writes to, and keeps the terminal
    // drained so that the program does not block on a full buffer. The descriptor is captured by
    // value, so the thread does not touch the fixture.
    terminalReader_ = std::thread([master, outPath] {
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      char buffer[4096];
      ssize_t n;
      // Ends when the program and everything it started have closed the terminal.
      while ((n = read(master, buffer, sizeof buffer)) > 0)
        if (write(out, buffer, static_cast<size_t>(n)) != n) break;
      close(out);
    });
  }
  // Forgets the previous run, so that neither its exit status nor its window is taken for this
  // one's.
  appStatus_ = -1;
  window_.clear();
  if (!options.waitForWindow) return;
  if (!FindWindow()) throw std::runtime_error("no window; stderr: " + StandardError());
  // A window can be visible before anything is drawn in it; this pixel shows that the first screen
  // is there.
  WaitForColour(1, 1, 15);
}

bool Desktop::FindWindow() {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    std::string out;
    if (RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel$"}, &out) == 0 &&
        !out.empty()) {
      // xdotool prints one window id per line; the first is taken, so "123\n456\n" gives "123".
      window_ = out.substr(0, out.find('\n'));
      return true;
    }
    // A program that has already ended will open no window, so the rest of the 20 seconds is not
    // spent.
    if (!Running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// More than a question: if the program has ended, this reaps it and records its status, which a
// later WaitExit returns. An end by signal is recorded as a shell reports it, so SIGTERM (15)
// gives 143.
bool Desktop::Running() {
  if (app_ <= 0) return false;
  int status = 0;
  if (waitpid(app_, &status, WNOHANG) == app_) {
    appStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    app_ = -1;
    return false;
  }
  return true;
}

// On a timeout this returns -1 and leaves the program running and usable, so a short timeout also
// serves as a pause. If Running has already reaped the program, the recorded status is returned at
// once.
int Desktop::WaitExit(int timeoutMs) {
  if (app_ > 0) {
    const int status = WaitChild(app_, timeoutMs);
    if (status == -1) return -1;
    appStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    app_ = -1;
  }
  StopTerminalReader();
  return appStatus_;
}

void Desktop::Signal(int signal) {
  // The check matters: kill with -1, the value after the program is reaped, would signal every
  // process the test may signal.
  if (app_ > 0) kill(app_, signal);
}

// Returns an empty image when there is no window or import fails or hangs. WaitFor treats that as
// not ready and tries again.
ScreenImage Desktop::Shot() {
  ScreenImage image;
  if (window_.empty()) return image;
  // Given a window that is gone, import would wait for the user to pick one.
  // The program opens a new window after the shell: look for that.
  if (RunTool({"xdotool", "getwindowname", window_}) != 0 && !FindWindow()) return image;
  const std::string path = dir_ + "/shot.png";
  if (RunTool({"import", "-window", window_, "-depth", "8", "png24:" + path}, nullptr, 5000) == 0)
    image.Load(path);
  return image;
}

void Desktop::WaitUntil(const std::function<bool()>& ok, const std::string& what, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ok()) {
    // An exception, unlike an ASSERT, leaves the whole test body even from inside a helper.
    if (Clock::now() > deadline) throw std::runtime_error("timed out waiting for: " + what);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

ScreenImage Desktop::WaitFor(const std::function<bool(const ScreenImage&)>& ok,
                             const std::string& what, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  ScreenImage image;
  for (;;) {
    image = Shot();
    if (!image.Empty() && ok(image)) return image;
    // The deadline is looked at after the shot, so even a zero timeout judges one screen.
    if (Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  // The next shot would overwrite shot.png, so the last screen is copied under a number of its
  // own. The exception fails the test, and TearDown then keeps the directory.
  const std::string kept = dir_ + "/failed-" + std::to_string(++shotCount_) + ".png";
  RunTool({"cp", dir_ + "/shot.png", kept});
  throw std::runtime_error("timed out waiting for: " + what + " (last screen: " + kept + ")");
}

ScreenImage Desktop::WaitForText(int x, int y, const std::string& text) {
  return WaitFor([&](const ScreenImage& s) { return s.TextAt(x, y, text); },
                 "\"" + text + "\" at " + std::to_string(x) + "," + std::to_string(y));
}

ScreenImage Desktop::WaitForColour(int x, int y, uint8_t colour) {
  return WaitFor(
      [&](const ScreenImage& s) { return s.Colour(x, y) == colour; },
      "colour " + std::to_string(colour) + " at " + std::to_string(x) + "," + std::to_string(y));
}

ScreenImage Desktop::WaitForScreen(const ScreenImage& before, const std::string& what) {
  return WaitFor(
      [&](const ScreenImage& s) {
        // Sizes are compared first, so the rectangle taken from the old screen also fits the new
        // one.
        return s.Width() == before.Width() && s.Height() == before.Height() &&
               s.SameRect(before, 0, 0, before.Width() - 1, before.Height() - 1);
      },
      what);
}

void Desktop::MoveTo(int x, int y) {
  // Coordinates count from the window's top-left corner, the same as in the screenshots.
  RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
}

void Desktop::Press(int x, int y) {
  MoveTo(x, y);
  RunTool({"xdotool", "mousedown", "1"});
}

void Desktop::Release(int x, int y) {
  MoveTo(x, y);
  RunTool({"xdotool", "mouseup", "1"});
}

void Desktop::Click(int x, int y) {
  Press(x, y);
  // One screenshot round trip: the press has been taken before the release.
  Shot();
  Release(x, y);
}

void Desktop::Type(const std::string& text, int delayMs) {
  RunTool({"xdotool", "type", "--delay", std::to_string(delayMs), text});
}

void Desktop::Key(const std::string& keyName) {
  RunTool({"xdotool", "key", keyName});
}

void Desktop::KeyDown(const std::string& keyName) {
  RunTool({"xdotool", "keydown", keyName});
}

void Desktop::KeyUp(const std::string& keyName) {
  RunTool({"xdotool", "keyup", keyName});
}

// Sends the message a window manager sends when its close button is clicked; no window manager is
// started on this display. A window must have been found before.
void Desktop::PressCloseButton() {
  ::Display* x = XOpenDisplay(display_.c_str());
  ASSERT_NE(x, nullptr);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(window_));
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  // Format 32 means the data is read as longs, and the close protocol expects its atom in the
  // first and a time in the second.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask, the event goes to the client that created the window. Closing the
  // connection afterwards flushes it out.
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(x);
}

// A file that is missing or cannot be read gives an empty vector, the same as an empty file.
std::vector<uint8_t> Desktop::ReadBytes(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Desktop::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool Desktop::Exists(const std::string& name) const {
  struct stat st;
  // stat follows links and accepts directories too, so a dangling link does not exist here.
  return stat(PathOf(name).c_str(), &st) == 0;
}

// Gives what the latest launch has written so far. With a terminal the reader thread does the
// copying, so the text is complete only after WaitExit has joined it.
std::string Desktop::StandardOutput() const {
  return ReadText(dir_ + "/stdout.txt");
}
std::string Desktop::StandardError() const {
  return ReadText(dir_ + "/stderr.txt");
}
