#include "platform/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/palette.h"
#include "platform/surface.h"

namespace {

constexpr const char* kNotAFile = "not a regular file, a pipe or a device";

struct PngImage {
  png_image image;
  png_color colourMap[16];
};

void PrepareImage(PngImage& png) {
  for (int i = 0; i < 16; ++i)
    png.colourMap[i] = {kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue};
  std::memset(&png.image, 0, sizeof png.image);
  png.image.version = PNG_IMAGE_VERSION;
  png.image.width = kScreenWidth;
  png.image.height = kScreenHeight;
  png.image.format = PNG_FORMAT_RGB_COLORMAP;
  png.image.colormap_entries = 16;
}

bool Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// A pipe or a device takes the bytes as they come; it is never replaced. A
// pipe nobody reads is an error at once rather than a wait.
bool WriteInto(const char* path, std::string* error) {
  const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(error, std::strerror(errno));
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* out = fdopen(fd, "wb");
  if (!out) {
    close(fd);
    return Fail(error, std::strerror(errno));
  }
  PngImage png;
  PrepareImage(png);
  const bool written = png_image_write_to_stdio(&png.image, out, 0, SurfacePixels(), kScreenWidth,
                                                png.colourMap) != 0;
  const bool closed = std::fclose(out) == 0;
  if (!written) return Fail(error, png.image.message);
  if (!closed) return Fail(error, std::strerror(errno));
  return true;
}

// A regular file (or none yet) is replaced whole: the picture goes into a
// file beside it that is renamed over it, so that a reader polling for the
// file (automation) never sees half of it. target is the file itself, with
// links followed, so a link stays a link.
bool ReplaceFile(const std::string& target, const struct stat* old, std::string* error) {
  const std::string partial = target + ".part";
  PngImage png;
  PrepareImage(png);
  const bool written = png_image_write_to_file(&png.image, partial.c_str(), 0, SurfacePixels(),
                                               kScreenWidth, png.colourMap) != 0;
  if (!written) {
    std::remove(partial.c_str());
    return Fail(error, png.image.message);
  }
  if (old && chmod(partial.c_str(), old->st_mode & 07777) != 0) {
  }  // the picture is worth more than the old file's permissions
  if (std::rename(partial.c_str(), target.c_str()) != 0) {
    const int cause = errno;
    std::remove(partial.c_str());
    return Fail(error, std::strerror(cause));
  }
  return true;
}

}  // namespace

bool WriteSurfacePng(const char* path, std::string* error) {
  struct stat st;
  if (stat(path, &st) != 0) {
    if (errno != ENOENT) return Fail(error, std::strerror(errno));
    struct stat link;
    if (lstat(path, &link) == 0) return Fail(error, "the link names no file");
    return ReplaceFile(path, nullptr, error);
  }
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return WriteInto(path, error);
  if (!S_ISREG(st.st_mode)) return Fail(error, kNotAFile);
  char* real = realpath(path, nullptr);
  if (!real) return Fail(error, std::strerror(errno));
  const std::string target = real;
  std::free(real);
  return ReplaceFile(target, &st, error);
}
