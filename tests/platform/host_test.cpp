#include "platform/host.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "driver/session.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/screenshot.h"
#include "platform/signals.h"
#include "platform/surface.h"

namespace {

int gQuits = 0;
int gScreenshots = 0;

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
  HostIdleWait();
  EXPECT_EQ(gQuits, 1);
  EXPECT_EQ(gScreenshots, 1);
  HostIdleWait();
  EXPECT_EQ(gQuits, 1) << "a request runs once";
}

TEST_F(HostTest, AQuitBeforeTheHandlerWaitsForIt) {
  HostNoteQuitSignal();
  HostIdleWait();
  SetHostQuitHandler([] { ++gQuits; });
  HostIdleWait();
  EXPECT_EQ(gQuits, 1);
}

TEST_F(HostTest, RealSignalsOnlyNoteTheRequest) {
  SetHostScreenshotHandler([] { ++gScreenshots; });
  SetHostQuitHandler([] { ++gQuits; });
  InstallSignalHandlers();
  std::raise(SIGUSR1);
  std::raise(SIGTERM);
  EXPECT_EQ(gScreenshots + gQuits, 0);
  HostIdleWait();
  EXPECT_EQ(gScreenshots, 1);
  EXPECT_EQ(gQuits, 1);
  for (int signal : {SIGINT, SIGTERM, SIGUSR1}) std::signal(signal, SIG_DFL);
}

// A typed key ends only a wait whose pass tested the keyboard: the mouse
// waits leave it queued for the next line editor and must not spin on it.
TEST_F(HostTest, KeysEndOnlyAWaitThatReadsTheKeyboard) {
  PushKeyCode('a');
  HostIdleWait();  // a pass that read only the mouse
  EXPECT_FALSE(HostInputPending()) << "the key keeps a mouse wait awake";
  PushMouseState(0, 10, 10);
  EXPECT_TRUE(HostInputPending()) << "the mouse always does";
  ResetMouseDriver();
  ASSERT_TRUE(KeyWaiting());
  HostIdleWait();
  EXPECT_TRUE(HostInputPending()) << "the pass tested the keyboard";
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyWaiting()) << "read once";
}

// The program's end writes the screenshot of the screen it showed.
std::string gShotPath;

TEST_F(HostTest, ExitHookSeesTheFinalScreen) {
  gShotPath = testing::TempDir() + "tavrel_exit_shot.png";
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
