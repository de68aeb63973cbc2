// The window resized as a user's window manager would: the picture at the
// largest whole scale that fits, centred on black, pixel for pixel; a click
// mapped through its place; a click on the black nothing; and the window's
// place kept in the options file for the next start.
#include <fstream>
#include <sstream>

#include "e2e/user.h"

namespace {

class WindowTest : public User {
 protected:
  void ResizeTo(int w, int h) {
    ASSERT_EQ(RunTool({"xdotool", "windowmove", WindowId(), "0", "0", "windowsize", WindowId(),
                       std::to_string(w), std::to_string(h)}),
              0);
    WaitFor([&](const ScreenImage& s) { return s.Width() == w && s.Height() == h; },
            "the window at " + std::to_string(w) + "x" + std::to_string(h));
  }
  // Every pixel of the picture at (left, top) at scale, black around it.
  std::string Difference(const ScreenImage& now, const ScreenImage& picture, int scale, int left,
                         int top) {
    for (int y = 0; y < now.Height(); ++y)
      for (int x = 0; x < now.Width(); ++x) {
        const int px = x - left, py = y - top;
        const bool inside = px >= 0 && py >= 0 && px < 640 * scale && py < 480 * scale;
        const uint8_t want = inside ? picture.Colour(px / scale, py / scale) : 0;
        if (now.Colour(x, y) != want)
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                 std::to_string(now.Colour(x, y)) + ", not " + std::to_string(want);
      }
    return "";
  }
};

TEST_F(WindowTest, AResizedWindowShowsThePictureCentredAndMapsClicksThroughIt) {
  Launch();
  Park();
  const ScreenImage picture = WaitForColour(27, 327, 0);
  ASSERT_EQ(picture.Width(), 640);
  ResizeTo(1000, 700);
  const ScreenImage resized =
      WaitFor([&](const ScreenImage& s) { return Difference(s, picture, 1, 180, 110).empty(); },
              "the picture at (180, 110)");
  EXPECT_EQ(Difference(resized, picture, 1, 180, 110), "");
  Click(50, 50);               // on the black: no click
  Click(180 + 230, 110 + 10);  // the Options title, through the picture's place
  const ScreenImage menu = WaitForText(180 + 218, 110 + 28, "Recorder...");
  EXPECT_TRUE(menu.TextAt(180 + 218, 110 + 44, "Keep backup"));
  Key("Escape");
  MoveTo(999, 699);  // on the black, off every zone
  WaitFor([&](const ScreenImage& s) { return Difference(s, picture, 1, 180, 110).empty(); },
          "the menu closed");
  ResizeTo(1024, 768);  // the whole of the test's screen
  WaitFor([&](const ScreenImage& s) { return Difference(s, picture, 1, 192, 144).empty(); },
          "the picture at (192, 144)");
  Key("ctrl+q");
  EXPECT_EQ(WaitExit(), 0);
  std::ifstream in(WorkDir() + "/.config/tavrel/options");
  std::stringstream text;
  text << in.rdbuf();
  // Its place as the window system last told it (here, with no window
  // manager, where it opened), then its size.
  EXPECT_NE(text.str().find(" 1024 768\nfull-screen = off\n"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().rfind("window = ", 0), 0u) << "the only line: " << text.str();
}

}  // namespace
