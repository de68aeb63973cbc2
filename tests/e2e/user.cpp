/*
 * Drives the program's window with pointer and keys at fixed places in its picture, and reads
 * screenshots to see what came of it. The larger steps are built from the smaller: OpenBank goes
 * through the File menu, the selector and its name field, and the answers to dialogs all end in
 * AnswerAt. The waits between presses keep the next one from reaching a screen that is not drawn
 * yet. The byte builders need no window and keep no state.
 */
#include "e2e/user.h"

#include <chrono>
#include <thread>

namespace {

constexpr int kFileMenuTextX = 11;
constexpr int kFileMenuFirstTextY = 28;
constexpr int kDialogMessageY = 230;

// Centres a line on x = 317, at 4 pixels for half of each 8-pixel glyph: 15 characters start at
// 317 - 60 = 257.
int MessageLeft(const std::string& message) {
  return 317 - 4 * static_cast<int>(message.size());
}

// A message of more than 32 characters shows on two lines, broken at the
// last space that leaves a second line of at most 32.
std::vector<std::string> MessageLines(const std::string& message) {
  if (message.size() <= 32) return {message};
  // 33 characters are searched, not 32, because a space at index 32 still leaves a full first line
  // of 32.
  size_t space = message.substr(0, 33).rfind(' ');
  // A reason after "what: " on the second line, where both halves fit.
  if (const size_t colon = message.find(": ");
      colon != std::string::npos && colon + 1 <= 32 && message.size() - (colon + 2) <= 32)
    space = colon + 1;
  if (space != std::string::npos && space > 0 && message.size() - (space + 1) <= 32)
    return {message.substr(0, space), message.substr(space + 1)};
  // With no fitting space the text is cut hard after 32 characters. The size is over 32 here, so
  // the second part is never empty; characters past the 64th are not compared.
  return {message.substr(0, 32), message.substr(32, 32)};
}

bool MessageShown(const ScreenImage& s, const std::string& message) {
  const std::vector<std::string> lines = MessageLines(message);
  for (size_t i = 0; i < lines.size(); ++i)
    if (!s.TextAt(MessageLeft(lines[i]), kDialogMessageY + 10 * static_cast<int>(i), lines[i]))
      return false;
  return true;
}

}  // namespace

std::vector<uint8_t> BankFileBytes(const std::vector<BankVoice>& voices) {
  std::vector<uint8_t> bytes;
  for (const BankVoice& v : voices) {
    // A name longer than 16 characters is cut here, so that each record keeps its 48 bytes.
    for (size_t i = 0; i < 16; ++i)
      bytes.push_back(i < v.name.size() ? static_cast<uint8_t>(v.name[i]) : 0x00);
    bytes.insert(bytes.end(), v.data.begin(), v.data.end());
  }
  return bytes;
}

std::vector<uint8_t> VoiceMessage(const VoiceBytes& voice, uint8_t voiceNumber) {
  std::vector<uint8_t> m = {0xF0,
                            0x43,
                            0x76,
                            0x00,
                            static_cast<uint8_t>(voiceNumber >> 4),
                            static_cast<uint8_t>(voiceNumber & 0x0F)};
  for (uint8_t byte : voice) {
    // Each voice byte goes out as two nibbles, high one first, so no data byte has its top bit
    // set: 6 header bytes + 64 nibbles + checksum + end byte = 72.
    m.push_back(byte >> 4);
    m.push_back(byte & 0x0F);
  }
  unsigned sum = 0;
  // The sum starts at the voice number's nibbles, index 4, and leaves out the four bytes before
  // them.
  for (size_t i = 4; i < m.size(); ++i) sum += m[i];
  // Makes sum and checksum together a multiple of 128. A sum of 300 gives 256 - 44 = 212, masked
  // to 84, and 300 + 84 = 3 * 128.
  m.push_back(static_cast<uint8_t>((256 - (sum % 256)) & 0x7F));
  m.push_back(0xF7);
  return m;
}

VoiceBytes PatternVoice(uint8_t seed) {
  VoiceBytes v;
  // Wraps modulo 256. As 37 is odd, two seeds differ at every index: byte 0 is 38 for seed 1 and
  // 75 for seed 2.
  for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<uint8_t>(seed * 37 + k * 11 + 1);
  return v;
}

void User::ChooseFromFileMenu(FileItem item) {
  Press(20, 10);
  WaitForText(kFileMenuTextX, kFileMenuFirstTextY, "Open   F3");
  const int row = static_cast<int>(item);
  // The enum's value is the row, separators counted, so kQuit = 10 lies at 31 + 16 * 9 = 175.
  const int y = kFileMenuFirstTextY + 3 + 16 * (row - 1);
  MoveTo(50, y);
  // The item under the pointer shows inverted before the button is let go.
  WaitForColour(5, y, 15);
  Release(50, y);
}

void User::WaitForSelector(const std::string& title) {
  // Centres the title in 72 pixels from x = 428: "Open" is 32 wide and starts at 448.
  const int x = 428 + (72 - 8 * static_cast<int>(title.size())) / 2;
  WaitForText(x, 167, title);
  WaitForText(441, 255, "Cancel");
}

void User::TypeSelectorName(const std::string& name) {
  Click(280, 130);
  // The line editor shows its block cursor after the text.
  WaitFor([](const ScreenImage& s) { return s.CountColour(148, 126, 412, 133, 15) > 0; },
          "the line editor in the name field");
  // Escape empties the line; the cursor block in the first cell proves it before anything is
  // typed.
  Key("Escape");
  WaitForText(148, 126, "\xDB");
  Type(name);
  WaitForText(148, 126, name + "\xDB");
  Key("Return");
  Park();  // off the name field, which shows inverted under the pointer
  WaitFor(
      [&](const ScreenImage& s) {
        // The name alone would also match while the editor is still open, so the cell after it
        // must have lost the cursor.
        return s.TextAt(148, 126, name) &&
               !s.TextAt(148 + 8 * static_cast<int>(name.size()), 126, "\xDB");
      },
      "the name field showing " + name + " without the cursor");
}

void User::AcceptSelector() {
  Click(464, 170);
  WaitFor([](const ScreenImage& s) { return !s.TextAt(441, 255, "Cancel"); },
          "the file selector to close");
}

void User::CancelSelector() {
  Click(464, 258);
  WaitFor([](const ScreenImage& s) { return !s.TextAt(441, 255, "Cancel"); },
          "the file selector to close");
}

void User::SelectorChoose(const std::string& title, const std::string& name) {
  WaitForSelector(title);
  TypeSelectorName(name);
  AcceptSelector();
}

void User::WaitForMessage(const std::string& message) {
  WaitFor([&](const ScreenImage& s) { return MessageShown(s, message); },
          "the message \"" + message + "\"");
}

void User::AnswerAt(const std::string& message, int x, int y) {
  WaitForMessage(message);
  Click(x, y);
  // Waits for this message to go, not for a bare screen, so a following dialog with other text
  // ends the wait too.
  WaitFor([&](const ScreenImage& now) { return !MessageShown(now, message); },
          "the dialog \"" + message + "\" to close");
}

bool User::MessageAppears(const std::string& message, int timeoutMs) {
  // Looks once more at the limit itself: 300 ms gives up to four looks. Time spent on the
  // screenshots is not counted.
  for (int waited = 0; waited <= timeoutMs; waited += 100) {
    if (MessageShown(Shot(), message)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void User::AcknowledgeMessage(const std::string& message) {
  AnswerAt(message, 317, 268);
}

void User::ConfirmOk(const std::string& question) {
  AnswerAt(question, 243, 268);
}

void User::ConfirmCancel(const std::string& question) {
  AnswerAt(question, 390, 268);
}

void User::OpenBank(const std::string& name) {
  ChooseFromFileMenu(FileItem::kOpen);
  SelectorChoose("Open", name);
}

void User::SelectVoice(int bank, int slot) {
  const int x0 = 162 * (bank - 1);
  Click(x0 + 76, 16 * slot + 44);
  Park();
  // The selection frame's corners, with the pointer off the row.
  WaitFor(
      [&](const ScreenImage& s) {
        // Two opposite corners are white and the pixel inside the first is black, which tells a
        // frame from a filled row.
        return s.Colour(x0 + 2, 16 * slot + 36) == 15 && s.Colour(x0 + 150, 16 * slot + 52) == 15 &&
               s.Colour(x0 + 3, 16 * slot + 37) == 0;
      },
      "the selection frame around bank " + std::to_string(bank) + " slot " + std::to_string(slot));
}
