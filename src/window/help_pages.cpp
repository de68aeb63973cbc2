/*
 * Shows the Help menu's popups: books of pages turned with buttons, and a box about the program.
 * ShowHelpBook holds the loop that both fixed books and the MIDI learn page go through, the latter
 * built from the current bindings as it opens. The About box collects the ports and audio device
 * in use, draws once and waits once. Layout is in fixed pixels with characters 8 wide, so box
 * sizes, line limits and the static_asserts have to change together.
 */
#include "window/help_pages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "editor/midi_learn.h"
#include "platform/audio.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "state/midi_ports.h"
#include "ui/dialogs.h"
#include "ui/key_wait.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/main_screen.h"
#include "window/menus.h"

namespace {

// The page: its title, its lines, the page count, then the buttons.
constexpr int16_t kTitleY = 52;
constexpr int16_t kTextX = 44, kTextY = 72, kLineSpacing = 12;
// Clear of the text: the last of 25 lines starts at 72 + 24 * 12 = 360.
constexpr int16_t kPageCountY = 380;
// Ends at 390, above the buttons at 400, so turning a page need not redraw them.
constexpr Rect kPageArea = {28, 44, 611, 390};  // cleared for each page

// These are the codes AddZone gives after ResetZones, so they must follow the order of
// kHelpButtons.
enum HelpButton : ZoneCode { kPrevious = 1, kNext = 2, kClose = 3 };
constexpr Button kHelpButtons[] = {
    {{200, 400, 272, 420}, "Previous", 204, 407},
    {{284, 400, 356, 420}, "Next", 304, 407},
    {{368, 400, 440, 420}, "Close", 384, 407},
};

static_assert(kTextX + 8 * kHelpLineChars <= kHelpBox.x2 - 8, "a help line fits its box");

constexpr int16_t kAboutFirstY = 166;
// A field's label and the column its value starts in.
constexpr int kAboutValueColumn = 10;
constexpr int kAboutValueLines = 2;

constexpr char kLicence[] = "Licence: see the README";
constexpr char kAboutCloses[] = "A click or Esc closes this box.";
// Placed below the longest text allowed: 166 + 12 * 12 + 8 = 318.
constexpr int16_t kAboutClosesY = kAboutFirstY + kLineSpacing * kAboutLinesMax + 8;
static_assert(kAboutClosesY + 8 + 8 <= kAboutBox.y2, "the last line fits the About box");

bool Inside(const Rect& r, int16_t x, int16_t y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

void DrawHelpPage(const HelpBook& book, int page) {
  const HelpPage& p = book.pages[page];
  MouseHide();
  ClearArea(kPageArea);
  WriteCentred(kHelpBox, kTitleY, p.title);
  std::string_view text = p.text;
  int16_t y = kTextY;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // On a last line without '\n' end is npos, and substr then takes all that is left.
    OutTextXY(kTextX, y, text.substr(0, end));
    y = static_cast<int16_t>(y + kLineSpacing);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  const std::string count = std::to_string(page + 1) + " of " + std::to_string(book.count);
  WriteCentred(kHelpBox, kPageCountY, count);
  MouseShow();
}

// Whether the last press ended outside the box (a click outside closes it).
bool PressedOutside(const Rect& box) {
  // Needed because only the buttons are zones: a press on the page text gives kNoZone just as one
  // outside the box does.
  uint16_t buttons;
  int16_t x, y;
  MouseRead(buttons, x, y);
  return !Inside(box, x, y);
}

// One field of the About box: the label, then the value from the value
// column, broken at a space onto one more line where it is too long, and
// cut with "~" where even two lines do not hold it.
std::string FieldLines(std::string_view label, std::string_view value) {
  // 46 characters a line less the label's 10 leaves 36 for the value.
  constexpr size_t kRoom = kAboutLineChars - kAboutValueColumn;
  std::string text(label);
  text.resize(kAboutValueColumn, ' ');
  for (int line = 1; line <= kAboutValueLines; ++line) {
    if (line > 1) text += "\n" + std::string(kAboutValueColumn, ' ');
    if (value.size() <= kRoom) {
      text += value;
      return text + "\n";
    }
    if (line == kAboutValueLines) break;
    // The search starts at index 36, one past the room, since a space there still leaves a full 36
    // characters before it. With no space to break at, the value is split at 36.
    size_t cut = value.rfind(' ', kRoom);
    if (cut == std::string_view::npos || cut == 0) cut = kRoom;
    text += value.substr(0, cut);
    value = value.substr(cut);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  }
  // One character less than the room, so that the "~" still fits.
  text += value.substr(0, kRoom - 1);
  return text + "~\n";
}

// What failed, without the details the start-up's line on standard error
// gave: "no sound device (alsa): ALSA: ..." is "no sound device".
std::string ShortFailure(std::string_view why) {
  // npos is the largest size_t, so min picks whichever mark was found, or the earlier of two; with
  // neither, the whole text is kept.
  const size_t end = std::min(why.find(" ("), why.find(':'));
  return std::string(why.substr(0, end));
}

// The backend and its driver, and whether the device plays now or was
// closed after silence until the next note.
std::string AudioInUse() {
  if (!AudioIsOpen()) {
    const std::string why = ShortFailure(AudioFailure());
    return why.empty() ? "none" : "none (" + why + ")";
  }
  std::string text = GetAudioBackend()->name;
  const std::string_view driver = AudioDriver();
  if (!driver.empty()) text += " (" + std::string(driver) + ")";
  text += ", " + std::to_string(kAudioSampleRate) + " Hz, ";
  if (AudioIsIdle()) return text + "closed while silent";
  return text + std::to_string(AudioBufferFrames()) + " frames";
}

}  // namespace

void ShowHelpBook(const HelpBook& book) {
  ResetZones();
  MouseHide();
  OpenPopup(kHelpBox);
  for (const Button& b : kHelpButtons) {
    DrawButton(b);
    AddZone(Inset(b.frame, kZoneInset));
  }
  int page = 0;
  DrawHelpPage(book, page);
  MouseShow();
  for (;;) {
    const ZoneCode code = WaitZoneOrEscape();
    if (code == kEscapePressed || code == kClose) break;
    if (code == kNoZone) {
      // Inside the box a press off the buttons falls through to WaitRelease and changes nothing.
      if (PressedOutside(kHelpBox)) break;
    } else if (code == kPrevious && page > 0) {
      DrawHelpPage(book, --page);
    } else if (code == kNext && page + 1 < book.count) {
      DrawHelpPage(book, ++page);
    }
    // Without this wait a button held down would turn page after page.
    WaitRelease();
  }
  ResetZones();
  ClosePopup();
}

std::string AboutText() {
  std::string text = std::string("Tavrel ") + TAVREL_VERSION + "\n";
  text += "A voice librarian and editor for a\n";
  text += "two-operator FM synthesizer.\n\n";
  text += std::string(kLicence) + "\n\n";
  const std::string& in = MidiInInUse();
  text += FieldLines("MIDI in:", in.empty() ? std::string("none") : in);
  text += FieldLines("MIDI out:", MidiOutInUse());
  // The last of three fields. Six lines come before them, blanks included, and each field takes at
  // most two, which makes the 12 of kAboutLinesMax.
  text += FieldLines("Audio:", AudioInUse());
  return text;
}

std::string LearnHelpText() {
  std::string text =
      "In the editor, right-click a parameter (or point at it and type L)\n"
      "and move a controller: that control change then sets the parameter\n"
      "over its range, and the voice plays. Esc cancels. A right-click on\n"
      "a parameter that has a controller offers to forget it. Elsewhere\n"
      "the controllers pass through as ever. The options file keeps them.\n"
      "\n";
  const std::vector<ControllerMapping>& mappings = ControllerMappings();
  if (mappings.empty()) return text + "No controller is bound.";
  // The introduction above is five lines and a blank one, leaving 25 - 6 = 19 for bindings; a
  // change to that text must change kHeadLines too.
  constexpr int kHeadLines = 6, kRoom = kHelpPageLines - kHeadLines;
  int shown = 0;
  for (const ControllerMapping& m : mappings) {
    // The last line is given up for the count only when the bindings do not all fit: 19 are listed
    // in full, while 20 show 18 and "... and 2 more".
    if (shown == kRoom - 1 && static_cast<int>(mappings.size()) > kRoom) {
      text += "... and " + std::to_string(mappings.size() - static_cast<size_t>(shown)) + " more";
      break;
    }
    char line[kHelpLineChars + 1];
    std::snprintf(line, sizeof line, "channel %-2d  CC %-3d  %s\n", m.channel + 1, m.number,
                  LearnFieldName(m.field).c_str());
    text += line;
    ++shown;
  }
  if (text.back() == '\n') text.pop_back();
  return text;
}

void ShowAboutBox() {
  // Leaves no zone registered, so a press anywhere counts as outside and ends the wait below.
  ResetZones();
  MouseHide();
  OpenPopup(kAboutBox);
  std::string_view text;
  // The view walks through this string, which therefore has to live until the loop is done.
  const std::string lines = AboutText();
  text = lines;
  int16_t y = kAboutFirstY;
  for (int row = 0; !text.empty(); ++row) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The first three lines are centred, the rest start at one margin.
    if (row < 3)
      WriteCentred(kAboutBox, y, line);
    else
      OutTextXY(kAboutTextX, y, line);
    y = static_cast<int16_t>(y + kLineSpacing);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  WriteCentred(kAboutBox, kAboutClosesY, kAboutCloses);
  MouseShow();
  WaitZoneOrEscape();
  ClosePopup();
}

namespace {

void ShowUsingHelp() {
  ShowHelpBook(kUsingHelpBook);
}

void ShowParameters() {
  ShowHelpBook(kParametersBook);
}

void ShowLearnHelp() {
  // The page holds only a pointer into this string. That is enough because ShowHelpBook returns
  // only once the box is closed.
  const std::string text = LearnHelpText();
  const HelpPage page = {"MIDI learn", text.c_str()};
  ShowHelpBook({&page, 1});
}

constexpr MenuRow kHelpRows[] = {
    {"Using help", ShowUsingHelp, {nullptr, kScanF1}},
    {"Parameters", ShowParameters},
    {nullptr},
    {"About Tavrel", ShowAboutBox},
    {"MIDI learn", ShowLearnHelp},
};

}  // namespace

// constinit has the menu filled in at compile time, so start-up code elsewhere can use it whatever
// the order of initialisation.
constinit const Menu kHelpMenu = {kZoneHelp, 537, kHelpRows, std::size(kHelpRows)};
