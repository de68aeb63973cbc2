/*
 * Writes the drawing surface out as a PNG, reads it back with libpng and compares pixels with the
 * palette. The first tests check the picture itself and the report of a failed write. Those on the
 * fixture check what becomes of a path that is already a link, a fifo, a device, a directory or a
 * socket. They use relative names and compare whole directory listings, so they need an empty
 * working directory, and a leftover temporary file would fail them.
 */
#include "platform/screenshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/temp_dir.h"
#include "platform/palette.h"
#include "platform/surface.h"

namespace {

// While ok is false, rgb may be null, so ok has to be tested before At is called.
struct Picture {
  bool ok = false;
  unsigned width = 0, height = 0;
  std::unique_ptr<uint8_t[]> rgb;
  // Three bytes a pixel in rows without padding: at width 640, pixel 20,10 starts at byte (10 *
  // 640 + 20) * 3 = 19260. Nothing checks the range.
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Takes an image whose header has been read, so width and height are known. The format must be set
// before PNG_IMAGE_SIZE, which depends on it: 640 x 480 in RGB gives 921600 bytes. The row stride
// of 0 asks for packed rows, as At expects.
Picture FinishReading(png_image& image) {
  Picture picture;
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb = std::make_unique<uint8_t[]>(PNG_IMAGE_SIZE(image));
  picture.ok = png_image_finish_read(&image, nullptr, picture.rgb.get(), 0, nullptr) != 0;
  return picture;
}

// libpng wants the structure zeroed and its version set before either begin call.
png_image EmptyImage() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

Picture ReadPng(const std::string& path) {
  png_image image = EmptyImage();
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return FinishReading(image);
}

Picture DecodePng(const std::vector<uint8_t>& bytes) {
  png_image image = EmptyImage();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  return FinishReading(image);
}

// The surface with one known pixel, to find in what was written.
void PaintMark() {
  ResetSurface();
  PutPixel(20, 10, 14);
}

bool ShowsMark(const Picture& picture) {
  // The size is checked before At, which would otherwise index a missing or smaller buffer.
  if (!picture.ok || picture.width != 640 || picture.height != 480) return false;
  const uint8_t* rgb = picture.At(20, 10);
  const PaletteColour& c = kVgaPalette[14];
  return rgb[0] == c.red && rgb[1] == c.green && rgb[2] == c.blue;
}

struct PixelCase {
  int x, y;
  uint8_t colour;
};

TEST(Screenshot, WritesTheSurfaceWithThePalette) {
  ResetSurface();
  OutTextXY(0, 0, "\xDB");
  // The right side, at x 655, lies beyond the last column, 639. The top edge must still reach
  // 639,22, while 639,50 stays black: the side is cut off, not moved to the border.
  DrawRectangle(537, 22, 655, 100);
  const PixelCase painted[] = {{300, 300, 1}, {301, 300, 6}, {302, 300, 8}, {639, 479, 14}};
  for (const PixelCase& p : painted) PutPixel(p.x, p.y, p.colour);
  // The process id keeps test runs at the same time from sharing a file.
  const std::string path =
      testing::TempDir() + "tavrel_screenshot_test_" + std::to_string(getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(WriteSurfacePng(path.c_str(), &error)) << error;

  const Picture picture = ReadPng(path);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 640u);
  EXPECT_EQ(picture.height, 480u);
  const PixelCase expected[] = {
      {0, 0, kWhite},    {7, 7, kWhite}, {8, 0, kBlack}, {537, 50, kWhite}, {639, 22, kWhite},
      {639, 50, kBlack}, {300, 300, 1},  {301, 300, 6},  {302, 300, 8},     {639, 479, 14}};
  for (const PixelCase& p : expected) {
    const uint8_t* rgb = picture.At(p.x, p.y);
    const PaletteColour& c = kVgaPalette[p.colour];
    EXPECT_EQ(rgb[0], c.red) << p.x << "," << p.y;
    EXPECT_EQ(rgb[1], c.green) << p.x << "," << p.y;
    EXPECT_EQ(rgb[2], c.blue) << p.x << "," << p.y;
  }
  std::remove(path.c_str());
}

TEST(Screenshot, AnUnwritablePathIsReported) {
  ResetSurface();
  std::string error;
  EXPECT_FALSE(WriteSurfacePng("/nonexistent-directory/shot.png", &error));
  EXPECT_FALSE(error.empty());
}

namespace fs = std::filesystem;

class ScreenshotFileTest : public testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(ScreenshotFileTest, ALinkIsFollowedAndStaysALink) {
  fs::create_directory("real");
  WriteFileBytes("real/shot.png", {1, 2, 3});
  // Owner-only permissions differ from what a newly created file usually gets, so putting a new
  // file in place of the target would show.
  fs::permissions("real/shot.png", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/shot.png", "shot.png");
  PaintMark();
  std::string error;
  ASSERT_TRUE(WriteSurfacePng("shot.png", &error)) << error;
  EXPECT_TRUE(fs::is_symlink("shot.png"));
  EXPECT_TRUE(ShowsMark(ReadPng("real/shot.png")));
  EXPECT_EQ(fs::status("real/shot.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"real", "shot.png"}));
  EXPECT_EQ(DirectoryNames("real"), (std::vector<std::string>{"shot.png"}));
}

TEST_F(ScreenshotFileTest, AFifoIsWrittenIntoAndStaysAFifo) {
  ASSERT_EQ(mkfifo("shot.png", 0644), 0);
  // The reader is there before the writer comes, and drains until it is done.
  const int fd = open("shot.png", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::atomic<bool> done{false};
  std::vector<uint8_t> received;
  std::thread reader([&] {
    uint8_t buffer[4096];
    for (;;) {
      // Read before the pipe is: once done was seen set, an empty read proves that nothing is
      // left. Loaded afterwards, it could miss bytes written in between.
      const bool last = done.load();
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0)
        received.insert(received.end(), buffer, buffer + got);
      else if (last)
        break;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  PaintMark();
  std::string error;
  const bool written = WriteSurfacePng("shot.png", &error);
  done = true;
  // After the join only this thread touches received, so it needs no lock.
  reader.join();
  close(fd);
  EXPECT_TRUE(written) << error;
  EXPECT_TRUE(ShowsMark(DecodePng(received)));
  EXPECT_TRUE(fs::is_fifo("shot.png"));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"shot.png"}));
}

// A plain open of a fifo for writing blocks until a reader comes, so a wait would show as a test
// that never ends.
TEST_F(ScreenshotFileTest, AFifoNobodyReadsIsAnErrorNotAWait) {
  ASSERT_EQ(mkfifo("shot.png", 0644), 0);
  std::string error;
  EXPECT_FALSE(WriteSurfacePng("shot.png", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_fifo("shot.png"));
}

TEST_F(ScreenshotFileTest, ADeviceIsWrittenIntoAndStaysADevice) {
  // A null device of its own, so that nothing outside the test is at stake.
  if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device";
  std::string error;
  EXPECT_TRUE(WriteSurfacePng("null", &error)) << error;
  EXPECT_TRUE(fs::is_character_file("null"));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"null"}));
}

TEST_F(ScreenshotFileTest, NothingElseThatIsNotARegularFileIsReplaced) {
  fs::create_directory("folder");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The link's target does not exist; the listing at the end also shows that it was not created.
  fs::create_symlink("nowhere", "broken");
  for (const char* name : {"folder", "socket", "broken"}) {
    std::string error;
    EXPECT_FALSE(WriteSurfacePng(name, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // Closing a bound socket leaves its name in the directory, so the checks below still find it.
  close(listener);
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(fs::is_socket("socket"));
  EXPECT_TRUE(fs::is_symlink("broken"));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"broken", "folder", "socket"}));
}

}  // namespace
