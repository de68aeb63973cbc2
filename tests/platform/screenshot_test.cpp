/*
 * Draws on the surface, writes it as a PNG and reads it back to compare chosen pixels with the
 * palette; a second test makes the write fail and expects an error text.
 */
#include "platform/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/palette.h"
#include "platform/screenshot_picture.h"
#include "platform/surface.h"

namespace {

struct PixelCase {
  int x, y;
  uint8_t colour;
};

TEST(Screenshot, WritesTheSurfaceWithThePalette) {
  ResetSurface();
  OutTextXY(0, 0, "\xDB");
  // The right edge, 655, lies past the last column, 639: the top line must reach the border, yet
  // (639, 50) stays black because the side is cut off, not moved inward.
  DrawRectangle(537, 22, 655, 100);
  // Three neighbours of different colours would show pixels swapped within a row.
  const PixelCase painted[] = {{300, 300, 1}, {301, 300, 6}, {302, 300, 8}, {639, 479, 14}};
  for (const PixelCase& p : painted) PutPixel(p.x, p.y, p.colour);
  const std::string path =
      testing::TempDir() + "tavrel_screenshot_test_" + std::to_string(getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(WriteSurfacePng(path.c_str(), &error)) << error;

  const Picture picture = ReadPng(path);
  // Ends the test on a failed read, before At touches the buffer.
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

}  // namespace
