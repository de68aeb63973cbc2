// Exploring voices: how long a generation of 16 children takes with its
// silence check, whether any of 10,000 children of the example voices is
// silent or the same as its parent (checked apart from Evolve's own check),
// and how far Mutate moves the sound at each amount (median over the example
// voices), by the library's sound-feature distance and by rendered spectra.
//   bench_explore                  the figures
//   bench_explore --spectra FILE   the spectra of a parent and four children,
//                                  for docs/explore.md's picture (gnuplot data)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tests/explore/example_voices.h"  // the example banks, as the tests read them
#include "driver/sound_measures.h"
#include "explore/evolve.h"
#include "explore/voice_ops.h"
#include "explore/voice_sound.h"
#include "instrument/fm_engine.h"
#include "library/sound_features.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = kFmDefaultSampleRate;
constexpr int kChildrenTotal = 10000;
constexpr int kFftSize = 2048;
constexpr int kSpectrumFrames = 8;  // spread over the first second
constexpr double kFloorDb = -100;   // below this a bin counts as this
constexpr double kTopHz = 12000;    // the bins compared
constexpr int kMutationsPerVoice = 8;
constexpr char kPictureParent[] = "Brass Section";

// Note 60 held 0.5 s (the audition's length), then released, cut at 1 s; one channel.
std::vector<float> Render(FmEngine& engine, const VoiceData& v) {
  std::vector<float> stereo(2 * static_cast<size_t>(kRate));
  const int n = FmRenderNote(engine, kRate, v.bytes, 60, 0.5, stereo.data(), kRate);
  std::vector<float> mono(static_cast<size_t>(kRate), 0.0f);
  for (int i = 0; i < n; ++i) mono[static_cast<size_t>(i)] = stereo[2 * static_cast<size_t>(i)];
  return mono;
}

// The dB spectra of kSpectrumFrames Hann-windowed frames, one after another.
std::vector<double> Spectra(const std::vector<float>& x) {
  const int bins = static_cast<int>(kTopHz * kFftSize / kRate);
  std::vector<double> out;
  const size_t hop = (x.size() - kFftSize) / (kSpectrumFrames - 1);
  for (int f = 0; f < kSpectrumFrames; ++f) {
    std::vector<std::complex<double>> a(kFftSize);
    for (int i = 0; i < kFftSize; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * std::acos(-1.0) * i / (kFftSize - 1));
      a[static_cast<size_t>(i)] = w * x[f * hop + static_cast<size_t>(i)];
    }
    Fft(a);
    for (int b = 1; b <= bins; ++b) {
      const double magnitude = 2 * std::abs(a[static_cast<size_t>(b)]) / (kFftSize / 2.0);
      out.push_back(std::max(kFloorDb, 20 * std::log10(magnitude + 1e-12)));
    }
  }
  return out;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / static_cast<double>(a.size()));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Peak(const std::vector<float>& x) {
  float p = 0;
  for (const float s : x) p = std::max(p, std::fabs(s));
  return p;
}

void Generations(const std::vector<VoiceSlot>& voices) {
  FmEngineHandle engine = MakeFmEngine();
  ExploreRng rng(2026);
  std::vector<double> ms;
  int silent = 0, same = 0, children = 0;
  for (int g = 0; children < kChildrenTotal; ++g) {
    const size_t i = static_cast<size_t>(g) % voices.size();
    const VoiceSlot parents[] = {voices[i], voices[(i + 7) % voices.size()]};
    EvolveRequest r;
    r.parents = parents;
    r.parentCount = (g / static_cast<int>(voices.size())) % 2 + 1;  // mutations, then crossovers
    VoiceSlot out[kEvolveChildren];
    const Clock::time_point start = Clock::now();
    EvolveChildren(r, rng, out);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    for (const VoiceSlot& child : out) {
      ++children;
      if (Peak(Render(*engine, child.data)) < kSilentPeak) ++silent;
      for (int p = 0; p < r.parentCount; ++p) same += SameFields(child.data, parents[p].data);
    }
  }
  std::printf(
      "a generation of 16 children with the silence check (median of %zu): %.2f ms"
      " (target <= 50 ms)\n",
      ms.size(), Median(ms));
  std::printf("a generation of 16 children, the slowest of %zu: %.2f ms (target <= 50 ms)\n",
              ms.size(), *std::max_element(ms.begin(), ms.end()));
  std::printf("silent children of %d (peak below -60 dBFS): %d (target 0)\n", children, silent);
  std::printf("children the same as a parent of %d: %d (target 0)\n", children, same);
}

// Per amount, the median over the example voices of the mean distance of
// their mutations: the library's sound-feature distance, and the distance of
// the spectra of note 60.
void MutationDistances(const std::vector<VoiceSlot>& voices) {
  FmEngineHandle engine = MakeFmEngine();
  FeatureRenderer* renderer = MakeFeatureRenderer();
  const double amounts[] = {0.05, 0.10, 0.25, 0.50};
  double features[std::size(amounts)], spectra[std::size(amounts)];
  for (size_t a = 0; a < std::size(amounts); ++a) {
    ExploreRng rng(7);
    std::vector<double> byFeatures, bySpectra;
    for (const VoiceSlot& v : voices) {
      SoundFeatures parentFeatures;
      MeasureVoice(*renderer, v.data, parentFeatures);
      const std::vector<double> parent = Spectra(Render(*engine, v.data));
      double f = 0, sp = 0;
      for (int m = 0; m < kMutationsPerVoice; ++m) {
        VoiceData child = v.data;
        MutateVoice(child, amounts[a], FieldLocks{}, rng);
        SoundFeatures childFeatures;
        MeasureVoice(*renderer, child, childFeatures);
        f += FeatureDistance(parentFeatures.bytes, childFeatures.bytes);
        sp += Distance(parent, Spectra(Render(*engine, child)));
      }
      byFeatures.push_back(f / kMutationsPerVoice);
      bySpectra.push_back(sp / kMutationsPerVoice);
    }
    features[a] = Median(byFeatures);
    spectra[a] = Median(bySpectra);
    std::printf(
        "Mutate %2.0f %%, distance to the parent (median of %zu voices): sound features"
        " %.1f dB, spectra %.1f dB\n",
        100 * amounts[a], voices.size(), features[a], spectra[a]);
  }
  FreeFeatureRenderer(renderer);
  std::printf("Mutate 50 %% over 5 %%, ratio of the sound-feature distances: %.2f (target > 1)\n",
              features[3] / features[0]);
  std::printf("Mutate 50 %% over 5 %%, ratio of the spectral distances: %.2f (target > 1)\n",
              spectra[3] / spectra[0]);
}

// The long-term spectrum (the frames' mean power) per bin, for the picture.
int WriteSpectra(const std::vector<VoiceSlot>& voices, const char* path) {
  const VoiceSlot* parent = nullptr;
  for (const VoiceSlot& v : voices)
    if (v.name.View() == kPictureParent) parent = &v;
  if (!parent) return 1;
  EvolveRequest r;
  r.parents = parent;
  r.parentCount = 1;
  r.count = 4;
  VoiceSlot children[kEvolveChildren];
  ExploreRng rng(23);
  EvolveChildren(r, rng, children);
  FmEngineHandle engine = MakeFmEngine();
  std::vector<std::vector<double>> columns;
  std::vector<std::string> names{std::string(parent->name.View())};
  columns.push_back(Spectra(Render(*engine, parent->data)));
  for (int c = 0; c < r.count; ++c) {
    columns.push_back(Spectra(Render(*engine, children[c].data)));
    names.emplace_back(children[c].name.View());
  }
  FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  std::fprintf(out, "Hz");
  for (const std::string& n : names) std::fprintf(out, "\t\"%s\"", n.c_str());
  std::fprintf(out, "\n");
  const size_t bins = columns[0].size() / kSpectrumFrames;
  for (size_t b = 0; b < bins; ++b) {
    std::fprintf(out, "%.1f", static_cast<double>(b + 1) * kRate / kFftSize);
    for (const auto& column : columns) {
      double power = 0;
      for (int f = 0; f < kSpectrumFrames; ++f) power += std::pow(10, column[f * bins + b] / 10);
      std::fprintf(out, "\t%.2f", 10 * std::log10(power / kSpectrumFrames));
    }
    std::fprintf(out, "\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<VoiceSlot> voices = ExampleVoices();
  if (voices.empty()) {
    std::printf("explore: FAILED (no example voices)\n");
    return 1;
  }
  if (argc > 2 && std::strcmp(argv[1], "--spectra") == 0) return WriteSpectra(voices, argv[2]);
  Generations(voices);
  MutationDistances(voices);
  return 0;
}
