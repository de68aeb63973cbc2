// The voice editor in a real window: steps, a rename, Done and Cancel, and
// what the bank holds afterwards, read back from a saved bank file.
#include "e2e/user.h"

namespace {

using Editor = User;

constexpr int kEditX = 584, kEditY = 336;
constexpr int kDelayUpX = 20, kDelayUpY = 410;  // the upper arrow of DELAY (code 33)
constexpr int kDelayValueX = 9, kDelayValueY = 427;
constexpr int kNameFieldX = 500, kNameFieldY = 411;
constexpr int kNameTextX = 390, kNameTextY = 408;
constexpr int kCancelX = 527, kDoneX = 601, kButtonY = 453;
// Counted from zero, so index 21 is the 22nd byte of the voice data; its low seven bits are the
// DELAY value shown.
constexpr size_t kDelayByte = 22 - 1;

// Pads with zeros to match the DELAY field on screen, so 7 is looked for as "007".
std::string ThreeDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", value);
  return text;
}

TEST_F(Editor, StepRenameDoneStoresAndCancelLeavesTheSlot) {
  const std::vector<BankVoice> start = {
      {"Alpha", PatternVoice(1)}, {"Beta", PatternVoice(2)}, {"Gamma", PatternVoice(3)}};
  WriteBytes("START.480", BankFileBytes(start));
  Launch();
  OpenBank("START.480");

  // Alpha: DELAY up three times, renamed, Done.
  SelectVoice(1, 1);
  Click(kEditX, kEditY);
  WaitForText(0, 3, " MODULATOR:");
  const int delay = PatternVoice(1)[kDelayByte] & 0x7F;
  ScreenImage s = WaitForText(kDelayValueX, kDelayValueY, ThreeDigits(delay));
  EXPECT_TRUE(s.TextAt(0, 193, " CARRIER:"));
  EXPECT_TRUE(s.TextAt(0, 383, " GLOBAL:"));
  EXPECT_TRUE(s.TextAt(kNameTextX, kNameTextY, "Alpha"));
  EXPECT_EQ(s.Colour(0, 12), 15) << "modulator frame";
  EXPECT_EQ(s.Colour(639, 479), 15) << "global frame";
  for (int step = 1; step <= 3; ++step) {
    Click(kDelayUpX, kDelayUpY);
    // Waiting for each new value before the next click ties every click to one step. The mask
    // wraps the value: from 126 the three steps show 127, 000 and 001.
    WaitForText(kDelayValueX, kDelayValueY, ThreeDigits((delay + step) & 0x7F));
  }
  Click(kNameFieldX, kNameFieldY);
  // The \xDB after the name is the edit cursor; once it shows, the field is taking keys.
  WaitForText(kNameTextX, kNameTextY, "Alpha\xDB");
  // Escape empties the field, so the typed text replaces "Alpha" instead of following it.
  Key("Escape");
  Type("Edited voice");
  Key("Return");
  Park();
  WaitForText(kNameTextX, kNameTextY, "Edited voice ");
  Click(kDoneX, kButtonY);
  Park();
  WaitForText(RowX(1), RowY(1), "Edited voice");

  // Beta: a step and a rename, then Cancel.
  SelectVoice(1, 2);
  Click(kEditX, kEditY);
  WaitForText(0, 3, " MODULATOR:");
  Click(kDelayUpX, kDelayUpY);
  WaitForText(kDelayValueX, kDelayValueY,
              ThreeDigits(((PatternVoice(2)[kDelayByte] & 0x7F) + 1) & 0x7F));
  Click(kNameFieldX, kNameFieldY);
  WaitForText(kNameTextX, kNameTextY, "Beta\xDB");
  // Without Escape first, the letter is appended to the old name, giving "BetaX".
  Type("X");
  Key("Return");
  Park();
  WaitForText(kNameTextX, kNameTextY, "BetaX ");
  Click(kCancelX, kButtonY);
  Park();
  // The trailing space matters: a slot still reading "BetaX" would not match.
  s = WaitForText(RowX(1), RowY(2), "Beta ");
  EXPECT_EQ(s.Colour(2, 32), 15) << "bank 1 is current after the editor";

  ChooseFromFileMenu(FileItem::kSave);
  WaitForSelector("Save");
  AcceptSelector();
  ConfirmOk("Overwrite old START.480 ?");
  Park();
  // Only slot 1 is altered here, so a step or name that leaked out of the cancelled edit of Beta
  // would make the comparison fail.
  std::vector<BankVoice> expected = start;
  expected[0].name = "Edited voice";
  // Bit 7 is carried over from the original byte and only the low seven bits move: 0xFF would
  // become 0x82.
  expected[0].data[kDelayByte] =
      static_cast<uint8_t>((start[0].data[kDelayByte] & 0x80) | ((delay + 3) & 0x7F));
  // Polls the file and ignores the screenshot, as the write may finish some time after OK is
  // clicked.
  WaitFor([&](const ScreenImage&) { return ReadBytes("START.480") == BankFileBytes(expected); },
          "START.480 to hold the edited bank");
}

}  // namespace
