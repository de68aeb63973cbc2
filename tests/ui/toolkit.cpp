/*
 * Fills and reads back the drawing surface and queues pointer states for tests. Before each
 * fixture test, setup resets everything, installs the headless host, then starts and shows the
 * mouse. An exit request becomes an exception, because the toolkit runs on the test's own thread;
 * teardown removes that handler.
 */
#include "ui/toolkit.h"

#include <cstring>

#include "driver/session.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "ui/mouse.h"

namespace {

[[noreturn]] void ThrowEnded(int status) {
  throw ProgramEnded{status};
}

}  // namespace

// Within 16 columns x / 16 is constant, so every colour appears once; the term shifts the next
// block by one: (0, 0) gives 0, (16, 0) gives 17 % 16 = 1.
uint8_t PatternAt(int x, int y) {
  return static_cast<uint8_t>((x + 3 * y + x / 16) % 16);
}

void FillPattern() {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, PatternAt(x, y));
}

Screen TakeScreen() {
  return Screen(SurfacePixels(), SurfacePixels() + kScreenWidth * kScreenHeight);
}

bool GlyphAt(int x, int y, uint8_t c) {
  const uint8_t* glyph = kFont8x8[c];
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      const uint8_t want = (glyph[row] & (0x80 >> col)) ? kWhite : kBlack;
      if (GetPixel(x + col, y + row) != want) return false;
    }
  return true;
}

bool BlankAt(int x, int y) {
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      if (GetPixel(x + col, y + row) != kBlack) return false;
  return true;
}

void PushPointer(uint16_t buttons, int x, int y) {
  PushMouseState(buttons, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void ToolkitTest::SetUp() {
  ResetAllState();
  SetHostBackend(&kHeadlessHost);
  SetHeadlessExit(ThrowEnded);
  MouseReset();
  MouseShow();
}

void ToolkitTest::TearDown() {
  SetHeadlessExit(nullptr);
}
