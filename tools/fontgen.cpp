// Builds the 8x8 code page 437 glyph table from two PSF1 console fonts:
// the 256-glyph cp865 font, with its three cp865-only glyphs replaced by the
// code page 437 ones looked up by Unicode value in a font that has a Unicode table.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Psf1 {
  int glyphCount = 0;
  int height = 0;
  std::vector<uint8_t> glyphs;
  std::vector<std::vector<uint16_t>> unicode;  // per glyph
};

bool ReadPsf1(const char* path, Psf1& font) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) return false;
  const uint8_t mode = bytes[2];
  font.height = bytes[3];
  font.glyphCount = (mode & 0x01) ? 512 : 256;
  const size_t glyphBytes = static_cast<size_t>(font.glyphCount) * font.height;
  if (bytes.size() < 4 + glyphBytes) return false;
  font.glyphs.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(glyphBytes));
  font.unicode.assign(font.glyphCount, {});
  if (mode & 0x02) {
    size_t pos = 4 + glyphBytes;
    for (int g = 0; g < font.glyphCount && pos + 1 < bytes.size(); ++g) {
      bool inSequence = false;
      while (pos + 1 < bytes.size()) {
        const uint16_t u = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) inSequence = true;
        if (!inSequence) font.unicode[g].push_back(u);
      }
    }
  }
  return true;
}

int FindGlyph(const Psf1& font, uint16_t codePoint) {
  for (int g = 0; g < font.glyphCount; ++g)
    for (uint16_t u : font.unicode[g])
      if (u == codePoint) return g;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontgen CP865-8x8.psf UNI2-VGA8.psf OUTPUT.cpp\n");
    return 64;
  }
  Psf1 base, uni;
  if (!ReadPsf1(argv[1], base) || base.height != 8 || base.glyphCount != 256) {
    std::fprintf(stderr, "fontgen: %s is not a 256-glyph 8x8 PSF1 font\n", argv[1]);
    return 1;
  }
  if (!ReadPsf1(argv[2], uni) || uni.height != 8) {
    std::fprintf(stderr, "fontgen: %s is not an 8x8 PSF1 font\n", argv[2]);
    return 1;
  }
  // Code page 437 meanings of the three places where cp865 differs.
  const struct {
    int code;
    uint16_t unicode;
  } kReplacements[] = {{0x9B, 0x00A2}, {0x9D, 0x00A5}, {0xAF, 0x00BB}};
  std::vector<uint8_t> glyphs = base.glyphs;
  for (const auto& r : kReplacements) {
    const int g = FindGlyph(uni, r.unicode);
    if (g < 0) {
      std::fprintf(stderr, "fontgen: U+%04X not found in %s\n", r.unicode, argv[2]);
      return 1;
    }
    for (int row = 0; row < 8; ++row) glyphs[r.code * 8 + row] = uni.glyphs[g * 8 + row];
  }
  FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;
  std::fprintf(out, "// Generated at build time from Debian's console fonts. Do not edit.\n");
  std::fprintf(out, "#include \"platform/font.h\"\n\nconst uint8_t kFont8x8[256][8] = {\n");
  for (int c = 0; c < 256; ++c) {
    std::fprintf(out, "    {");
    for (int row = 0; row < 8; ++row)
      std::fprintf(out, "0x%02X%s", glyphs[c * 8 + row], row < 7 ? ", " : "");
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
