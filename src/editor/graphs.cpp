#include "editor/graphs.h"

#include <cmath>

#include "core/voice_bank.h"
#include "editor/parameter_map.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"

namespace {

constexpr double kWaveTurn = 6.28;  // the curve's "full turn"; deliberately not 2 pi

// Key scaling: right-end row for each HI value.
constexpr int kKeyScalingRight[16] = {135, 129, 132, 135, 138, 141, 144, 147,
                                      150, 153, 156, 144, 147, 150, 153, 156};

// Which graph a stepped code redraws; in the first draw, the first code of
// each group draws its graph once.
struct GraphTrigger {
  CodeGroup codes;
  void (*draw)(int op);
  int op;
};
constexpr GraphTrigger kGraphTriggers[] = {
    {kModulatorWaveCodes, DrawWaveGraph, kModulator},
    {kCarrierWaveCodes, DrawWaveGraph, kCarrier},
    {kModulatorKeyScalingCodes, DrawKeyScalingGraph, kModulator},
    {kCarrierKeyScalingCodes, DrawKeyScalingGraph, kCarrier},
    {kModulatorEnvelopeCodes, DrawEnvelopeGraph, kModulator},
    {kCarrierEnvelopeCodes, DrawEnvelopeGraph, kCarrier},
};

// A field of the operator's byte: the modulator's byte number, the carrier
// reading the byte one higher.
int OperatorField(int op, int modulatorByte, int shift, int mask) {
  const int byteIndex = modulatorByte + (op == kModulator ? 0 : 1);
  return (VoiceByte(EditBuffer(), byteIndex) >> shift) & mask;
}

}  // namespace

void DrawWaveGraph(int op) {
  const int yo = OperatorDrop(op);
  ClearArea(Inset(OperatorBox(kWaveBox, op), 1));
  const int freq = OperatorField(op, 1, 0, 0x0F);
  const int period = (16 - freq) * 4;
  const int form = OperatorField(op, 11, 6, 0x03);
  MoveTo(50, yo + 51);
  for (int x = 50; x <= 136; ++x) {
    double s = std::sin((x - 50) * kWaveTurn / period);
    if ((form == 2 || form == 3) && s < 0) s = 0;
    const double t = (form == 0 || form == 2) ? 20 * s : 20 * s * s * s;
    const double y = (yo + 51) + t;
    MouseHide();
    LineTo(static_cast<int16_t>(x), static_cast<int16_t>(std::trunc(y)));
    MouseShow();
  }
}

void DrawKeyScalingGraph(int op) {
  const int yo = OperatorDrop(op);
  ClearArea(Inset(OperatorBox(kKeyScalingBox, op), 1));
  const int lo = OperatorField(op, 5, 0, 0x0F);
  const int hi = OperatorField(op, 5, 4, 0x0F);
  const int yLeft = 111 + 3 * lo;
  MouseHide();
  DrawLine(50, yo + yLeft, 93, yo + 135);
  DrawLine(93, yo + 135, 136, yo + kKeyScalingRight[hi]);
  MouseShow();
}

void DrawEnvelopeGraph(int op) {
  const int yo = OperatorDrop(op);
  Rect area = Inset(OperatorBox(kEnvelopeBox, op), 1);
  --area.y2;  // the row above the frame's bottom, never drawn on, is left
  ClearArea(area);
  const int ar = OperatorField(op, 7, 0, 0x3F);
  const int d1r = OperatorField(op, 9, 0, 0x3F);
  const int d2r = OperatorField(op, 11, 0, 0x3F);
  const int d1l = OperatorField(op, 13, 4, 0x0F);
  const int rr = OperatorField(op, 13, 0, 0x0F);
  const int srr = OperatorField(op, 20, 0, 0x0F);
  const int x1 = 353 + (64 - ar);
  const int x2 = x1 + (64 - d1r);
  const int y1 = 34 + 2 * d1l;
  const int x3 = x2 + (64 - d2r);
  const int y2 = y1 + 8;
  const int x4 = x3 + 4 * (16 - rr);
  const int x5 = x3 + 4 * (16 - srr);
  MouseHide();
  DrawLine(353, yo + 82, x1, yo + 34);
  DrawLine(x1, yo + 34, x2, yo + y1);
  DrawLine(x2, yo + y1, x3, yo + y2);
  DrawLine(x3, yo + y2, x4, yo + 82);
  SetLineStyle(LineStyle::Dotted);  // the SRR release, told apart from the RR one
  DrawLine(x3, yo + y2, x5, yo + 82);
  SetLineStyle(LineStyle::Solid);
  MouseShow();
}

void RefreshGraphs(ZoneCode code, bool firstDraw) {
  for (const GraphTrigger& trigger : kGraphTriggers) {
    const CodeGroup& group = trigger.codes;
    const bool hit = firstDraw ? code == group.first : code >= group.first && code <= group.last;
    if (hit) {
      trigger.draw(trigger.op);
      return;
    }
  }
}
