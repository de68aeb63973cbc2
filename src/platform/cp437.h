#pragma once
// The PC character set (code page 437) against Unicode. Codes 0x01..0x1F and
// 0x7F stand for their glyphs (smiley, arrows, house), as the screen font
// draws them; the mapping is one to one.
#include <cstdint>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(uint8_t code);

// The code of a character; -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);

// Decodes one UTF-8 character at text[pos] and moves pos past it. Returns
// false (and moves pos by one byte) on a malformed sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& ch);

// UTF-8 to code page 437, dropping characters without a code and malformed bytes.
std::string Utf8ToCp437(std::string_view utf8);
// As above, but false when anything had to be dropped.
bool Utf8ToCp437Exact(std::string_view utf8, std::string& out);

// UTF-8 to code page 437 with mark in place of each character without a code
// and of each malformed byte, so that nothing is silently left out.
std::string Utf8ToCp437Marked(std::string_view utf8, char mark);

std::string Cp437ToUtf8(std::string_view text);

// The lower-case letter of an upper-case one, where code page 437 has both
// (A-Z, and Ç, Ü, É, Ä, Å, Æ, Ö, Ñ, Σ, Φ); every other code is itself. Names
// that differ only in case are compared with it.
uint8_t LowerCp437(uint8_t code);
