/*
 * Converts text between UTF-8 and code page 437 by way of single Unicode code points. Going in,
 * DecodeUtf8 takes one character at a time and UnicodeToCp437 looks up its code; going out,
 * Cp437ToUnicode indexes the same tables and AppendUtf8 encodes the result. The converters to code
 * page 437 differ in how they treat input without a code. LowerCp437 works on codes alone, with
 * its own table of pairs.
 */
#include "platform/cp437.h"

namespace {

// Unicode of codes 0x00..0x1F (glyphs), then 0x7F and 0x80..0xFF.
constexpr char16_t kLowGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kHouse = 0x2302;  // code 0x7F
constexpr char16_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// The upper-case letters beyond ASCII whose lower case code page 437 also has.
struct CasePair {
  uint8_t upper, lower;
};
constexpr CasePair kCasePairs[] = {
    {0x80, 0x87},  // Ç ç
    {0x9A, 0x81},  // Ü ü
    {0x90, 0x82},  // É é
    {0x8E, 0x84},  // Ä ä
    {0x8F, 0x86},  // Å å
    {0x92, 0x91},  // Æ æ
    {0x99, 0x94},  // Ö ö
    {0xA5, 0xA4},  // Ñ ñ
    {0xE4, 0xE5},  // Σ σ
    {0xE8, 0xED},  // Φ φ
};

// Writes one to three bytes: U+00E9 becomes C3 A9, and U+2502 becomes E2 94 82.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {  // every code page 437 character lies in the basic plane
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  if (code < 0x20) return kLowGlyphs[code];
  if (code == 0x7F) return kHouse;
  if (code >= 0x80) return kHighHalf[code - 0x80];
  return code;
}

int UnicodeToCp437(char32_t ch) {
  // 0x7F is left out, since that code stands for the house; U+007F itself ends at -1, as does a
  // line feed.
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  for (int code = 0; code < 0x20; ++code)
    if (kLowGlyphs[code] == ch) return code;
  if (ch == kHouse) return 0x7F;
  for (int i = 0; i < 128; ++i)
    if (kHighHalf[i] == ch) return 0x80 + i;
  return -1;
}

// pos must lie inside text, as the lead byte is read unchecked. That byte fixes the length, the
// first value bits and the smallest value a sequence of that length may carry. ch is set only on
// success.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& ch) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  int length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    ch = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte without a lead (0x80..0xBF), or 0xF8..0xFF.
    ++pos;
    return false;
  }
  if (pos + length > text.size()) {
    ++pos;
    return false;
  }
  for (int i = 1; i < length; ++i) {
    const uint8_t next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: 0xC3
      // 0x41 fails once and then gives A.
      ++pos;
      return false;
    }
    // Six more bits per byte: 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9.
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are malformed.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return false;
  }
  ch = value;
  pos += length;
  return true;
}

// utf8 must not view out's own characters, as out is cleared before anything is read. A failure
// does not end the loop, so out holds all that could be converted.
bool Utf8ToCp437Exact(std::string_view utf8, std::string& out) {
  out.clear();
  bool exact = true;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t ch;
    if (!DecodeUtf8(utf8, pos, ch)) {
      exact = false;
      continue;
    }
    const int code = UnicodeToCp437(ch);
    if (code < 0) {
      exact = false;
      continue;
    }
    out += static_cast<char>(code);
  }
  return exact;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  Utf8ToCp437Exact(utf8, out);
  return out;
}

std::string Utf8ToCp437Marked(std::string_view utf8, char mark) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t ch;
    const int code = DecodeUtf8(utf8, pos, ch) ? UnicodeToCp437(ch) : -1;
    // One mark per failed decode: a whole euro sign (E2 82 AC) gives one, but its first two bytes
    // alone give two.
    out += code < 0 ? mark : static_cast<char>(code);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

uint8_t LowerCp437(uint8_t code) {
  if (code >= 'A' && code <= 'Z') return static_cast<uint8_t>(code - 'A' + 'a');
  // Only the upper column is searched, so a lower-case code comes back unchanged: 0x9A gives 0x81,
  // and 0x81 stays.
  for (const CasePair& pair : kCasePairs)
    if (pair.upper == code) return pair.lower;
  return code;
}
