#include "editor/graphs.h"

#include <cmath>

#include "core/voice_bank.h"
#include "core/voice_fields.h"
#include "editor/parameter_map.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"

namespace {

constexpr double kWaveTurn = 6.28;  // the curve's "full turn"; deliberately not 2 pi

// Key scaling: the row of the curve's middle (middle C); its ends stand
// above it by the field's rise.
constexpr int kKeyScalingMiddleY = 135;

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

// The operator's field of the edit buffer, named by the modulator's.
int OperatorField(int op, VoiceFieldId modulatorField) {
  return ReadVoiceField(EditBuffer(),
                        op == kModulator ? modulatorField : OtherOperatorField(modulatorField));
}

}  // namespace

void DrawWaveGraph(int op) {
  const int yo = OperatorDrop(op);
  ClearArea(Inset(OperatorBox(kWaveBox, op), 1));
  const int freq = OperatorField(op, kModFreq);
  const int period = (16 - freq) * 4;
  const int form = OperatorField(op, kModForm);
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
  const int lo = OperatorField(op, kModLo);
  const int hi = OperatorField(op, kModHi);
  const int yLeft = kKeyScalingMiddleY - KeyScaleLeftRise(lo);
  const int yRight = kKeyScalingMiddleY - KeyScaleRightRise(hi);
  MouseHide();
  DrawLine(50, yo + yLeft, 93, yo + kKeyScalingMiddleY);
  DrawLine(93, yo + kKeyScalingMiddleY, 136, yo + yRight);
  MouseShow();
}

void DrawEnvelopeGraph(int op) {
  const int yo = OperatorDrop(op);
  Rect area = Inset(OperatorBox(kEnvelopeBox, op), 1);
  --area.y2;  // the row above the frame's bottom, never drawn on, is left
  ClearArea(area);
  const int ar = OperatorField(op, kModAr);
  const int d1r = OperatorField(op, kModD1r);
  const int d2r = OperatorField(op, kModD2r);
  const int d1l = OperatorField(op, kModD1l);
  const int rr = OperatorField(op, kModRr);
  const int srr = OperatorField(op, kModSrr);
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
