/*
 * Writes the screen's pixels as a 16-colour indexed PNG under a temporary name beside the target,
 * then renames it into place. When either step fails, the partial file is removed and the result
 * is false, with the reason in error if the caller gave one.
 */
#include "platform/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/palette.h"
#include "platform/surface.h"

bool WriteSurfacePng(const char* path, std::string* error) {
  png_color colourMap[16];
  for (int i = 0; i < 16; ++i)
    colourMap[i] = {kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue};
  png_image image;
  // libpng requires the opaque pointer to be null before the image is used.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  // A reader polling for the file (automation) never sees half of it.
  const std::string partial = std::string(path) + ".part";
  const bool written = png_image_write_to_file(&image, partial.c_str(), 0, SurfacePixels(),
                                               kScreenWidth, colourMap) != 0;
  if (!written) {
    if (error) *error = image.message;
    std::remove(partial.c_str());
    return false;
  }
  if (std::rename(partial.c_str(), path) != 0) {
    // Read before std::remove, which may change errno.
    if (error) *error = std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}
