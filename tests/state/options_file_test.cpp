/*
 * Runs option texts through ParseOptionsText and checks the settings and complaints that come out.
 * A skipped line adds a complaint and leaves its setting as it was, so the tests can tell defaults
 * and earlier values from parsed ones. The round trips go from a SavedOptions through
 * FormatOptionsText and back. WithWindowPlace and WithControllerMappings are tested on whole texts
 * instead, where they must replace their own lines and keep the others.
 */
#include "state/options_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// skipped means that the line must draw a complaint. Comments and empty lines set nothing but draw
// none, so they count as not skipped.
struct LineCase {
  const char* text;
  bool skipped;
};

// A phrase is a list of events parted by commas, each a decimal time in milliseconds and then its
// MIDI bytes in hex. So 0 90 3C 64, 250 80 3C 40 is note 60 on at 0 ms with velocity 100, and off
// at 250 ms. Times may not run backwards, and each message needs exactly its own number of data
// bytes, none above 7F.
TEST(OptionsFile, DamagedAndUnknownLinesAreSkippedOneComplaintEach) {
  const LineCase cases[] = {
      {"keep-backup = on", false},
      {"  midi-thru=off  ", false},
      {"# a comment", false},
      {"", false},
      {"keep-backup = yes", true},
      {"keep-backup", true},
      {"colour = red", true},
      {"audition = phrase", false},
      {"audition = loud", true},
      {"phrase = 0 90 3C 64, 250 80 3C 40", false},
      {"phrase = 0 90 3C", true},                 // a note on short of its velocity
      {"phrase = 10 90 3C 64, 5 80 3C 0", true},  // out of time order
      {"phrase = 0 F0 43 00", true},              // no system messages
      {"phrase = 60001 90 3C 64", true},          // past 60 s
      {"phrase = 0 90 BC 64", true},              // a status where data belongs
      {"phrase = 0 90 3C 64 00", true},
      {"midi-out = Synth\x01", true},
      {"learn = 1 74 MOD FREQ", false},
      {"learn = 16 0 tremolo", false},
      {"learn = 0 74 MOD FREQ", true},   // channels are 1 to 16
      {"learn = 1 128 MOD FREQ", true},  // controllers 0 to 127
      {"learn = 1 74 FREQ", true},       // which operator's
      {"learn = 1 74", true},
      {"inverted-selection = on", false},
      {"inverted-selection = inverse", true},
  };
  for (const LineCase& c : cases) {
    SavedOptions options;
    std::vector<OptionsComplaint> complaints;
    ParseOptionsText(std::string("# first\n") + c.text + "\n", options, complaints);
    ASSERT_EQ(complaints.size(), c.skipped ? 1u : 0u) << c.text;
    if (c.skipped) {
      EXPECT_EQ(complaints[0].line, 2) << c.text;
    }
  }
}

TEST(OptionsFile, ASkippedLineLeavesTheOthersAndTheDefaults) {
  SavedOptions options;
  std::vector<OptionsComplaint> complaints;
  // The first and third lines are damaged. midi-thru therefore keeps its default, which is on, and
  // the phrase stays empty; the \r before a line's end is not part of the value.
  ParseOptionsText("midi-thru = maybe\nkeep-backup = on\r\nphrase = x\nmidi-in = USB MIDI 1\n",
                   options, complaints);
  EXPECT_EQ(complaints.size(), 2u);
  EXPECT_TRUE(options.midiThru);
  EXPECT_TRUE(options.keepBackup);
  EXPECT_TRUE(options.phrase.empty());
  EXPECT_EQ(options.midiIn, "USB MIDI 1");
}

TEST(OptionsFile, WhatIsWrittenReadsBackTheSame) {
  SavedOptions written;
  written.keepBackup = true;
  written.midiThru = false;
  written.startupDir = "/home/u/b\xC3\xA4nke";
  written.midiIn = "Keyboard:Keyboard MIDI 1 20:0";
  written.midiOut = "Built-in instrument";
  written.audition = AuditionChoice::Phrase;
  // The last number is how many of the three bytes are in use: a program change (0xC0) has one
  // data byte, so it counts 2 and its final 0 is only filler. Two events may share a time, here
  // 480, and 60000 is the latest time that is accepted.
  written.phrase = {{0, {0x90, 60, 100}, 3},
                    {480, {0x80, 60, 64}, 3},
                    {480, {0xC0, 5, 0}, 2},
                    {60000, {0xB0, 123, 0}, 3}};
  SavedOptions read;
  std::vector<OptionsComplaint> complaints;
  ParseOptionsText(FormatOptionsText(written), read, complaints);
  EXPECT_TRUE(complaints.empty());
  EXPECT_EQ(read.keepBackup, written.keepBackup);
  EXPECT_EQ(read.midiThru, written.midiThru);
  EXPECT_EQ(read.startupDir, written.startupDir);
  EXPECT_EQ(read.midiIn, written.midiIn);
  EXPECT_EQ(read.midiOut, written.midiOut);
  EXPECT_EQ(read.audition, written.audition);
  ASSERT_EQ(read.phrase.size(), written.phrase.size());
  for (size_t i = 0; i < read.phrase.size(); ++i) {
    EXPECT_EQ(read.phrase[i].ms, written.phrase[i].ms);
    ASSERT_EQ(read.phrase[i].count, written.phrase[i].count);
    // Just the bytes in use are compared, as a filler byte is not part of the message.
    for (int b = 0; b < read.phrase[i].count; ++b)
      EXPECT_EQ(read.phrase[i].bytes[b], written.phrase[i].bytes[b]);
  }
}

}  // namespace

namespace {

TEST(OptionsFile, EveryTextComesBackByteForByte) {
  const char* const texts[] = {
      "/home/u/dir ",        // a space at the end
      " /home/u/lead",       // and at the start
      "/a \"quoted\" name",  // quotes
      "/back\\slash\\",      //
      "/tab\there",          // control bytes
      "/new\nline\r",        //
      "/x = y # not a comment",
      "/b\xC3\xA4nke\x7F",
      "\"",
  };
  for (const char* text : texts) {
    SavedOptions written;
    written.startupDir = text;
    written.midiIn = text;
    written.midiOut = text;
    SavedOptions read;
    std::vector<OptionsComplaint> complaints;
    ParseOptionsText(FormatOptionsText(written), read, complaints);
    EXPECT_TRUE(complaints.empty()) << text;
    EXPECT_EQ(read.startupDir, text);
    EXPECT_EQ(read.midiIn, text);
    EXPECT_EQ(read.midiOut, text);
  }
  SavedOptions options;
  options.startupDir = "/dir \"x\"\t";
  const std::string text = FormatOptionsText(options);
  // Inside the quotes a quote gains a backslash and the tab becomes \x09. The newline at the front
  // of the searched text makes sure that the key starts its line.
  EXPECT_NE(text.find("\nstartup-dir = \"/dir \\\"x\\\"\\x09\"\n"), std::string::npos) << text;
}

// A value that does not begin with a quote is taken as it stands, less the spaces at its end, and
// quotes within it are plain characters. In a quoted value the spaces inside count, \x needs two
// hex digits, and a raw control byte, an unknown escape or text after the closing quote gets the
// line skipped. In the case that ends in \", that quote is escaped, so the value is never closed.
TEST(OptionsFile, UnquotedTextsOfOlderFilesAreReadAsBeforeAndBadQuotesAreSkipped) {
  const struct {
    const char* line;
    const char* dir;  // nullptr: the line is skipped
  } cases[] = {
      {"startup-dir = /old/dir", "/old/dir"},     {"startup-dir = /old/dir   ", "/old/dir"},
      {"startup-dir = /a \"b\"", "/a \"b\""},     {"startup-dir = \"/new/dir \"  ", "/new/dir "},
      {"startup-dir = \"\\x41\\x0a\"", "A\n"},    {"startup-dir = \"/unterminated", nullptr},
      {"startup-dir = \"/a\" b\"", nullptr},      {"startup-dir = \"/bad \\q\"", nullptr},
      {"startup-dir = \"/short \\x4\"", nullptr}, {"startup-dir = \"/ends in \\\"", nullptr},
      {"startup-dir = \"/raw\ttab\"", nullptr},
  };
  for (const auto& c : cases) {
    SavedOptions options;
    // A value that no case gives, so that a skipped line can be seen to leave the setting alone.
    options.startupDir = "before";
    std::vector<OptionsComplaint> complaints;
    ParseOptionsText(std::string(c.line) + "\n", options, complaints);
    EXPECT_EQ(complaints.size(), c.dir ? 0u : 1u) << c.line;
    EXPECT_EQ(options.startupDir, c.dir ? c.dir : "before") << c.line;
  }
}

}  // namespace

namespace {

// The window's place and full screen: read, written back the same, and a
// size below the picture's skipped.
TEST(OptionsFile, TheWindowsPlaceReadsBackAndASizeTooSmallIsSkipped) {
  SavedOptions o;
  std::vector<OptionsComplaint> complaints;
  ParseOptionsText("window = -5 40 1000 700\nfull-screen = on\n", o, complaints);
  EXPECT_TRUE(complaints.empty());
  ASSERT_TRUE(o.window.set);
  // A place may be negative, as a window can lie partly off the left or top of the screen.
  EXPECT_EQ(o.window.x, -5);
  EXPECT_EQ(o.window.y, 40);
  EXPECT_EQ(o.window.width, 1000);
  EXPECT_EQ(o.window.height, 700);
  EXPECT_TRUE(o.window.fullScreen);
  SavedOptions again;
  ParseOptionsText(FormatOptionsText(o), again, complaints);
  EXPECT_TRUE(complaints.empty());
  EXPECT_EQ(again.window.width, 1000);
  EXPECT_TRUE(again.window.fullScreen);
  // One width below 640, one number too few and one word too many.
  for (const char* bad : {"window = 0 0 600 480", "window = 0 0 640", "window = 0 0 640 480 x"}) {
    SavedOptions skipped;
    complaints.clear();
    // These texts have no newline at the end, so a last line without one is read as well.
    ParseOptionsText(bad, skipped, complaints);
    EXPECT_EQ(complaints.size(), 1u) << bad;
    EXPECT_FALSE(skipped.window.set) << bad;
  }
}

// At the end only the window's lines change: comments, damaged and unknown
// lines stay as the user left them.
TEST(OptionsFile, TheWindowsLinesReplaceTheirOldOnesAndLeaveTheRest) {
  const std::string text =
      "# mine\nkeep-backup = on\nwindow = 1 2 700 500\nthis is damaged\nfull-screen = off\n";
  // The new lines go to the end of the text, not to where the old ones stood, and full-screen is
  // written with window as a pair.
  EXPECT_EQ(WithWindowPlace(text, {true, 10, 20, 1280, 960, true}),
            "# mine\nkeep-backup = on\nthis is damaged\nwindow = 10 20 1280 960\n"
            "full-screen = on\n");
  EXPECT_EQ(WithWindowPlace("", {true, 0, 0, 640, 480, false}),
            "window = 0 0 640 480\nfull-screen = off\n");
}

TEST(OptionsFile, LearnLinesReadBackAndReplaceOnlyTheirOwn) {
  SavedOptions written;
  // Channels are held from 0 but written from 1, so 15 here stands as 16 in the file; controller
  // numbers are the same in both.
  written.learn = {{0, 74, kModFreq}, {15, 7, kCarLevel}, {2, 1, kTremolo}};
  SavedOptions read;
  std::vector<OptionsComplaint> complaints;
  ParseOptionsText(FormatOptionsText(written), read, complaints);
  EXPECT_TRUE(complaints.empty());
  ASSERT_EQ(read.learn.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.learn[i].channel, written.learn[i].channel);
    EXPECT_EQ(read.learn[i].number, written.learn[i].number);
    EXPECT_EQ(read.learn[i].field, written.learn[i].field);
  }
  EXPECT_EQ(WithControllerMappings("# mine\nlearn = 1 1 MOD AR\nmidi-thru = off\n",
                                   {{0, 74, kModFreq}, {15, 7, kCarLevel}}),
            "# mine\nmidi-thru = off\nlearn = 1 74 MOD FREQ\nlearn = 16 7 CAR LEVEL\n");
  // An empty list takes the old learn lines out and puts nothing in their place.
  EXPECT_EQ(WithControllerMappings("learn = 1 1 MOD AR\n", {}), "");
}

}  // namespace
