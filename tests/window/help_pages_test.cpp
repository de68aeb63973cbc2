// The Help menu through the whole program: the pages drawn, turned and
// closed with the screen given back exactly; the parameter pages against
// the editor's groups and docs/sound.md; the About box.
#include "window/help_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/session.h"
#include "editor/midi_learn.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "platform/audio.h"
#include "platform/surface.h"
#include "state/midi_ports.h"
#include "window/menu_driver.h"

namespace {

// The values are the row numbers that ChooseMenuRow takes for the Help menu. Row 3 is not used
// here, so kAbout is 4.
enum HelpRow { kUsingHelp = 1, kParameters = 2, kAbout = 4 };

// Returns a copy and not the pointer, since the surface is drawn on again before the comparison.
// It reads one byte per pixel and takes the 480 rows as following each other without padding.
std::vector<uint8_t> Screen() {
  const uint8_t* p = SurfacePixels();
  return std::vector<uint8_t>(p, p + kScreenWidth * 480);
}

// Where the help box centres a title of n characters: around x = 319.
int TitleX(const std::string& title) {
  // Half of an 8-pixel character for each character, to the left of 319: the 10 characters of
  // "Using help" start at x = 279.
  return 319 - 4 * static_cast<int>(title.size());
}

TEST(HelpPages, UsingHelpTurnsItsPagesAndEscGivesTheScreenBack) {
  Session s;
  s.WaitIdle();
  // The pointer is parked before the first copy and again before the last one, so that neither it
  // nor a hover mark makes the two differ.
  s.Park();
  const std::vector<uint8_t> before = Screen();
  ChooseMenuRow(s, MenuTitle::Help, kUsingHelp);
  EXPECT_TRUE(ShowsText(TitleX("Using help"), 52, "Using help"));
  EXPECT_TRUE(ShowsText(44, 72, "These pages tell how Tavrel is used:"));
  EXPECT_TRUE(ShowsText(TitleX("1 of 6"), 380, "1 of 6"));
  EXPECT_EQ(s.Pixel(25, 41), 15) << "the frame";
  EXPECT_EQ(s.Pixel(614, 438), 15) << "the frame";
  // The labels give the points clicked below. Each character is 8 pixels wide, so "Previous" runs
  // from 204 to 268 with its middle at 236, "Next" has its middle at 320 and "Close" at 404.
  EXPECT_TRUE(ShowsText(204, 407, "Previous"));
  EXPECT_TRUE(ShowsText(304, 407, "Next"));
  EXPECT_TRUE(ShowsText(384, 407, "Close"));
  s.Click(236, 410);  // Previous on the first page: stays
  s.Park();
  EXPECT_TRUE(ShowsText(TitleX("1 of 6"), 380, "1 of 6"));
  s.Click(320, 410);
  s.Park();
  EXPECT_TRUE(ShowsText(TitleX("Main screen"), 52, "Main screen"));
  EXPECT_TRUE(ShowsText(TitleX("2 of 6"), 380, "2 of 6"));
  EXPECT_FALSE(ShowsText(44, 72, "These pages")) << "the page before is cleared";
  // From page 2 four clicks reach page 6, and the other two must change nothing.
  for (int i = 0; i < 6; ++i) s.Click(320, 410);  // past the last page: stays on it
  s.Park();
  EXPECT_TRUE(ShowsText(TitleX("Keys and mouse"), 52, "Keys and mouse"));
  // One step back has to show page 5. If the two surplus clicks had been counted, the page would
  // still be the last one.
  s.Click(236, 410);
  s.Park();
  EXPECT_TRUE(ShowsText(TitleX("Menus"), 52, "Menus"));
  s.Key(27);
  s.Park();
  EXPECT_TRUE(Screen() == before) << "the screen under the pages";
}

struct CloseCase {
  const char* how;
  int x, y;
};

TEST(HelpPages, CloseAndAPressOutsideTheBoxCloseButOneInsideDoesNot) {
  // The second point lies left of and below the frame, whose corners the test above finds at (25,
  // 41) and (614, 438).
  const CloseCase cases[] = {{"Close", 404, 410}, {"outside", 10, 460}};
  Session s;
  s.WaitIdle();
  s.Park();
  const std::vector<uint8_t> before = Screen();
  // Both ways of closing run in one session, so the second round also shows that the book opens
  // again, on its first page, after it was closed.
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.how);
    ChooseMenuRow(s, MenuTitle::Help, kParameters);
    s.Click(300, 200);  // inside, on no button
    s.Park();
    EXPECT_TRUE(ShowsText(TitleX("MODULATOR (1 of 2)"), 52, "MODULATOR (1 of 2)"));
    s.Click(c.x, c.y);
    s.Park();
    EXPECT_TRUE(Screen() == before);
  }
}

// Checks the page texts alone, without a session: a page that is too wide or too long is named by
// its title and line.
TEST(HelpPages, EveryPageFitsItsBox) {
  for (const HelpBook* book : {&kUsingHelpBook, &kParametersBook})
    for (int p = 0; p < book->count; ++p) {
      const HelpPage& page = book->pages[p];
      std::istringstream text(page.text);
      std::string line;
      int lines = 0;
      // Blank lines count as lines, but a newline at the very end of the text adds none, because
      // getline then finds nothing more to read.
      while (std::getline(text, line)) {
        ++lines;
        // The size is in bytes, so a character outside ASCII would count as more than one.
        EXPECT_LE(line.size(), static_cast<size_t>(kHelpLineChars)) << page.title << ": " << line;
      }
      EXPECT_LE(lines, kHelpPageLines) << page.title;
    }
}

// Each page as drawn: every line read back whole from the screen, and the
// frame beside it untouched.
TEST(HelpPages, EveryPageIsDrawnWholeInsideItsFrame) {
  const struct {
    const HelpBook* book;
    int row;
  } books[] = {{&kUsingHelpBook, kUsingHelp}, {&kParametersBook, kParameters}};
  Session s;
  s.WaitIdle();
  for (const auto& b : books) {
    ChooseMenuRow(s, MenuTitle::Help, b.row);
    for (int p = 0; p < b.book->count; ++p) {
      const HelpPage& page = b.book->pages[p];
      SCOPED_TRACE(page.title);
      std::istringstream text(page.text);
      int y = 72;
      // Line n, counted from 0, is drawn at y = 72 + 12 n. Blank lines take their 12 pixels too,
      // so y must advance for them as well.
      for (std::string line; std::getline(text, line); y += 12) {
        EXPECT_EQ(ReadTextAt(44, y, static_cast<int>(line.size())), line);
        // Reading the text back covers only the line's own length. The frame pixel at the same
        // height shows that nothing was drawn over the right edge.
        EXPECT_EQ(s.Pixel(kHelpBox.x2 - 1, y + 4), 15) << "the frame beside: " << line;
      }
      // Also clicked on the last page, where it changes nothing, so the loop needs no special case
      // before Esc closes the book.
      s.Click(320, 410);  // Next
    }
    s.Key(27);
    s.WaitIdle();
  }
}

// A newcomer learns from the help where voices to try are.
TEST(HelpPages, TheFilesPageSaysWhereTheExampleBanksAre) {
  // Starts as false, so the test also fails when no page is titled "Files".
  bool told = false;
  for (int p = 0; p < kUsingHelpBook.count; ++p) {
    const std::string text = kUsingHelpBook.pages[p].text;
    if (std::string(kUsingHelpBook.pages[p].title) == "Files")
      told = text.find("[examples]") != std::string::npos &&
             text.find("share/tavrel/banks") != std::string::npos;
  }
  EXPECT_TRUE(told);
}

// A file that cannot be opened gives an empty string and no error, so callers have to check that
// they got some text.
std::string ReadSourceFile(const std::string& name) {
  std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every key the program takes is told on the keys page, in the man page and
// in the README, the File menu's F3, F2 and Del among them.
TEST(HelpPages, EveryKeyIsListedInTheHelpTheManPageAndTheReadme) {
  std::string keysPage;
  for (int p = 0; p < kUsingHelpBook.count; ++p)
    if (std::string(kUsingHelpBook.pages[p].title) == "Keys and mouse")
      keysPage = kUsingHelpBook.pages[p].text;
  const std::string man = ReadSourceFile("data/tavrel.1");
  const size_t keys = man.find(".SH KEYS");
  ASSERT_NE(keys, std::string::npos);
  // Cuts out the KEYS section, up to the next heading. The search starts one character on so as
  // not to find the same heading again. If KEYS is the last section, find returns npos, the length
  // becomes huge and substr stops at the end of the text.
  const std::string manPage = man.substr(keys, man.find(".SH", keys + 1) - keys);
  const std::string readme = ReadSourceFile("README.md");
  ASSERT_FALSE(manPage.empty());
  ASSERT_FALSE(readme.empty());
  for (const char* key :
       {"F3",  "F2",        "Del",       "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Enter",
        "Esc", "Backspace", "F12",       "Ctrl+O", "Ctrl+S", "Ctrl+Q",       "F1",
        "F10", "F11",       "Alt+Enter", "Return", "Space",  "F5",           "F6"}) {
    EXPECT_NE(keysPage.find(key), std::string::npos) << "help: " << key;
    EXPECT_NE(manPage.find(key), std::string::npos) << "man page: " << key;
    // The README must set each key in bold on its own: "**F1**" is not found in "**F10**", and
    // "**Ctrl+Z, Ctrl+Y**" would satisfy neither key.
    EXPECT_NE(readme.find(std::string("**") + key + "**"), std::string::npos) << "README: " << key;
  }
}

// The editor's groups and the parameters in each, as its screen labels them.
struct GroupCase {
  const char* title;  // the first page of the group
  std::vector<const char*> parameters;
};

// The 36 are 15 for each of the two operators, whose 14 names include "LO, HI" for two parameters,
// and 6 global ones.
TEST(HelpPages, ParametersComeGroupByGroupAllThirtySix) {
  const std::vector<const char*> operatorParameters = {
      "FREQ", "COARSE", "DETUNE", "FORM", "AMPMOD", "LEVEL", "LO, HI",
      "RATE", "AR",     "D1L",    "D1R",  "D2R",    "RR",    "SRR"};
  const GroupCase groups[] = {
      {"MODULATOR", operatorParameters},
      {"CARRIER", operatorParameters},
      {"GLOBAL", {"DELAY", "LEVEL", "VIBRATO", "TREMOLO LEVEL", "SUSTAIN", "FEEDBACK"}},
  };
  int seen = 0;
  for (const GroupCase& g : groups) {
    std::string text;  // the group's pages, one after the other
    for (int p = 0; p < kParametersBook.count; ++p)
      if (std::strncmp(kParametersBook.pages[p].title, g.title, std::strlen(g.title)) == 0)
        text += kParametersBook.pages[p].text;
    size_t at = 0;
    for (const char* name : g.parameters) {
      // The newline before and the space after make the name start a line and stand whole: "LEVEL"
      // is not found in "TREMOLO LEVEL". Searching on from the last match also demands the order
      // of the table. A name on the very first line of a group's text would not be found, as no
      // newline precedes it.
      const size_t found = text.find(std::string("\n") + name + " ", at);
      // Has to end the test: with npos, the next line would wrap to 0 and the search would begin
      // again at the top.
      ASSERT_NE(found, std::string::npos) << g.title << " " << name;
      at = found + 1;
      seen += std::strcmp(name, "LO, HI") == 0 ? 2 : 1;
    }
  }
  EXPECT_EQ(seen, 36);
}

// Numbers the pages give that docs/sound.md gives too.
TEST(HelpPages, ParameterFiguresAgreeWithTheSoundDocument) {
  std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/docs/sound.md");
  ASSERT_TRUE(in);
  std::stringstream doc;
  doc << in.rdbuf();
  std::string pages;
  for (int p = 0; p < kParametersBook.count; ++p) pages += kParametersBook.pages[p].text;
  // Each fact is spelled twice because the pages write "x" and "-" where the document has "×" and
  // "−". Newlines and indents in the first column are matched too, so wrapping a page's text
  // differently means changing its entry here.
  const struct {
    const char* inPages;
    const char* inDoc;
  } facts[] = {
      {"+2 cents per step", "+ 2 cents per step"},
      {"15 = +30 cents", "15 = +30 cents"},
      {"0.75 dB per step", "0.75 dB of attenuation per stored step"},
      {"3 dB per step, 7 is 0 dB", "3 dB per step: 7 is 0 dB"},
      {"0 is -21 dB", "0 is −21 dB"},
      {"1 ms x 2^((63 - AR) / 5)", "1 ms × 2^((63 − AR) / 5)"},
      {"8 ms x 2^((63 - D1R) / 4)", "8 ms × 2^((63 − rate) / 4)"},
      {"10 ms x 2^((15 - RR) / 1.5)", "10 ms × 2^((15 − rate) / 1.5)"},
      {"15 is -45 dB", "15 is −45 dB"},
      {"20 ms x DELAY", "20 ms × DELAY"},
      {"250 ms", "fades in over 250 ms"},
      {"15 cents at\n               5.5 Hz", "±15 cents at 5.5 Hz"},
      {"4 Hz tremolo", "4 Hz"},
      {"0 1.5 dB, 1 3 dB, 2 6 dB,\n               3 12 dB",
       "| depth | 1.5 dB | 3 dB | 6 dB | 12 dB |"},
      {"2^(RATE x (note - 60) / 24)", "2^(RATE × (note − 60) / 24)"},
      {"LO 8, HI 0 is flat", "LO 8 with HI 0 or 3 is flat"},
      {"6.21 s", "| 0 | 6.21 s |"},
      {"7 4 pi", "| radians | 0 | π/16 | π/8 | π/4 | π/2 | π | 2π | 4π |"},
  };
  for (const auto& f : facts) {
    // Only the wording is compared and nothing is calculated, so a new figure has to be entered in
    // the page, the document and the table above.
    EXPECT_NE(pages.find(f.inPages), std::string::npos) << f.inPages;
    EXPECT_NE(doc.str().find(f.inDoc), std::string::npos) << f.inDoc;
  }
}

TEST(HelpPages, AboutShowsVersionLicencePortsAndAudioAndAClickCloses) {
  Session s;
  s.WaitIdle();
  s.Park();
  const std::vector<uint8_t> before = Screen();
  ChooseMenuRow(s, MenuTitle::Help, kAbout);
  const std::string title = std::string("Tavrel ") + TAVREL_VERSION;
  EXPECT_TRUE(ShowsText(319 - 4 * static_cast<int>(title.size()), 166, title));
  EXPECT_TRUE(ShowsText(136, 166 + 12 * 4, "Licence: see the README"));
  EXPECT_TRUE(ShowsText(136, 166 + 12 * 6, "MIDI in:  none"));
  EXPECT_TRUE(ShowsText(136, 166 + 12 * 7, "MIDI out: Built-in instrument"));
  // Just the label, since what follows depends on the audio backend. The test of the whole lines
  // below chooses its backends and compares the rest.
  EXPECT_TRUE(ShowsText(136, 166 + 12 * 8, "Audio:    "));
  EXPECT_EQ(s.Pixel(121, 151), 15) << "the frame";
  // The point lies among the text rows, on no button. This box closes on such a press, while the
  // help pages stay open.
  s.Click(300, 250);
  s.Park();
  EXPECT_TRUE(Screen() == before);
}

// Audio backends as the About box finds them: one that found no device, and
// the clock through a named driver.
bool OpenNoDevice(char* reason, int reasonSize) {
  // Far longer than a row of the box. The first case below expects only "no sound device" of it,
  // without the driver and the detail.
  std::snprintf(reason, reasonSize, "%s",
                "no sound device (alsa): ALSA: Couldn't open audio device: No such file or "
                "directory");
  return false;
}
void CloseNothing() {}
int NoFrames() {
  return 0;
}
const char* DummyDriver() {
  return "dummy";
}
const AudioBackend kNoDevice = {"sdl", OpenNoDevice, CloseNothing, NoFrames, nullptr, nullptr};
// Copies the clock backend and replaces only its driver function, so it runs as before but is
// shown as "clock (dummy)".
AudioBackend ClockThroughDummy() {
  AudioBackend backend = kClockAudio;
  backend.driver = DummyDriver;
  return backend;
}
// A named object that lasts for the whole run, because the cases hold its address.
const AudioBackend kClockThroughDummy = ClockThroughDummy();

struct AboutCase {
  const char* what;
  const char* in;
  const char* out;
  const AudioBackend* audio;
  bool idle;  // wait until the device was closed for silence
  std::vector<std::string> audioLines;
};

// Every line the About box shows stands whole inside its frame: long names
// go on onto a second line, the audio line tells the driver and whether the
// device is closed for silence, and a failure is told short.
TEST(HelpPages, AboutFitsEveryLineInsideItsBox) {
  // The cases keep c_str() pointers into this string and the next, so both must outlive the table
  // and stay unchanged.
  const std::string longIn = "USB MIDI Interface:USB MIDI Interface MIDI 1 20:0";
  // Without a space there is nowhere to break between words, so this name must be cut in mid-word.
  const std::string endless(120, 'x');
  const AboutCase cases[] = {
      {"no sound device",
       "",
       kBuiltInOutput,
       &kNoDevice,
       false,
       {"Audio:    none (no sound device)"}},
      {"a long port name",
       longIn.c_str(),
       kBuiltInOutput,
       &kClockThroughDummy,
       false,
       {"Audio:    clock (dummy), 48000 Hz, 256 frames"}},
      {"closed after silence",
       "",
       endless.c_str(),
       &kClockThroughDummy,
       true,
       {"Audio:    clock (dummy), 48000 Hz, closed", "          while silent"}},
  };
  for (const AboutCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.WaitIdle();
    // The backend and the idle setting come before AudioOpen, so that the device is opened with
    // this case's values.
    s.Run([&c] {
      NoteMidiPortsInUse(c.in, c.out);
      SetAudioBackend(c.audio);
      SetAudioIdleClose(c.idle ? 1 : 0);
      AudioOpen();
    });
    // Cases with idle false skip the wait. If the time runs out, the loop just ends and the
    // assertion after it reports the failure.
    for (int i = 0; c.idle && !AudioIsIdle() && i < 3000; ++i)  // up to 30 s on a loaded machine
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(AudioIsIdle(), c.idle);
    ChooseMenuRow(s, MenuTitle::Help, kAbout);
    std::vector<std::string> lines;
    std::istringstream text(AboutText());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    EXPECT_LE(lines.size(), static_cast<size_t>(kAboutLinesMax));
    // Starts at row 3 because the rows from there on begin at kAboutTextX, while the title in row
    // 0 is centred.
    for (size_t row = 3; row < lines.size(); ++row) {
      const int y = 166 + 12 * static_cast<int>(row);
      EXPECT_LE(lines[row].size(), static_cast<size_t>(kAboutLineChars)) << lines[row];
      EXPECT_EQ(ReadTextAt(kAboutTextX, y, static_cast<int>(lines[row].size())), lines[row]);
      EXPECT_EQ(s.Pixel(kAboutBox.x2 - 1, y + 4), 15) << "the frame beside row " << row;
    }
    std::vector<std::string> audio;
    // Lines that continue an entry start with spaces. Those of the port names come before "Audio:"
    // and are passed over while the list is still empty.
    for (const std::string& line : lines)
      if (line.rfind("Audio:", 0) == 0 || (!audio.empty() && line.rfind("    ", 0) == 0))
        audio.push_back(line);
    EXPECT_EQ(audio, c.audioLines);
    // Compares pointers, not text, to recognise the case that was built from this very string.
    if (c.in == longIn.c_str()) {
      // The label and the words up to "MIDI" make 37 characters. " Interface" would make 47, one
      // more than the 46 that the cut name below fills, so it moves to the next row.
      EXPECT_EQ(lines[6], "MIDI in:  USB MIDI Interface:USB MIDI");
      EXPECT_EQ(lines[7], "          Interface MIDI 1 20:0");
    }
    if (c.out == endless.c_str()) {
      // The 10 characters of the label and 36 of the name fill the row. The second row has 10
      // spaces, 35 more and a "~" for the 49 left out.
      EXPECT_EQ(lines[7], "MIDI out: " + endless.substr(0, 36));
      EXPECT_EQ(lines[8], "          " + endless.substr(0, 35) + "~");
    }
    s.Click(300, 250);
  }
}

}  // namespace

namespace {

// The MIDI learn page lists each binding, and a page full of them still
// fits (the rest counted on its last line).
TEST(HelpLearnPage, ListsTheBindingsAndFitsThePageWithMany) {
  // Bindings are global state and there is no session here, so the test clears them before it
  // starts and again at its end.
  ResetAllState();
  EXPECT_NE(LearnHelpText().find("No controller is bound."), std::string::npos);
  // Channels count from 0 in the call and from 1 in the text: 0 is listed as channel 1, and 15 as
  // channel 16.
  BindController(0, 74, kModFreq);
  BindController(15, 7, kCarLevel);
  std::string text = LearnHelpText();
  EXPECT_NE(text.find("channel 1   CC 74   MOD FREQ"), std::string::npos) << text;
  EXPECT_NE(text.find("channel 16  CC 7    CAR LEVEL"), std::string::npos) << text;
  for (int n = 0; n < 40; ++n)
    BindController(1, static_cast<uint8_t>(n), static_cast<VoiceFieldId>(n % kVoiceFieldCount));
  // Binds every field once more, on another channel. The total expected below is one binding per
  // field, so these must replace the earlier ones and not add to them.
  for (int n = 0; n < kVoiceFieldCount; ++n)
    BindController(2, static_cast<uint8_t>(n), static_cast<VoiceFieldId>(n));
  text = LearnHelpText();
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_LE(line.size(), static_cast<size_t>(kHelpLineChars)) << line;
  }
  EXPECT_EQ(count, kHelpPageLines);
  // Seven lines of the full page are not bindings, this one among them, so kHelpPageLines - 7 are
  // listed and the rest counted. The variable still holds the last line only if the text does not
  // end in a newline; otherwise the final getline would have emptied it.
  EXPECT_EQ(line, "... and " + std::to_string(kVoiceFieldCount - (kHelpPageLines - 7)) + " more");
  ResetAllState();
}

}  // namespace
