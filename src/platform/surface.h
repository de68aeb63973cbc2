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

struct Surface {
  uint8_t pixels[kScreenHeight][kScreenWidth];
  Viewport viewport;
  int16_t currentX, currentY;  // relative to the viewport
  LineStyle lineStyle;
  uint8_t colour;       // drawing and fill colour
  uint32_t generation;  // changes whenever a pixel may have changed
};

extern Surface gSurface;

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

// Absolute screen pixel; 0 off the screen. For presenting and tests.
uint8_t GetPixel(int x, int y);
