#include "ui/dialogs.h"

#include <string>

#include "platform/surface.h"
#include "ui/key_wait.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"

namespace {

constexpr int16_t kMessageY = 230;
constexpr int kLineChars = kDialogLineChars;
constexpr int kBoxLines = 2;  // the lines the box holds at its own height
// A message that two lines do not hold takes as many as it needs, up to
// these (a whole message of 255 characters, broken at its spaces); the rest
// is cut.
constexpr int kMessageLinesMax = 10;
constexpr int16_t kLineSpacing = 10;

// Buttons: 72 x 20 outlines on one row.
constexpr int16_t kButtonWidth = 72, kButtonTop = 258, kButtonBottom = 278, kLabelY = 265;

struct DialogButton {
  const char* label;
  int16_t x1;      // left side of the outline
  int16_t labelX;  // where the label starts
  uint8_t result;
};

// Left to right: the order of registration gives the ZoneCodes 1, 2, 3.
constexpr DialogButton kMessageButtons[] = {{"OK", 281, 309, 0}};
constexpr DialogButton kConfirmButtons[] = {{"OK", 207, 235, 1}, {"Cancel", 354, 368, 0}};
constexpr DialogButton kFileSynthButtons[] = {
    {"File", 200, 220, 1}, {"Synth", 281, 298, 2}, {"Cancel", 362, 376, 0}};
// OK and Cancel where a question's OK and Cancel are pressed, Save between.
constexpr DialogButton kSaveQuitButtons[] = {
    {"OK", 200, 228, 2}, {"Save", 281, 301, 1}, {"Cancel", 362, 376, 0}};

struct MessageLayout {
  std::string_view lines[kMessageLinesMax];
  int count;
};

// The longest start of text that makes a line: up to its last space that
// leaves a line of at most 32 characters, else its first 32 characters.
// Gives the line and leaves in text what follows it.
std::string_view TakeLine(std::string_view& text) {
  std::string_view line = text.substr(0, kLineChars);
  std::string_view rest = text.substr(line.size());
  const auto space = text.substr(0, kLineChars + 1).rfind(' ');
  if (text.size() > kLineChars && space != std::string_view::npos && space > 0) {
    line = text.substr(0, space);
    rest = text.substr(space + 1);
  }
  text = rest;
  return line;
}

// Up to 32 characters make one centred line. Up to 64 go on two lines,
// broken at a space when the rest then fits, else after 32 characters. A
// longer message (a long file name or path built into it) is broken at its
// spaces onto as many lines as it needs.
MessageLayout LayOutMessage(std::string_view message) {
  MessageLayout layout{};
  if (message.size() <= kLineChars) {
    layout.lines[0] = message;
    layout.count = 1;
    return layout;
  }
  if (message.size() <= kLineChars * kBoxLines) {
    std::string_view first = message.substr(0, kLineChars);
    std::string_view rest = message.substr(kLineChars);
    auto space = message.substr(0, kLineChars + 1).rfind(' ');
    // A reason after "what: " goes on the second line whole where it fits.
    if (const auto colon = message.find(": "); colon != std::string_view::npos &&
                                               colon + 1 <= kLineChars &&
                                               message.size() - (colon + 2) <= kLineChars)
      space = colon + 1;
    if (space != std::string_view::npos && space > 0 &&
        message.size() - (space + 1) <= kLineChars) {
      first = message.substr(0, space);
      rest = message.substr(space + 1);
    }
    layout.lines[0] = first;
    layout.lines[1] = rest;
    layout.count = 2;
    return layout;
  }
  std::string_view rest = message;
  while (!rest.empty() && layout.count < kMessageLinesMax)
    layout.lines[layout.count++] = TakeLine(rest);
  return layout;
}

// The box grows upwards by a line for each line beyond the two it holds;
// its buttons stay where they are.
int16_t LinesAbove(const MessageLayout& layout) {
  const int extra = layout.count > kBoxLines ? layout.count - kBoxLines : 0;
  return static_cast<int16_t>(kLineSpacing * extra);
}

void WriteMessage(const MessageLayout& layout) {
  const auto top = static_cast<int16_t>(kMessageY - LinesAbove(layout));
  for (int i = 0; i < layout.count; ++i)
    WriteCentred(kDialogBox, static_cast<int16_t>(top + kLineSpacing * i), layout.lines[i]);
}

void DrawDialogButton(const DialogButton& button) {
  const Rect frame = {button.x1, kButtonTop, static_cast<int16_t>(button.x1 + kButtonWidth),
                      kButtonBottom};
  DrawButton({frame, button.label, button.labelX, kLabelY});
  AddZone(Inset(frame, kZoneInset));
}

// The buttons of the dialog open: Return and Space press the first (the
// default), Esc the last (Cancel, or OK where it is the only one).
struct DialogKeys {
  ZoneCode buttons;
};
DialogKeys gDialogKeys;

// Every key typed at a dialog is its own: the two answers act, the others
// are dropped.
ZoneCode TakeDialogKey() {
  TypedKey key;
  while (TakeTypedKey(key)) {
    if (key.code == kKeyReturn || key.code == kKeySpace) return 1;
    if (key.code == kKeyEscape) return gDialogKeys.buttons;
  }
  return kNoZone;
}

// Opens the box, waits for a press on one of its buttons (or its key) and
// closes it again.
template <size_t N>
uint8_t RunDialog(std::string_view message, const DialogButton (&buttons)[N]) {
  const std::string copy(message);
  const MessageLayout layout = LayOutMessage(copy);
  Rect box = kDialogBox;
  box.y1 = static_cast<int16_t>(box.y1 - LinesAbove(layout));
  ResetZones();
  MouseHide();
  OpenPopup(box);
  WriteMessage(layout);
  for (const DialogButton& button : buttons) DrawDialogButton(button);
  MouseShow();
  ZoneCode code;
  gDialogKeys.buttons = static_cast<ZoneCode>(N);
  while ((code = WaitZoneOr(true, TakeDialogKey)) == kNoZone) WaitWhileHeldOutsideZones();
  const uint8_t result = buttons[code - 1].result;
  ResetZones();
  ClosePopup();
  return result;
}

}  // namespace

void DrawButton(const Button& button) {
  DrawFrame(button.frame);
  OutTextXY(button.labelX, button.labelY, button.label);
}

void MessageBox(std::string_view message) {
  RunDialog(message, kMessageButtons);
}

bool ConfirmBox(std::string_view message) {
  return RunDialog(message, kConfirmButtons) == 1;
}

uint8_t FileSynthBox(std::string_view message) {
  return RunDialog(message, kFileSynthButtons);
}

uint8_t SaveQuitBox(std::string_view message) {
  return RunDialog(message, kSaveQuitButtons);
}
