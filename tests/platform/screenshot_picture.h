/*
 * Reads a PNG from a file or from memory into RGB bytes through libpng's simplified API, and looks
 * for one known pixel in it. Both readers start from a cleared png_image and share the step that
 * allocates and fills the buffer. A failed read leaves ok false, so test it before the pixels.
 */
#pragma once
// A screenshot read back: its RGB pixels, and the mark the tests paint to
// find in what was written.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/surface.h"

struct Picture {
  bool ok = false;
  unsigned width = 0, height = 0;
  std::unique_ptr<uint8_t[]> rgb;
  // No bounds check: x and y must lie inside the picture. At width 640, (20, 10) starts at byte
  // (10 * 640 + 20) * 3 = 19260.
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline Picture FinishReading(png_image& image) {
  Picture picture;
  // Set before PNG_IMAGE_SIZE, which depends on the format.
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb = std::make_unique<uint8_t[]>(PNG_IMAGE_SIZE(image));
  picture.ok = png_image_finish_read(&image, nullptr, picture.rgb.get(), 0, nullptr) != 0;
  return picture;
}

inline png_image EmptyImage() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

inline Picture ReadPng(const std::string& path) {
  png_image image = EmptyImage();
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return FinishReading(image);
}

inline Picture DecodePng(const std::vector<uint8_t>& bytes) {
  png_image image = EmptyImage();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  return FinishReading(image);
}

// The surface with one known pixel, to find in what was written.
inline void PaintMark() {
  ResetSurface();
  PutPixel(20, 10, 14);
}

inline bool ShowsMark(const Picture& picture) {
  // The size test also keeps At inside the buffer.
  if (!picture.ok || picture.width != 640 || picture.height != 480) return false;
  const uint8_t* rgb = picture.At(20, 10);
  const PaletteColour& c = kVgaPalette[14];
  return rgb[0] == c.red && rgb[1] == c.green && rgb[2] == c.blue;
}
