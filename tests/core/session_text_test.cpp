#include "core/session_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every field used: names with spaces, line feeds and bytes 0x00 and 0xFF,
// a full bank, an empty one, a hidden selection's bank.
SessionRecord Sample() {
  SessionRecord r{};
  r.currentBank = 3;
  r.selection = {4, 2};
  r.keptNames[0].Assign("Kept one");
  r.keptNames[1].Assign(std::string("\x00\xFF\n", 3));
  for (int s = 0; s < kSlotCount; ++s) {
    VoiceSlot& slot = r.banks.banks[0].slots[s];
    slot.name.Assign("voice " + std::to_string(s + 1) + " with a long na");
    for (int k = 0; k < kVoiceBytes; ++k) slot.data.bytes[k] = static_cast<uint8_t>(s * 32 + k);
  }
  r.banks.banks[0].count = kSlotCount;
  r.banks.banks[0].fileName.Assign("ABCDEFGH.480");
  r.banks.banks[0].filePath.Assign("/home/user/banks/ABCDEFGH.480");
  r.banks.banks[3].count = 1;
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
  EXPECT_EQ(back.keptNames[1].View(), std::string("\x00\xFF\n", 3));
  EXPECT_EQ(back.banks.banks[0].slots[15].data.bytes[31], 15 * 32 + 31 - 256 * 1);
  EXPECT_EQ(FormatSessionText(back), text);
}

TEST(SessionText, TheTextIsLinesOfWordsAsDocumented) {
  SessionRecord r{};
  r.currentBank = 1;
  r.banks.banks[1].count = 1;
  r.banks.banks[1].slots[0].name.Assign("Hi");
  r.banks.banks[1].fileName.Assign("A.480");
  r.banks.banks[1].filePath.Assign("A.480");
  r.changed[1] = true;
  const std::string zeros(64, '0');
  EXPECT_EQ(FormatSessionText(r),
            "tavrel-session 1\ncurrent 1\nselection 0 0\nkeep 1 -\nkeep 2 -\n"
            "bank 1 0 0 - -\nbank 2 1 1 412e343830 412e343830\nvoice 4869 " +
                zeros + "\nbank 3 0 0 - -\nbank 4 0 0 - -\nend\n")
      << "file name and whole name are both A.480 here";
}

TEST(SessionText, AnyDamageRejectsTheWholeText) {
  SessionRecord r{};
  r.currentBank = 2;
  r.banks.banks[0].count = 1;
  const std::string good = FormatSessionText(r);
  SessionRecord ok{};
  ASSERT_TRUE(ParseSessionText(good, ok));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << from;
      return text;
    }
    return text.replace(at, from.size(), to);
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another version", replaced("session 1", "session 2")},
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
      {"odd hexadecimal", replaced("keep 1 -", "keep 1 414")},
      {"upper-case hexadecimal", replaced("keep 1 -", "keep 1 4A")},
      {"an empty text not written as -", replaced("keep 1 -", "keep 1 ")},
      {"a name of 17 characters", replaced("keep 1 -", "keep 1 " + std::string(34, '4'))},
      {"a file name of 13", replaced("bank 3 0 0 -", "bank 3 0 0 " + std::string(26, '4'))},
      {"31 voice bytes", replaced(std::string(64, '0'), std::string(62, '0'))},
      {"a line of another kind", replaced("keep 2 -", "kept 2 -")},
      {"a field too many", replaced("current 2", "current 2 2")},
      {"a carriage return", replaced("current 2\n", "current 2\r\n")},
  };
  for (const auto& c : cases) {
    SessionRecord r2{};
    EXPECT_FALSE(ParseSessionText(c.text, r2)) << c.what << ":\n" << c.text;
  }
}

}  // namespace
