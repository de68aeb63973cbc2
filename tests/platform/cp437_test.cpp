#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, EveryCodeRoundTrips) {
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_EQ(UnicodeToCp437(ch), code) << "code " << code << " U+" << std::hex << uint32_t(ch);
  }
}

TEST(Cp437, TheMappingIsOneToOne) {
  for (int a = 0; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b)
      ASSERT_NE(Cp437ToUnicode(a), Cp437ToUnicode(b)) << a << " and " << b;
}

struct PairCase {
  uint8_t code;
  char32_t unicode;
};

TEST(Cp437, KnownCharacters) {
  const PairCase cases[] = {
      {0x41, U'A'},      {0x7E, U'~'},      {0x01, U'\u263A'}, {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x9B, U'\u00A2'}, {0x9D, U'\u00A5'}, {0x9E, U'\u20A7'},
      {0xAF, U'\u00BB'}, {0xB3, U'\u2502'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xEC, U'\u221E'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const PairCase& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int(c.code);
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.code) << int(c.code);
  }
}

TEST(Cp437, CharactersWithoutACode) {
  for (char32_t ch : {U'\u20AC', U'\u00F8', U'\u0001', U'\u007F', U'\U0001F3B9'})
    EXPECT_EQ(UnicodeToCp437(ch), -1) << std::hex << uint32_t(ch);
}

struct TextCase {
  std::string utf8;
  std::string cp437;
  bool exact;
};

TEST(Cp437, Utf8Text) {
  const TextCase cases[] = {
      {"BRASS 1.480", "BRASS 1.480", true},
      {"Caf\xC3\xA9", "Caf\x82", true},
      {"\xE2\x96\x91\xE2\x96\x88", "\xB0\xDB", true},
      {"5\xE2\x82\xAC", "5", false},  // no code for €
      {"a\xC3", "a", false},          // cut short
      {"\xC0\xAF"
       "b",
       "b", false},  // overlong '/'
      {"\xED\xA0\x80"
       "c",
       "c", false},  // a surrogate
  };
  for (const TextCase& c : cases) {
    std::string out;
    EXPECT_EQ(Utf8ToCp437Exact(c.utf8, out), c.exact) << c.utf8;
    EXPECT_EQ(out, c.cp437) << c.utf8;
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
  }
}

TEST(Cp437, MarkedTextLeavesNothingOut) {
  const TextCase cases[] = {
      {"BRASS 1.480", "BRASS 1.480", true},
      {"Caf\xC3\xA9", "Caf\x82", true},
      {"5\xE2\x82\xAC", "5?", false},  // no code for €
      {"\xD0\x94"
       "a",
       "?a", false},                // nor for Cyrillic
      {"\xE9t\xE9", "?t?", false},  // bytes that are not UTF-8
      {"a\xE2\x82", "a??", false},  // cut short: a mark for each byte
      {"\x01"
       "x",
       "?x", false},  // a control character is not its glyph
  };
  for (const TextCase& c : cases) EXPECT_EQ(Utf8ToCp437Marked(c.utf8, '?'), c.cp437) << c.utf8;
}

TEST(Cp437, BackToUtf8) {
  std::string all;
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  std::string back;
  EXPECT_TRUE(Utf8ToCp437Exact(Cp437ToUtf8(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp437ToUtf8("Caf\x82 \x9C"), "Caf\xC3\xA9 \xC2\xA3");
}

}  // namespace

namespace {

// Unicode's capitals in the blocks code page 437 draws from: Basic Latin,
// Latin-1 (but the multiplication sign) and Greek; each one's small letter
// lies 0x20 above it.
bool IsCapital(char32_t ch) {
  return (ch >= U'A' && ch <= U'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) ||
         (ch >= 0x391 && ch <= 0x3A9);
}

TEST(Cp437, LowerCaseCoversEveryLetterWithBothCasesAndLeavesTheRest) {
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(code));
    const int small = IsCapital(ch) ? UnicodeToCp437(ch + 0x20) : -1;
    EXPECT_EQ(LowerCp437(static_cast<uint8_t>(code)), small >= 0 ? small : code)
        << "code " << code << " U+" << std::hex << uint32_t(ch);
  }
  const PairCase named[] = {
      {0x9A, U'\u00FC'},  // Ü to ü
      {0x90, U'\u00E9'},  // É to é
      {0x8F, U'\u00E5'},  // Å to å
      {0x8E, U'\u00E4'},  // Ä to ä
      {0x99, U'\u00F6'},  // Ö to ö
      {0xA5, U'\u00F1'},  // Ñ to ñ
      {0x80, U'\u00E7'},  // Ç to ç
      {0x92, U'\u00E6'},  // Æ to æ
      {0x81, U'\u00FC'},  // ü stays
      {0x98, U'\u00FF'},  // ÿ has no capital here: itself
      {0xE1, U'\u00DF'},  // ß too
      {0xE2, U'\u0393'},  // Γ has no small letter here: itself
  };
  for (const PairCase& c : named)
    EXPECT_EQ(Cp437ToUnicode(LowerCp437(c.code)), c.unicode) << "code " << int(c.code);
}

}  // namespace
