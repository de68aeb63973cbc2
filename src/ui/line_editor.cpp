#include "ui/line_editor.h"

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"

namespace {

constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyExtended = 0;  // a second code follows
constexpr uint8_t kFirstPrintable = 32;
constexpr char kCursor = '\xDB';  // the font's full block

void WriteField(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& shown) {
  ClearRect(x1, y1, x2, y2);
  OutTextXY(x1, y1, shown);
}

// The pointer is hidden and does nothing here, but the states it queues are
// taken so that they neither keep the wait awake nor reach the next wait.
void DropMouseStates() {
  uint16_t buttons;
  int16_t x, y;
  MouseRead(buttons, x, y);
}

// Waits until a key is waiting, running the wait's hook once per test.
void AwaitKey() {
  for (;;) {
    RunWaitPassHook();
    if (KeyWaiting()) return;
    DropMouseStates();
    HostIdleWait();
  }
}

// The end of text that the box shows.
std::string Tail(const std::string& text, int shown) {
  return static_cast<int>(text.size()) <= shown
             ? text
             : text.substr(text.size() - static_cast<size_t>(shown));
}

}  // namespace

bool StepLineText(std::string& text, uint8_t key, int most, bool& full) {
  if (key == kKeyEsc) {
    if (text.empty()) return false;
    text.clear();
  } else if (key == kKeyBackspace) {
    if (text.empty()) return false;
    text.pop_back();
  } else if (key >= kFirstPrintable) {
    if (static_cast<int>(text.size()) >= most) {
      full = true;
      return false;
    }
    text.push_back(static_cast<char>(key));
  } else {
    return false;
  }
  return true;
}

void WriteEditedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& text) {
  WriteField(x1, y1, x2, y2, Tail(text, (x2 - x1) / 8 - 1) + kCursor);
}

LineEdit EditLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string& text, int maxChars) {
  const int room = (x2 - x1) / 8;  // characters and cursor must stay below this
  const bool scrolls = maxChars > room - 1;
  const int most = scrolls ? maxChars : room - 1;  // characters kept
  // A text given longer than the box is shown whole, as it was before.
  const int shown = scrolls ? room - 1 : static_cast<int>(text.size()) + most;
  LineEdit result = {false, false};
  MouseHide();
  uint8_t key;
  do {
    WriteField(x1, y1, x2, y2, Tail(text, shown) + kCursor);
    AwaitKey();
    key = ReadKey();
    if (key == kKeyExtended) {
      // Function and cursor keys: the scan code is not a character.
      if (ReadKey() == kScanNoCode) result.noCode = true;
    } else {
      StepLineText(text, key, most, result.full);
    }
  } while (key != kKeyEnter);
  WriteField(x1, y1, x2, y2, Tail(text, shown));
  MouseShow();
  return result;
}
