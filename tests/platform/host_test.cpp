#include "platform/host.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/own_signals.h"
#include "driver/session.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/mpu_port.h"
#include "platform/screenshot.h"
#include "platform/signals.h"
#include "platform/surface.h"

namespace {

int gQuits = 0;
int gScreenshots = 0;

// An idle pass that something ends: the wait itself never times out.
void WokenIdleWait() {
  HostWake();
  HostIdleWait();
}

class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SetHostBackend(&kHeadlessHost);
    gQuits = gScreenshots = 0;
  }
  void TearDown() override {
    SetHostQuitHandler(nullptr);
    ResetHost();
  }
};

TEST_F(HostTest, SignalRequestsRunAtTheNextIdleWait) {
  SetHostQuitHandler([] { ++gQuits; });
  SetHostScreenshotHandler([] { ++gScreenshots; });
  HostNoteScreenshotSignal();
  HostNoteQuitSignal();
  EXPECT_EQ(gQuits + gScreenshots, 0) << "nothing runs inside the signal handler";
  WokenIdleWait();
  EXPECT_EQ(gQuits, 1);
  EXPECT_EQ(gScreenshots, 1);
  WokenIdleWait();
  EXPECT_EQ(gQuits, 1) << "a request runs once";
}

TEST_F(HostTest, AQuitBeforeTheHandlerWaitsForIt) {
  HostNoteQuitSignal();
  WokenIdleWait();
  SetHostQuitHandler([] { ++gQuits; });
  WokenIdleWait();
  EXPECT_EQ(gQuits, 1);
}

TEST_F(HostTest, RealSignalsOnlyNoteTheRequest) {
  SetHostScreenshotHandler([] { ++gScreenshots; });
  SetHostQuitHandler([] { ++gQuits; });
  InstallSignalHandlers();
  RaiseScreenshotSignal();
  RaiseQuitSignal();
  EXPECT_EQ(gScreenshots + gQuits, 0);
  WokenIdleWait();
  EXPECT_EQ(gScreenshots, 1);
  EXPECT_EQ(gQuits, 1);
  ResetOwnSignals();
}

// A typed key ends only a wait whose pass tested the keyboard: the mouse
// waits leave it queued for the next line editor and must not spin on it.
TEST_F(HostTest, KeysEndOnlyAWaitThatReadsTheKeyboard) {
  PushKeyCode('a');
  WokenIdleWait();  // a pass that read only the mouse
  EXPECT_FALSE(HostInputPending()) << "the key keeps a mouse wait awake";
  PushMouseState(0, 10, 10);
  EXPECT_TRUE(HostInputPending()) << "the mouse always does";
  ResetMouseDriver();
  ASSERT_TRUE(KeyWaiting());
  WokenIdleWait();
  EXPECT_TRUE(HostInputPending()) << "the pass tested the keyboard";
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyWaiting()) << "read once";
}

// The headless backend's wait, with the timeouts it was asked for.
std::vector<int> gTimeouts;
HostBackend gRecordingHost;

void RecordTimeout(int timeoutMicros) {
  gTimeouts.push_back(timeoutMicros);
  kHeadlessHost.waitForInput(timeoutMicros);
}

std::atomic<int> gTimerRuns{0};
std::thread::id gTimerThread;
void OnTimer() {
  gTimerThread = std::this_thread::get_id();
  ++gTimerRuns;
}

class IdleWaitTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gRecordingHost = kHeadlessHost;
    gRecordingHost.waitForInput = RecordTimeout;
    SetHostBackend(&gRecordingHost);
    ResetHeadlessHost();
    gTimeouts.clear();
    gTimerRuns = 0;
  }
};

// MIDI that comes faster than the thru forwards it keeps input pending at
// every pass: the screen is still presented (the backend paces presents to
// the display's refresh), so a flood never stops the redraws.
int gPresents = 0;
void CountPresent() {
  ++gPresents;
}
bool AlwaysPending() {
  return true;
}

TEST_F(IdleWaitTest, PendingMidiDoesNotHoldBackThePresent) {
  MpuPortBackend flooding = kSilentPort;
  flooding.inputPending = AlwaysPending;
  SetMpuPort(&flooding);
  gRecordingHost.present = CountPresent;
  gPresents = 0;
  for (int pass = 0; pass < 3; ++pass) HostIdleWait();
  SetMpuPort(&kSilentPort);
  EXPECT_EQ(gPresents, 3);
  EXPECT_TRUE(gTimeouts.empty()) << "pending input: no wait";
}

TEST_F(IdleWaitTest, WithNoTimerTheWaitHasNoTimeout) {
  WokenIdleWait();
  ASSERT_EQ(gTimeouts.size(), 1u);
  EXPECT_EQ(gTimeouts[0], kWaitForever);
}

// The recorder plays its events at their times to within a millisecond: the
// wait is bounded by the timer itself, not by the next whole millisecond.
TEST_F(IdleWaitTest, ATimerBoundsTheWaitToTheMicrosecond) {
  HostSetTimer(kTimerRecorder, HostClock::now() + std::chrono::microseconds(5300), OnTimer);
  HostIdleWait();
  ASSERT_EQ(gTimeouts.size(), 1u);
  EXPECT_LE(gTimeouts[0], 5300) << "not rounded up to 6 ms";
  EXPECT_EQ(gTimerRuns, 1);
}

TEST_F(IdleWaitTest, TheWaitEndsAtTheEarliestTimerWhoseHandlerRunsOnce) {
  const auto now = HostClock::now();
  HostSetTimer(kTimerRecorder, now + std::chrono::seconds(30), OnTimer);
  HostSetTimer(kTimerAudition, now + std::chrono::milliseconds(40), OnTimer);
  HostIdleWait();  // nothing wakes it but the timer
  ASSERT_EQ(gTimeouts.size(), 1u);
  EXPECT_GE(gTimeouts[0], 1);
  EXPECT_LE(gTimeouts[0], 40000) << "rounded up to whole microseconds, never past the timer";
  EXPECT_GE(HostClock::now() - now, std::chrono::milliseconds(40));
  EXPECT_EQ(gTimerRuns, 1);
  EXPECT_EQ(gTimerThread, std::this_thread::get_id()) << "on the waiting thread";
  EXPECT_FALSE(HostTimerSet(kTimerAudition)) << "one-shot";
  EXPECT_TRUE(HostTimerSet(kTimerRecorder));
  HostCancelTimer(kTimerRecorder);
  WokenIdleWait();
  EXPECT_EQ(gTimeouts.back(), kWaitForever) << "a cancelled timer no longer bounds the wait";
  EXPECT_EQ(gTimerRuns, 1);
}

// A pass that never blocks (a key test, a dump streaming in) still runs a
// timer that fell due.
TEST_F(IdleWaitTest, ATimerDueRunsAtTheNextPumpOfEvents) {
  HostSetTimer(kTimerAudition, HostClock::now(), OnTimer);
  HostPumpEvents();
  EXPECT_EQ(gTimerRuns, 1);
  EXPECT_TRUE(gTimeouts.empty());
  HostPumpEvents();
  EXPECT_EQ(gTimerRuns, 1);
}

// A timer set by another thread while the program waits for good is taken in.
TEST_F(IdleWaitTest, ATimerSetFromAnotherThreadEndsAWaitForGood) {
  std::thread other([] {
    while (!HeadlessWaitUntilIdle(10)) {
    }
    HostSetTimer(kTimerAudition, HostClock::now() + std::chrono::milliseconds(5), OnTimer);
  });
  while (gTimerRuns == 0) HostIdleWait();
  other.join();
  EXPECT_EQ(gTimeouts.front(), kWaitForever);
  EXPECT_EQ(gTimerThread, std::this_thread::get_id());
}

// A signal that comes while the program waits for good is handled at once.
TEST_F(IdleWaitTest, ASignalEndsAWaitForGood) {
  SetHostScreenshotHandler([] { ++gScreenshots; });
  InstallSignalHandlers();
  std::thread other([] {
    while (!HeadlessWaitUntilIdle(10)) {
    }
    SendScreenshotSignal();
  });
  HostIdleWait();
  other.join();
  EXPECT_EQ(gScreenshots, 1);
  ResetOwnSignals();
}

// Input pushed while the program is on its way out stays unread; its end is
// still idle, at once.
TEST_F(HostTest, AnEndWithInputUnreadIsIdle) {
  Session s([] {
    while (!MouseInputPending()) HostIdleWait();
  });
  s.MoveTo(10, 10);  // seen, never read
  s.WaitIdle();
  EXPECT_EQ(s.WaitExit(), 0);
}

// The program's end writes the screenshot of the screen it showed.
std::string gShotPath;

TEST_F(HostTest, ExitHookSeesTheFinalScreen) {
  gShotPath = testing::TempDir() + "tavrel_exit_shot_" + std::to_string(getpid()) + ".png";
  std::remove(gShotPath.c_str());
  testing::internal::CaptureStdout();
  Session s;
  s.WaitIdle();
  SetHostExitHook([] { WriteSurfacePng(gShotPath.c_str()); });
  HostRequestQuit();
  EXPECT_EQ(s.WaitExit(), 0);
  testing::internal::GetCapturedStdout();

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, gShotPath.c_str()));
  image.format = PNG_FORMAT_GRAY;
  auto grey = std::make_unique<uint8_t[]>(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.get(), 0, nullptr));
  int differences = 0, white = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool shotWhite = grey[y * kScreenWidth + x] == 255;
      white += shotWhite;
      differences += shotWhite != (GetPixel(x, y) == kWhite);
    }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(white, 0) << "the main screen is in the picture";
  std::remove(gShotPath.c_str());
}

}  // namespace

namespace {

// The wake of a thread that must never wait (a MIDI port's realtime one):
// it ends a blocked wait; while the host's lock is held elsewhere it says
// so at once instead of waiting; a backend without one never wakes so.
TEST_F(HostTest, ATryWakeEndsTheWaitOrSaysAtOnceThatItCannot) {
  // A timer far off, so that a wake that never comes fails instead of hanging.
  static bool timedOut;
  timedOut = false;
  HostSetTimer(kTimerAudition, HostClock::now() + std::chrono::seconds(10),
               [] { timedOut = true; });
  bool tried = false;
  std::thread waker([&tried] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 1000 && !tried; ++i) tried = HostTryWake();
  });
  HostIdleWait();
  waker.join();
  EXPECT_TRUE(tried);
  EXPECT_FALSE(timedOut) << "the wake, not the timer, ended the wait";
  HostCancelTimer(kTimerAudition);

  static bool woke;
  woke = true;
  HeadlessDeliver(
      [](void*) {
        std::thread other([] { woke = HostTryWake(); });
        other.join();  // a wake that waited for the lock would never come back
      },
      nullptr);
  EXPECT_FALSE(woke);

  HostBackend without = kHeadlessHost;
  without.tryWake = nullptr;
  SetHostBackend(&without);
  EXPECT_FALSE(HostTryWake());
  SetHostBackend(&kHeadlessHost);
}

}  // namespace
