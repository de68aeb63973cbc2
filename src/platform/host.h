#pragma once
// The host: the window (or its headless stand-in) that shows the surface and
// delivers input, the idle wait, and the end of the process. One backend is
// installed at a time; tests install the headless one.
#include <chrono>
#include <cstdint>
#include <string>

// The window's place, size and full screen, as the options file keeps them.
struct HostWindowPlace {
  bool set;  // false: none known, the backend chooses
  int x, y, width, height;
  bool fullScreen;
};

struct HostBackend {
  const char* name;
  // Opens the window; false when there is no display to open it on.
  bool (*openWindow)();
  void (*closeWindow)();
  // Shows the surface if it changed since the last present.
  void (*present)();
  // Takes window events into the keyboard and mouse queues; never waits.
  void (*pumpEvents)();
  // Blocks until input arrives, HostWake is called, or timeoutMicros passes
  // (kWaitForever: no limit), and takes the window events that ended the wait.
  // Microseconds: a timer's handler (the recorder's next event) runs on time
  // to well within a millisecond.
  void (*waitForInput)(int timeoutMicros);
  // Wakes a blocked waitForInput; callable from any thread.
  void (*wake)();
  // Ends the process with the given status; does not return.
  void (*exitProcess)(int status);  // must not return
  // Wakes a blocked waitForInput as wake does when that takes no lock
  // another thread may hold; false, having done nothing, when it would have
  // to wait. Null where the backend has no such wake.
  bool (*tryWake)() = nullptr;
  // Where the window opens next, and where it is; null where the backend
  // has no window to place.
  void (*placeWindow)(const HostWindowPlace& place) = nullptr;
  HostWindowPlace (*windowPlace)() = nullptr;
};

// Where the next window opens (before HostOpenWindow); and where the window
// is now (set false when there is none or the backend cannot say).
void HostPlaceNextWindow(const HostWindowPlace& place);
HostWindowPlace HostWindowPlacement();

void SetHostBackend(const HostBackend* backend);
const HostBackend* GetHostBackend();

// Opens and closes graphics through the backend.
bool HostOpenWindow();
void HostCloseWindow();
bool HostWindowOpen();

// Takes pending window events without waiting and runs requests.
void HostPumpEvents();

// The program's reads of the keyboard and mouse queues. Each takes the
// window's pending events first, as the hardware gives the state of now:
// otherwise a wait loop that never blocks (a dialog opened while the button
// is still held, a bulk dump streaming in) would never see the release or
// the key that ends it.
bool KeyWaiting();  // never waits, consumes nothing; runs requests
uint8_t ReadKey();  // waits for the next code, keeping the window alive
void HostReadMouse(uint16_t& buttons, int16_t& x, int16_t& y);

// Called by every wait of the program after a pass that found nothing new:
// presents the screen and blocks until input arrives, HostWake is called or
// a timer falls due, unless input is already pending. With nothing of these
// it sleeps for good: an idle program makes no wake-ups. Runs requests
// (quit, screenshot) and the handlers of timers that are due.
void HostIdleWait();

// Files dropped on the window, oldest first: the path as the system gives
// it and where the pointer was, in screen pixels. Backends push them (any
// thread); a wait that takes drops wakes for them, the others leave them
// queued for it.
struct HostDrop {
  std::string path;
  int16_t x, y;
};
void HostPushDrop(std::string path, int16_t x, int16_t y);
bool HostTakeDrop(HostDrop& drop);

// Input that should end the idle wait: mouse and MIDI always, keys only when
// the wait's pass tested the keyboard (KeyWaiting notes that), drops only
// when it asked for one.
bool HostInputPending();

// Wakes the idle wait from another thread (a MIDI byte arrived).
void HostWake();
// The same for a thread that must never wait on the program (a MIDI port's
// realtime thread): false when the wake would have to wait for a lock, and
// the caller then wakes it another way.
bool HostTryWake();

// A request from outside to end the program (window close, SIGINT, SIGTERM).
// The handler runs at the next idle wait on the program's own thread.
void HostRequestQuit();
void SetHostQuitHandler(void (*handler)());

// The window's close button. Its handler runs at the next idle wait on the
// program's own thread and may ask before it quits; with none set, a close is
// a quit request.
void HostRequestClose();
void SetHostCloseHandler(void (*handler)());

// Screenshot requests (SIGUSR1, and at the end when asked for).
void HostRequestScreenshot();
void SetHostScreenshotHandler(void (*handler)());

// Signal handlers' side: only set a flag, which the idle wait picks up (the
// signal's thread wakes it, see InstallSignalHandlers). Async-signal-safe.
void HostNoteQuitSignal();
void HostNoteScreenshotSignal();

// Runs in HostExit just before the process ends (the screenshot at exit).
void SetHostExitHook(void (*hook)());

// Handlers, hooks and requests as at the start of a run; the backend and
// its window stay as they are (SetHostBackend chooses them).
void ResetHost();

// F12 in the window belongs to the virtual instrument (it starts the
// instrument's bulk dump) and never reaches the keyboard queue.
void SetHostInstrumentKeyHandler(void (*handler)());
void HostInstrumentKey();  // called by a backend when F12 is pressed

[[noreturn]] void HostExit(int status);
// A failure the program went on after (a recording that could not be
// written): an exit with status 0 exits with this status instead. Any thread.
void HostNoteFailureStatus(int status);

// A fatal end: closes the window, writes the message and an empty line on
// the text console and exits with the status.
[[noreturn]] void HostFatal(int status, const char* message);

// The timeout of a backend's waitForInput that never ends by itself.
constexpr int kWaitForever = -1;

// Timers of the idle wait, for what must happen at a time while the program
// waits with nothing else to do (a note-off due, the recorder's next event).
// They are the program's one way of waking at a time: nothing above this
// seam keeps a thread of its own to wake it.
// Each slot holds at most one deadline; the idle wait blocks until the
// earliest one and then runs its handler on the program's thread (at that
// wait, or at the first HostPumpEvents or KeyWaiting after it). A timer is
// one-shot: the handler sets it again when it wants another. Callable from
// any thread; setting one from another thread wakes the wait to take it in.
using HostClock = std::chrono::steady_clock;
// (The MIDI interface's time-out needs none: it blocks in the port's own
// wait, which a received byte ends.)
enum HostTimer : uint8_t {
  kTimerAudition,     // the auditioned note's note-off
  kTimerAudioIdle,    // the sound device's close after a while of silence
  kTimerRecorder,     // the phrase recorder's next event
  kTimerMidiPorts,    // the next look at JACK ports that came or went
  kTimerInstrument,   // the next paced byte of the built-in instrument's dump
  kTimerSoundDevice,  // the sound device's first open, once the first frame is shown
  kTimerLibraryScan,  // the next look at the library's scan (the Library screen's, --scan's)
  kTimerHeldArrow,    // the next step of an editor arrow held down
  kHostTimerCount
};
void HostSetTimer(HostTimer timer, HostClock::time_point due, void (*handler)());
void HostCancelTimer(HostTimer timer);
bool HostTimerSet(HostTimer timer);
