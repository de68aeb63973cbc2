#include "platform/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/font.h"

namespace {

struct Surface {
  uint8_t pixels[kScreenHeight][kScreenWidth];
  Viewport viewport;
  int16_t currentX, currentY;  // relative to the viewport
  LineStyle lineStyle;
  uint8_t colour;       // drawing and fill colour
  uint32_t generation;  // changes whenever a pixel may have changed
};

Surface gSurface;

constexpr uint16_t kDottedPattern = 0xCCCC;  // two on, two off
constexpr uint8_t kNotSaved = 0xFF;          // image pixel that lay off the screen
constexpr size_t kImageHeader = 4;

// Plots a viewport-relative pixel, clipped to the viewport (when clipping is
// on) and always to the screen.
void Plot(int x, int y, uint8_t colour) {
  const Viewport& v = gSurface.viewport;
  const int ax = x + v.x1;
  const int ay = y + v.y1;
  if (v.clip && (ax < v.x1 || ax > v.x2 || ay < v.y1 || ay > v.y2)) return;
  if (ax < 0 || ax >= kScreenWidth || ay < 0 || ay >= kScreenHeight) return;
  gSurface.pixels[ay][ax] = colour;
}

void Touch() {
  ++gSurface.generation;
}

void HorizontalSpan(int x1, int x2, int y) {
  for (int x = x1; x <= x2; ++x) Plot(x, y, gSurface.colour);
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

// A line with both ends drawn. Each step along the major axis takes the
// nearest pixel on the minor axis; a tie goes to the nearer end of the line,
// and at the exact middle both pixels are drawn. The pixels therefore do not
// depend on the direction of drawing, and mirrored lines come out mirrored
// (the arrows of the file selector, the triangles of the editor). The dotted
// pattern advances per step from the first point.
void RawLine(int x1, int y1, int x2, int y2) {
  const int dx = x2 - x1, dy = y2 - y1;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int n = xMajor ? std::abs(dx) : std::abs(dy);
  const int m = xMajor ? std::abs(dy) : std::abs(dx);
  const int majorStep = xMajor ? Sign(dx) : Sign(dy);
  const int minorStep = xMajor ? Sign(dy) : Sign(dx);
  const auto plotAt = [&](int major, int minor) {
    if (xMajor)
      Plot(x1 + major * majorStep, y1 + minor * minorStep, gSurface.colour);
    else
      Plot(x1 + minor * minorStep, y1 + major * majorStep, gSurface.colour);
  };
  for (int i = 0; i <= n; ++i) {
    if (gSurface.lineStyle == LineStyle::Dotted && ((kDottedPattern >> (15 - (i & 15))) & 1) == 0)
      continue;
    if (n == 0) {
      plotAt(0, 0);
      break;
    }
    const int64_t exact = static_cast<int64_t>(m) * i;  // minor offset times n
    int minor = static_cast<int>(exact / n);
    const int64_t twiceRest = 2 * (exact % n);
    if (twiceRest > n || (twiceRest == n && 2 * i > n)) ++minor;
    plotAt(i, minor);
    if (twiceRest == n && 2 * i == n) plotAt(i, minor + 1);
  }
}

// An x coordinate num / den (den > 0) where a polygon edge crosses a row.
struct Crossing {
  int64_t num, den;
};

bool operator<(const Crossing& a, const Crossing& b) {
  return a.num * b.den < b.num * a.den;
}

int64_t FloorDiv(int64_t num, int64_t den) {
  return num / den - ((num % den != 0) && (num < 0));
}
int64_t CeilDiv(int64_t num, int64_t den) {
  return -FloorDiv(-num, den);
}

}  // namespace

void ResetSurface() {
  std::memset(gSurface.pixels, kBlack, sizeof gSurface.pixels);
  gSurface.viewport = {0, 0, kScreenWidth - 1, kScreenHeight - 1, true};
  gSurface.currentX = 0;
  gSurface.currentY = 0;
  gSurface.lineStyle = LineStyle::Solid;
  gSurface.colour = kWhite;
  Touch();
}

void ClearScreen() {
  std::memset(gSurface.pixels, kBlack, sizeof gSurface.pixels);
  gSurface.currentX = 0;
  gSurface.currentY = 0;
  Touch();
}

void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
  gSurface.viewport = {x1, y1, x2, y2, clip};
  gSurface.currentX = 0;
  gSurface.currentY = 0;
}

Viewport GetViewport() {
  return gSurface.viewport;
}

void ClearViewport() {
  const Viewport& v = gSurface.viewport;
  const int x1 = std::max<int>(v.x1, 0), x2 = std::min<int>(v.x2, kScreenWidth - 1);
  const int y1 = std::max<int>(v.y1, 0), y2 = std::min<int>(v.y2, kScreenHeight - 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) gSurface.pixels[y][x] = kBlack;
  gSurface.currentX = 0;
  gSurface.currentY = 0;
  Touch();
}

void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const LineStyle saved = gSurface.lineStyle;
  gSurface.lineStyle = LineStyle::Solid;
  RawLine(x1, y1, x2, y1);
  RawLine(x2, y1, x2, y2);
  RawLine(x2, y2, x1, y2);
  RawLine(x1, y2, x1, y1);
  gSurface.lineStyle = saved;
  Touch();
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RawLine(x1, y1, x2, y2);
  Touch();
}

void MoveTo(int16_t x, int16_t y) {
  gSurface.currentX = x;
  gSurface.currentY = y;
}

void LineTo(int16_t x, int16_t y) {
  RawLine(gSurface.currentX, gSurface.currentY, x, y);
  gSurface.currentX = x;
  gSurface.currentY = y;
  Touch();
}

void SetLineStyle(LineStyle style) {
  gSurface.lineStyle = style;
}

void DrawPolygon(const PolyPoint* points, int count) {
  for (int i = 0; i + 1 < count; ++i)
    RawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  Touch();
}

void FillPolygon(const PolyPoint* points, int count) {
  if (count < 2) return;
  int yMin = points[0].y, yMax = points[0].y;
  for (int i = 1; i < count; ++i) {
    yMin = std::min<int>(yMin, points[i].y);
    yMax = std::max<int>(yMax, points[i].y);
  }
  // Scanline fill at pixel rows: each edge counts on the half-open range
  // [ymin, ymax), and a span takes the pixels from the left crossing to the
  // right one, both included when they fall on a pixel. Rectilinear shapes
  // fill exactly and symmetric shapes stay symmetric; the outline then adds
  // the boundary pixels themselves.
  std::vector<Crossing> crossings;
  for (int y = yMin; y <= yMax; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const PolyPoint a = points[i];
      const PolyPoint b = points[(i + 1) % count];
      if (a.y == b.y) continue;
      const int lo = std::min<int>(a.y, b.y), hi = std::max<int>(a.y, b.y);
      if (y < lo || y >= hi) continue;
      int64_t den = b.y - a.y;
      int64_t num = static_cast<int64_t>(a.x) * den + static_cast<int64_t>(y - a.y) * (b.x - a.x);
      if (den < 0) num = -num, den = -den;
      crossings.push_back({num, den});
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int64_t xa = CeilDiv(crossings[i].num, crossings[i].den);
      const int64_t xb = FloorDiv(crossings[i + 1].num, crossings[i + 1].den);
      HorizontalSpan(static_cast<int>(xa), static_cast<int>(xb), y);
    }
  }
  const LineStyle saved = gSurface.lineStyle;
  gSurface.lineStyle = LineStyle::Solid;
  for (int i = 0; i < count; ++i) {
    const PolyPoint a = points[i];
    const PolyPoint b = points[(i + 1) % count];
    RawLine(a.x, a.y, b.x, b.y);
  }
  gSurface.lineStyle = saved;
  Touch();
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  int left = x;
  for (char ch : text) {
    const uint8_t* glyph = kFont8x8[static_cast<uint8_t>(ch)];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col)) Plot(left + col, y + row, gSurface.colour);
    left += 8;
  }
  Touch();
}

void OutText(std::string_view text) {
  OutTextXY(gSurface.currentX, gSurface.currentY, text);
  gSurface.currentX = static_cast<int16_t>(gSurface.currentX + 8 * static_cast<int>(text.size()));
}

size_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const size_t w = static_cast<size_t>(std::abs(x2 - x1) + 1);
  const size_t h = static_cast<size_t>(std::abs(y2 - y1) + 1);
  return kImageHeader + w * h;
}

void SaveImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
  const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
  const int left = std::min(x1, x2) + gSurface.viewport.x1;
  const int top = std::min(y1, y2) + gSurface.viewport.y1;
  buffer[0] = static_cast<uint8_t>(w & 0xFF);
  buffer[1] = static_cast<uint8_t>(w >> 8);
  buffer[2] = static_cast<uint8_t>(h & 0xFF);
  buffer[3] = static_cast<uint8_t>(h >> 8);
  uint8_t* out = buffer + kImageHeader;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const int sx = left + col, sy = top + row;
      const bool onScreen = sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight;
      *out++ = onScreen ? gSurface.pixels[sy][sx] : kNotSaved;
    }
}

void RestoreImage(int16_t x, int16_t y, const uint8_t* buffer, PutMode mode) {
  const int w = buffer[0] | (buffer[1] << 8);
  const int h = buffer[2] | (buffer[3] << 8);
  const uint8_t* in = buffer + kImageHeader;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const uint8_t c = *in++;
      if (c == kNotSaved) continue;
      Plot(x + col, y + row, mode == PutMode::Invert ? static_cast<uint8_t>(15 - c) : c);
    }
  Touch();
}

void InvertImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const Viewport& v = gSurface.viewport;
  // The rectangle in screen pixels, cut to the screen and to a clipping viewport.
  int left = std::min(x1, x2) + v.x1, right = std::max(x1, x2) + v.x1;
  int top = std::min(y1, y2) + v.y1, bottom = std::max(y1, y2) + v.y1;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kScreenWidth - 1);
  bottom = std::min(bottom, kScreenHeight - 1);
  if (v.clip) {
    left = std::max<int>(left, v.x1);
    top = std::max<int>(top, v.y1);
    right = std::min<int>(right, v.x2);
    bottom = std::min<int>(bottom, v.y2);
  }
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      gSurface.pixels[y][x] = static_cast<uint8_t>(kWhite - gSurface.pixels[y][x]);
  Touch();
}

uint8_t GetPixel(int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return kBlack;
  return gSurface.pixels[y][x];
}

void PutPixel(int x, int y, uint8_t colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  gSurface.pixels[y][x] = colour;
  Touch();
}

int16_t GetX() {
  return gSurface.currentX;
}

int16_t GetY() {
  return gSurface.currentY;
}

LineStyle GetLineStyle() {
  return gSurface.lineStyle;
}

const uint8_t* SurfacePixels() {
  return &gSurface.pixels[0][0];
}

uint32_t SurfaceGeneration() {
  return gSurface.generation;
}
