#pragma once
// A screenshot of the program's window as ImageMagick's import wrote it,
// read back with libpng, and the checks the tests make on it: colour numbers
// of the 16-colour palette at given pixels, and text in the 8x8 font.
#include <cstdint>
#include <string>
#include <vector>

class ScreenImage {
 public:
  bool Load(const std::string& pngPath);
  bool Empty() const { return width_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The colour number 0..15 whose palette entry lies nearest the pixel;
  // 255 outside the image.
  uint8_t Colour(int x, int y) const;

  // True when the 8x8 cells from (x, y) show exactly the glyphs of text,
  // in colour ink on colour paper (white on black unless told).
  bool TextAt(int x, int y, const std::string& text, uint8_t ink = 15, uint8_t paper = 0) const;

  // The number of pixels of colour c in the rectangle, both corners included.
  int CountColour(int x1, int y1, int x2, int y2, uint8_t c) const;

  // True when every pixel of the rectangle equals the one of other.
  bool SameRect(const ScreenImage& other, int x1, int y1, int x2, int y2) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};
