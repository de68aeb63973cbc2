#pragma once
// The six small graphs of the voice editor: waveform, key scaling and
// envelope for each operator, drawn from the edit buffer alone.
#include "ui/zones.h"

constexpr int kModulator = 0;
constexpr int kCarrier = 1;  // any non-zero operator is the carrier

void DrawWaveGraph(int op);
void DrawKeyScalingGraph(int op);
void DrawEnvelopeGraph(int op);

// After ApplyParameterCode with the same arguments: draws at most one graph.
void RefreshGraphs(ZoneCode code, bool firstDraw);
