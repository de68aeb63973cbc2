#pragma once
// The six small graphs of the voice editor: waveform, key scaling and
// envelope for each operator, drawn from the edit buffer alone.
#include "ui/rect.h"
#include "ui/zones.h"

constexpr int kModulator = 0;
constexpr int kCarrier = 1;  // any non-zero operator is the carrier

// The modulator's graph boxes on the editor screen; the carrier's lie
// kCarrierDrop lower.
constexpr Rect kWaveBox = {45, 21, 141, 81};
constexpr Rect kKeyScalingBox = {45, 105, 141, 165};
constexpr Rect kEnvelopeBox = {332, 21, 630, 95};
constexpr int16_t kCarrierDrop = 190;

constexpr int16_t OperatorDrop(int op) {
  return op == kModulator ? 0 : kCarrierDrop;
}
constexpr Rect OperatorBox(const Rect& modulatorBox, int op) {
  return Moved(modulatorBox, 0, OperatorDrop(op));
}

void DrawWaveGraph(int op);
void DrawKeyScalingGraph(int op);
void DrawEnvelopeGraph(int op);

// After ApplyParameterCode with the same arguments: draws at most one graph.
void RefreshGraphs(ZoneCode code, bool firstDraw);
