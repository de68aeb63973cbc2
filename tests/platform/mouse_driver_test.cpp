/*
 * Checks the mouse driver on the headless host: when the pointer counts as visible, and how pushed
 * mouse states come back through reads. The driver's state outlives a single test, so SetUp
 * selects the host and resets the driver before each one.
 */
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "ui/mouse.h"

namespace {

class MouseDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHostBackend(&kHeadlessHost);
    ResetMouseDriver();
    MouseReset();
  }
};

enum Step { kHide, kShow };

struct VisibilityCase {
  std::vector<Step> steps;
  bool visible;
  const char* what;
};

TEST_F(MouseDriverTest, VisibilityNests) {
  // The results fit a counter that a reset sets to -1 and that shows cannot raise above 0, the
  // visible level. Show, hide, hide, show gives 0, -1, -2, -1, still hidden; one more show reaches
  // 0.
  const VisibilityCase cases[] = {
      {{}, false, "hidden after the reset"},
      {{kShow}, true, "the show after the reset"},
      {{kShow, kShow}, true, "a show while visible changes nothing"},
      {{kShow, kShow, kHide}, false, "so one hide hides it again"},
      {{kShow, kHide, kHide, kShow}, false, "two hides and one show"},
      {{kShow, kHide, kHide, kShow, kShow}, true, "the outermost show"},
      {{kShow, kHide, kShow, kShow, kHide}, false, "extra shows do not count"},
  };
  for (const VisibilityCase& c : cases) {
    MouseReset();
    for (Step step : c.steps) step == kHide ? MouseHide() : MouseShow();
    EXPECT_EQ(MousePointerVisible(), c.visible) << c.what;
  }
}

TEST_F(MouseDriverTest, ResetHidesThePointer) {
  MouseShow();
  MouseReset();
  EXPECT_FALSE(MousePointerVisible());
}

struct State {
  uint16_t buttons;
  int16_t x, y;
};

State Read() {
  State s;
  MouseRead(s.buttons, s.x, s.y);
  return s;
}

TEST_F(MouseDriverTest, AQuickClickIsSeenByTwoReads) {
  PushMouseState(1, 100, 50);
  PushMouseState(0, 100, 50);
  // Declarators are initialised from left to right, so the reads run in the order down, up, after.
  const State down = Read(), up = Read(), after = Read();
  EXPECT_EQ(down.buttons, 1);
  EXPECT_EQ(down.x, 100);
  EXPECT_EQ(down.y, 50);
  EXPECT_EQ(up.buttons, 0);
  EXPECT_EQ(after.buttons, 0);
  EXPECT_EQ(after.x, 100) << "the last state stays";
  EXPECT_FALSE(MouseInputPending());
}

TEST_F(MouseDriverTest, AnyButtonIsAButtonDown) {
  for (uint16_t buttons : {1, 2, 4}) {
    PushMouseState(buttons, 10, 10);
    EXPECT_NE(Read().buttons, 0) << buttons;
  }
}

}  // namespace
