#pragma once
// The 640x480 16-colour graphics surface: a framebuffer of colour numbers and
// the drawing operations the system uses. Everything else draws through these.
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 15;

enum class PutMode : uint8_t { Copy, Invert };
enum class LineStyle : uint8_t { Solid, Dotted };

struct Viewport {
  int16_t x1, y1, x2, y2;
  bool clip;
};

struct PolyPoint {
  int16_t x, y;
};

// All drawing state to its defaults and the screen black.
void ResetSurface();

void ClearScreen();
void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
Viewport GetViewport();
void ClearViewport();

void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void MoveTo(int16_t x, int16_t y);
void LineTo(int16_t x, int16_t y);
void SetLineStyle(LineStyle style);
void DrawPolygon(const PolyPoint* points, int count);
void FillPolygon(const PolyPoint* points, int count);

// Text in the 8x8 font; only glyph pixels are set.
void OutTextXY(int16_t x, int16_t y, std::string_view text);
void OutText(std::string_view text);  // at the current position, which moves on

// Saved images: ImageSize bytes, taken by the caller before SaveImage.
size_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SaveImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
void RestoreImage(int16_t x, int16_t y, const uint8_t* buffer, PutMode mode);
// The rectangle's pixels to their complements in place, as a saved image put
// back inverted would, without the copy.
void InvertImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Absolute screen pixels, outside the viewport too; off the screen GetPixel
// gives 0 and PutPixel does nothing.
uint8_t GetPixel(int x, int y);
void PutPixel(int x, int y, uint8_t colour);

// The current position (relative to the viewport) and the line style.
int16_t GetX();
int16_t GetY();
LineStyle GetLineStyle();

// The whole screen for presenting and screenshots: kScreenHeight rows of
// kScreenWidth colour numbers, and a number that changes whenever a pixel
// may have changed.
const uint8_t* SurfacePixels();
uint32_t SurfaceGeneration();
