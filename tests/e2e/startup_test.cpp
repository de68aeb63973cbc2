// Start-up and the end of the program, in a real window.
#include <signal.h>

#include <cstdio>

#include "e2e/desktop.h"

namespace {

struct PixelCase {
  int x, y;
  uint8_t colour;
  const char* what;
};

struct TextCase {
  int x, y;
  const char* text;
};

using StartUp = Desktop;

// The pointer is parked before the picture is taken because a zone under it shows inverted, which
// would swap the colours expected here. One picture serves all the checks, so they judge the same
// moment.
TEST_F(StartUp, WindowShowsTheMainScreenAtItsCoordinates) {
  Launch();
  Park();
  const ScreenImage s = WaitForText(10, 8, "File");
  // Another size stops the test here, since the coordinates below reach x = 639 and y = 476 and
  // would mean nothing.
  ASSERT_EQ(s.Width(), 640);
  ASSERT_EQ(s.Height(), 480);

  // Bank columns start 162 pixels apart and end 152 to the right of their start: bank 4 starts at
  // 3 x 162 = 486 and ends at 638.
  const PixelCase pixels[] = {
      {1, 1, 15, "menu bar frame, top left"},
      {638, 21, 15, "menu bar frame, bottom right"},
      {0, 0, 0, "outside the menu bar"},
      {639, 22, 0, "outside the menu bar"},
      {0, 30, 15, "bank 1 column, top left"},
      {152, 310, 15, "bank 1 column, bottom right"},
      {162, 30, 15, "bank 2 column, top left"},
      {324, 310, 15, "bank 3 column, bottom left"},
      {486, 30, 15, "bank 4 column, top left"},
      {638, 310, 15, "bank 4 column, bottom right"},
      {80, 50, 15, "bank 1 header separator"},
      {2, 32, 15, "bank 1 header frame (the current bank), top left"},
      {150, 48, 15, "bank 1 header frame, bottom right"},
      {164, 32, 0, "bank 2 header carries no frame"},
      {24, 324, 15, "COPY frame"},
      {618, 348, 15, "EDIT frame"},
      {12, 452, 15, "KEEP box 1"},
      {420, 476, 15, "KEEP box 2"},
      {88, 464, 0, "KEEP box 1 starts empty"},
      {10, 440, 15, "white key C, lower part"},
      {16, 400, 0, "black key between C and D"},
      {16, 430, 15, "C below the black key"},
      {59, 400, 0, "gap between E and F"},
      {505, 444, 15, "last key, bottom right"},
      {510, 420, 0, "right of the keyboard"},
  };
  for (const PixelCase& c : pixels)
    EXPECT_EQ(s.Colour(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;

  const TextCase texts[] = {
      {10, 8, "File         Midi         Options"},
      {594, 8, "Help"},
      {42, 333, "COPY"},
      {144, 333, "MOVE"},
      {234, 333, "DELETE"},
      {342, 333, "NAME"},
      {462, 333, "UNDO"},
      {570, 333, "EDIT"},
      {192, 461, "KEEP"},
      {450, 461, "KEEP"},
  };
  for (const TextCase& t : texts) EXPECT_TRUE(s.TextAt(t.x, t.y, t.text)) << t.text;
  // Empty banks: no names in any row.
  for (int x0 : {0, 162, 324, 486})
    EXPECT_EQ(s.CountColour(x0 + 3, 53, x0 + 149, 307, 15), 0) << "bank at x0 = " << x0;
}

TEST_F(StartUp, TheZoneUnderThePointerShowsInverted) {
  Launch();
  MoveTo(40, 336);  // inside the COPY zone (26, 326)-(90, 346)
  // The pixel (27, 327) lies inside the zone but left of and above the caption, which starts at
  // (42, 333), so it tells the background alone: 15 while inverted, 0 once the pointer has left.
  ScreenImage s = WaitForColour(27, 327, 15);
  EXPECT_TRUE(s.TextAt(42, 333, "COPY", 0, 15));
  Park();
  s = WaitForColour(27, 327, 0);
  EXPECT_TRUE(s.TextAt(42, 333, "COPY"));
}

// The X server here is 1024x768: a window at scale 8 (5120x3840) would put
// the menu bar off the screen.
TEST_F(StartUp, AScaleThatDoesNotFitTheScreenIsLowered) {
  LaunchOptions options;
  options.args = {"--scale", "8"};
  Launch(options);
  const ScreenImage s = WaitForText(10, 8, "File");
  // Scale 2 would already need 1280x960, so 1 is the largest whole scale that fits 1024x768.
  EXPECT_EQ(s.Width(), 640);
  EXPECT_EQ(s.Height(), 480);
  std::string geometry;
  ASSERT_EQ(RunTool({"xdotool", "search", "--name", "^Tavrel$", "getwindowgeometry"}, &geometry),
            0);
  int x = -1, y = -1;
  const size_t at = geometry.find("Position: ");
  ASSERT_NE(at, std::string::npos) << geometry;
  ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y), 2) << geometry;
  EXPECT_GE(x, 0) << geometry;
  EXPECT_GE(y, 0) << geometry;
  const std::string line = "tavrel: scale 8 does not fit the screen (1024x768); using scale 1\n";
  const std::string said = StandardError();
  const size_t first = said.find(line);
  EXPECT_NE(first, std::string::npos) << said;
  // Searching again from just past the first hit proves that the message came once. If the first
  // search found nothing, npos + 1 wraps to 0 and this search finds nothing either, so only the
  // check above fails.
  EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once: " << said;
}

TEST_F(StartUp, SigtermEndsLikeQuit) {
  Launch();
  Signal(SIGTERM);
  // A process killed by the signal would not reach its farewell, so status 0 together with the
  // text below shows an orderly end.
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_NE(StandardOutput().find("Ciao !!!"), std::string::npos) << StandardOutput();
}

TEST_F(StartUp, WithoutADisplayTheProgramEndsWithError1) {
  LaunchOptions options;
  // SDL_VIDEODRIVER goes together with the two display variables because it could select a driver
  // that needs no display. No window can come then, so Launch must not wait for one.
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.waitForWindow = false;
  Launch(options);
  EXPECT_EQ(WaitExit(), 1);
  EXPECT_NE(StandardOutput().find("Error 1 - Sorry this version only works on Vga"),
            std::string::npos)
      << StandardOutput();
}

TEST_F(StartUp, UnknownOptionIsNamedAndEndsWithStatus64) {
  LaunchOptions options;
  options.args = {"--no-such-option"};
  options.waitForWindow = false;
  Launch(options);
  EXPECT_EQ(WaitExit(), 64);
  // The complaint and the usage go to standard error, while help that was asked for, in the next
  // test, goes to standard output with status 0.
  EXPECT_NE(StandardError().find("--no-such-option"), std::string::npos) << StandardError();
  EXPECT_NE(StandardError().find("Usage"), std::string::npos);
}

TEST_F(StartUp, HelpNamesTheOptionsAndTheInstrumentKey) {
  LaunchOptions options;
  options.args = {"--help"};
  options.waitForWindow = false;
  Launch(options);
  EXPECT_EQ(WaitExit(), 0);
  const std::string help = StandardOutput();
  for (const char* option : {"--headless", "--screenshot", "--scale", "--list-midi", "--midi-in",
                             "--midi-out", "--midi-ports", "F12"})
    EXPECT_NE(help.find(option), std::string::npos) << option << " in:\n" << help;
}

}  // namespace
