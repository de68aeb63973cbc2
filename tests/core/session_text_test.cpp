/*
 * These tests check the text form of a saved session in both directions. FormatSessionText turns a
 * SessionRecord into lines, and ParseSessionText fills a record from them or returns false. One
 * record with awkward content goes out and back, one text is compared letter for letter, and a
 * sound text is damaged in one place at a time. The last test reads the older form, which has no
 * working voice and no voice data on its keep lines.
 */
#include "core/session_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every field used: names with spaces, line feeds and bytes 0x00 and 0xFF,
// a full bank, an empty one, a hidden selection's bank.
SessionRecord Sample() {
  SessionRecord r{};
  r.currentBank = 3;
  // Bank 4 gets a count of 1 below, so its slot 2 is selected but hidden. Such a selection must
  // survive the trip too.
  r.selection = {4, 2};
  // The bytes run down from 0xFF to 0xE0, so a swapped or shifted byte shows.
  for (int k = 0; k < kVoiceBytes; ++k) r.working.bytes[k] = static_cast<uint8_t>(0xFF - k);
  r.kept[0].kept = true;
  r.kept[0].name.Assign("Kept one");
  r.kept[0].voice.bytes[31] = 0x7F;
  r.kept[1].kept = true;
  // The length is given because the text starts with 0x00, which would otherwise end it at once.
  r.kept[1].name.Assign(std::string("\x00\xFF\n", 3));
  for (int s = 0; s < kSlotCount; ++s) {
    VoiceSlot& slot = r.banks.banks[0].slots[s];
    // These texts are 22 or 23 characters long and are cut to 16, so each name fills its field:
    // the first becomes "voice 1 with a l".
    slot.name.Assign("voice " + std::to_string(s + 1) + " with a long na");
    // The value wraps at 256, so slot index 8 starts again at 0 and repeats the bytes of index 0.
    for (int k = 0; k < kVoiceBytes; ++k) slot.data.bytes[k] = static_cast<uint8_t>(s * 32 + k);
  }
  r.banks.banks[0].count = kSlotCount;
  r.banks.banks[0].fileName.Assign("ABCDEFGH.480");
  r.banks.banks[0].filePath.Assign("/home/user/banks/ABCDEFGH.480");
  r.banks.banks[3].count = 1;
  // A voice that counts but has an empty name must still be read back as a voice.
  r.banks.banks[3].slots[0].name.Assign("");
  r.changed[0] = true;
  r.changed[3] = true;
  return r;
}

TEST(SessionText, WhatIsWrittenReadsBackTheSame) {
  const SessionRecord sample = Sample();
  const std::string text = FormatSessionText(sample);
  SessionRecord back{};
  ASSERT_TRUE(ParseSessionText(text, back)) << text;
  EXPECT_TRUE(SameSessionRecord(back, sample));
  EXPECT_EQ(back.kept[1].name.View(), std::string("\x00\xFF\n", 3));
  EXPECT_TRUE(back.kept[1].kept);
  EXPECT_EQ(back.kept[0].voice.bytes[31], 0x7F);
  EXPECT_EQ(back.working.bytes[0], 0xFF);
  // The last byte was stored as 511 cut to eight bits: 480 + 31 - 256 = 255.
  EXPECT_EQ(back.banks.banks[0].slots[15].data.bytes[31], 15 * 32 + 31 - 256 * 1);
  // Writing the parsed record again must give the identical text, so each record has one spelling.
  EXPECT_EQ(FormatSessionText(back), text);
}

TEST(SessionText, TheTextIsLinesOfWordsAsDocumented) {
  SessionRecord r{};
  r.currentBank = 1;
  r.banks.banks[1].count = 1;
  // Names are written as two lower-case hexadecimal digits a byte: "Hi" is 48 69.
  r.banks.banks[1].slots[0].name.Assign("Hi");
  r.banks.banks[1].fileName.Assign("A.480");
  r.banks.banks[1].filePath.Assign("A.480");
  r.changed[1] = true;
  r.working.bytes[0] = 0xA5;
  r.kept[1].kept = true;
  r.kept[1].name.Assign("K");
  // The last byte of the voice ends its line, so the expected text has 62 zeros and then 01.
  r.kept[1].voice.bytes[31] = 0x01;
  // 64 digits stand for the 32 bytes of a voice.
  const std::string zeros(64, '0');
  // A bank line gives the bank number, its count, the changed flag, the file name and the whole
  // name, with - for an empty text. As many voice lines follow as the count says, so only bank 2
  // has one here.
  EXPECT_EQ(FormatSessionText(r),
            "tavrel-session 2\ncurrent 1\nselection 0 0\nworking a5" + zeros.substr(2) +
                "\nkeep 1 - -\nkeep 2 4b " + zeros.substr(2) +
                "01\n"
                "bank 1 0 0 - -\nbank 2 1 1 412e343830 412e343830\nvoice 4869 " +
                zeros + "\nbank 3 0 0 - -\nbank 4 0 0 - -\nend\n")
      << "file name and whole name are both A.480 here";
}

TEST(SessionText, AnyDamageRejectsTheWholeText) {
  SessionRecord r{};
  r.currentBank = 2;
  // One nameless voice gives bank 1 a voice line, so its count can be made too high or too low
  // below.
  r.banks.banks[0].count = 1;
  const std::string good = FormatSessionText(r);
  SessionRecord ok{};
  // The undamaged text must parse first; otherwise the rejections below would prove nothing.
  ASSERT_TRUE(ParseSessionText(good, ok));
  // Only the first match is replaced. A pattern that is not found is reported, so a case cannot go
  // on unnoticed with undamaged text. ADD_FAILURE is used because a fatal assertion cannot return
  // from a lambda that yields a string.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << from;
      return text;
    }
    return text.replace(at, from.size(), to);
  };
  // Each case breaks one rule and leaves the rest valid. The 17-character name, for example, is 34
  // digits followed by a proper voice of 64, so only the name is at fault. In the case of 31 voice
  // bytes the first run of 64 zeros is the working line, so that is the line cut short.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another version", replaced("session 2", "session 3")},
      {"cut short", good.substr(0, good.size() - 4)},
      {"no final line feed", good.substr(0, good.size() - 1)},
      {"something after the end", good + "x\n"},
      {"current bank 0", replaced("current 2", "current 0")},
      {"current bank 5", replaced("current 2", "current 5")},
      {"a selection with a bank and no slot", replaced("selection 0 0", "selection 1 0")},
      {"a slot beyond 16", replaced("selection 0 0", "selection 1 17")},
      {"a leading zero", replaced("current 2", "current 02")},
      {"two spaces", replaced("current 2", "current  2")},
      {"a bank out of order", replaced("bank 2 0", "bank 3 0")},
      {"a count beyond 16", replaced("bank 2 0", "bank 2 17")},
      {"a voice missing", replaced("bank 1 1 0 - -", "bank 1 2 0 - -")},
      {"a voice too many", replaced("bank 1 1 0 - -", "bank 1 0 0 - -")},
      {"changed neither 0 nor 1", replaced("bank 2 0 0", "bank 2 0 2")},
      {"odd hexadecimal", replaced("keep 1 - -", "keep 1 414 -")},
      {"upper-case hexadecimal", replaced("keep 1 - -", "keep 1 4A -")},
      {"an empty text not written as -", replaced("keep 1 - -", "keep 1  -")},
      {"a name of 17 characters",
       replaced("keep 1 - -", "keep 1 " + std::string(34, '4') + " " + std::string(64, '0'))},
      {"a name and no voice kept", replaced("keep 1 - -", "keep 1 41 -")},
      {"a kept voice of 31 bytes", replaced("keep 1 - -", "keep 1 41 " + std::string(62, '0'))},
      {"a keep line of the first version", replaced("keep 1 - -", "keep 1 -")},
      {"no working voice", replaced("working " + std::string(64, '0') + "\n", "")},
      {"a file name of 13", replaced("bank 3 0 0 -", "bank 3 0 0 " + std::string(26, '4'))},
      {"31 voice bytes", replaced(std::string(64, '0'), std::string(62, '0'))},
      {"a line of another kind", replaced("keep 2 - -", "kept 2 - -")},
      {"a field too many", replaced("current 2", "current 2 2")},
      {"a carriage return", replaced("current 2\n", "current 2\r\n")},
  };
  for (const auto& c : cases) {
    SessionRecord r2{};
    EXPECT_FALSE(ParseSessionText(c.text, r2)) << c.what << ":\n" << c.text;
  }
}

// Files from before the working voice and the kept voices were written:
// still read, their working voice the selected one, nothing kept.
TEST(SessionText, AFirstVersionFileIsReadWithoutKeptVoices) {
  const std::string voice(64, '0');
  // The first byte is 01, unlike the all-zero voice in slot 1, so byte 1 of the working voice
  // shows which one was taken.
  const std::string selected = "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";
  // Bank 2 holds two voices, so "selection 2 2" picks the second and gives 0x01. "selection 2 3"
  // points past the count and, like no selection, leaves the working voice zero.
  const struct {
    const char* what;
    std::string selection;
    uint8_t workingFirst;  // byte 1 of the working voice
  } cases[] = {
      {"the selected voice", "selection 2 2", 0x01},
      {"no selection", "selection 0 0", 0x00},
      {"a hidden selection", "selection 2 3", 0x00},
  };
  for (const auto& c : cases) {
    // Keep lines here carry a name alone. The first one has a name, yet it must come back neither
    // kept nor named, since there is no voice to go with it.
    const std::string text = "tavrel-session 1\ncurrent 2\n" + c.selection +
                             "\nkeep 1 4f7267616e\nkeep 2 -\n"
                             "bank 1 0 0 - -\nbank 2 2 1 - -\nvoice 41 " +
                             voice + "\nvoice 42 " + selected +
                             "\nbank 3 0 0 - -\nbank 4 0 0 - -\nend\n";
    SessionRecord r{};
    ASSERT_TRUE(ParseSessionText(text, r)) << c.what;
    EXPECT_EQ(r.working.bytes[0], c.workingFirst) << c.what;
    EXPECT_EQ(r.banks.banks[1].count, 2);
    EXPECT_TRUE(r.changed[1]);
    for (const KeptVoice& k : r.kept) {
      EXPECT_FALSE(k.kept) << c.what;
      EXPECT_EQ(k.name.View(), "");
    }
  }
  // The first version has no working line: one there is damage.
  SessionRecord r{};
  // Apart from the working line this is a valid text of the first version, so that line alone must
  // cause the rejection.
  EXPECT_FALSE(ParseSessionText("tavrel-session 1\ncurrent 1\nselection 0 0\nworking " + voice +
                                    "\nkeep 1 -\nkeep 2 -\nbank 1 0 0 - -\nbank 2 0 0 - -\n"
                                    "bank 3 0 0 - -\nbank 4 0 0 - -\nend\n",
                                r));
}

}  // namespace
