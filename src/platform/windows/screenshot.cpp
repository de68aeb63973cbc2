// The screen as a PNG file on Windows: encoded in memory, then saved as
// every byte file is, whole or not at all.
#include "platform/screenshot.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/byte_files.h"
#include "platform/palette.h"
#include "platform/surface.h"

namespace {

// Encodes the surface's 16-colour pixels as a PNG in memory, then writes the result through the
// byte-file calls, so an encoding failure returns before CreateByteFile is reached. Every failure
// returns through Fail, which accepts a null error.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool WriteSurfacePng(const char* path, std::string* error) {
  png_color colourMap[16];
  for (int i = 0; i < 16; ++i)
    colourMap[i] = {kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  png_alloc_size_t size = 0;
  // Given no buffer, this call only works out the encoded size; the second fills a buffer of that
  // many bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, SurfacePixels(), kScreenWidth,
                                 colourMap))
    return Fail(error, image.message);
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, SurfacePixels(), kScreenWidth,
                                 colourMap))
    return Fail(error, image.message);
  std::string reason;
  ByteFileHandle file = CreateByteFile(DiskPath{path}, &reason);
  if (!file) return Fail(error, reason);
  for (size_t i = 0; i < size; ++i) WriteByteToFile(file.get(), bytes[i]);
  // The handle is moved away here, so file must not be used afterwards.
  if (!FinishByteFile(std::move(file), false, &reason)) return Fail(error, reason);
  return true;
}
