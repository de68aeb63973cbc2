/*
 * Turns a PNG screenshot into pixels that can be checked by colour number and by text. Load fills
 * in the size and the RGB bytes and has to succeed first. The text, count and compare checks read
 * pixels through Colour, so they share its tolerance for slightly different shades and its 255 for
 * points outside the image.
 */
#include "e2e/screen_image.h"

#include <png.h>

#include <climits>
#include <cstring>

#include "platform/font.h"

namespace {

struct Rgb {
  int r, g, b;
};

// The standard 16-colour palette. The program may use slightly different
// values for the same colours, so pixels are matched to the nearest entry.
constexpr Rgb kPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

}  // namespace

bool ScreenImage::Load(const std::string& pngPath) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Zeroed first, so that a failed load leaves an empty image and Colour's range check keeps old
  // bytes in rgb_ out of reach.
  width_ = height_ = 0;
  if (!png_image_begin_read_from_file(&image, pngPath.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // The size macro depends on the format, which is therefore set first.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  rgb_ = std::move(pixels);
  return true;
}

uint8_t ScreenImage::Colour(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  const uint8_t* p = &rgb_[3 * (static_cast<size_t>(y) * width_ + x)];
  int best = 0, bestDistance = INT_MAX;
  for (int c = 0; c < 16; ++c) {
    const int dr = p[0] - kPalette[c].r, dg = p[1] - kPalette[c].g, db = p[2] - kPalette[c].b;
    const int distance = dr * dr + dg * dg + db * db;
    // The smallest squared distance wins: (168, 84, 0) is 4 + 1 = 5 from entry 6 and becomes 6. A
    // tie keeps the lower number.
    if (distance < bestDistance) bestDistance = distance, best = c;
  }
  return static_cast<uint8_t>(best);
}

bool ScreenImage::TextAt(int x, int y, const std::string& text, uint8_t ink, uint8_t paper) const {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = kFont8x8[static_cast<uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        // Bit 0x80 is the leftmost column. Paper is checked as well as ink, so leftovers of other
        // text around the strokes make the match fail.
        const uint8_t want = (glyph[row] & (0x80 >> col)) ? ink : paper;
        if (Colour(x + 8 * static_cast<int>(i) + col, y + row) != want) return false;
      }
  }
  return true;
}

int ScreenImage::CountColour(int x1, int y1, int x2, int y2, uint8_t c) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += Colour(x, y) == c;
  return n;
}

bool ScreenImage::SameRect(const ScreenImage& other, int x1, int y1, int x2, int y2) const {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (Colour(x, y) != other.Colour(x, y)) return false;
  return true;
}
