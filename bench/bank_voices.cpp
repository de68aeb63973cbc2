// What each example voice sounds like, measured on the built-in
// instrument's render at middle C (note 60, held 2 s at velocity 100, then
// released): when it is loudest, how fast it falls while held and after
// the release, its harmonic spectrum and how far its partials stand off the
// key's harmonic series. docs/banks.md's measured table is this program's
// --markdown output, and the ctest banks.measured keeps the two the same.
//   bench_bank_voices               one row per voice
//   bench_bank_voices --markdown    the table for docs/banks.md
//   bench_bank_voices --check FILE  exit 1 when FILE's table differs
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "driver/sound_measures.h"
#include "instrument/fm_engine.h"

namespace {

constexpr int kRate = kFmDefaultSampleRate;
constexpr int kNote = 60;
constexpr double kHoldSeconds = 2.0;
constexpr int kFftSize = 8192;           // 5.9 Hz bins, 171 ms
constexpr double kSpectrumAfter = 0.03;  // seconds after the loudest: past the strike
constexpr int kPartials = 16;            // harmonics listed, in multiples of the key
constexpr double kPeakFloorDb = -40;     // partials counted in the series check
constexpr double kTableFloorDb = -60;    // shown as "-" below this
constexpr char kTableStart[] = "<!-- measured: bench_bank_voices --markdown -->";
constexpr char kTableEnd[] = "<!-- end of measured -->";

struct Voice {
  std::string bank, name;
  uint8_t bytes[kFmVoiceBytes];
};

std::vector<Voice> ReadVoices() {
  std::vector<Voice> voices;
  for (const char* file : {"keys.480", "organs.480", "ensemble.480", "basslead.480"}) {
    std::ifstream in(std::string(TAVREL_SOURCE_DIR "/data/banks/") + file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + 48 <= data.size(); at += 48) {
      Voice v{file, std::string(data.c_str() + at, strnlen(data.c_str() + at, 16)), {}};
      std::copy_n(data.begin() + static_cast<long>(at) + 16, kFmVoiceBytes, v.bytes);
      voices.push_back(v);
    }
  }
  return voices;
}

double KeyHz() {
  return 440.0 * std::exp2((kNote - 69) / 12.0);
}

// The left side of the render.
std::vector<float> RenderVoice(FmEngine& engine, const uint8_t bytes[kFmVoiceBytes]) {
  std::vector<float> stereo(2 * static_cast<size_t>(FmRenderMaxFrames(kRate)));
  const int n = FmRenderNote(engine, kRate, bytes, kNote, kHoldSeconds, stereo.data(),
                             FmRenderMaxFrames(kRate));
  std::vector<float> left(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) left[i] = stereo[2 * i];
  return left;
}

// The level of 10 ms from `seconds`, in dB of full scale (RMS).
double LevelDb(const std::vector<float>& x, double seconds) {
  const int from = static_cast<int>(seconds * kRate), n = kRate / 100;
  double sum = 1e-30;
  for (int i = from; i < std::min(from + n, static_cast<int>(x.size())); ++i) sum += x[i] * x[i];
  return 10 * std::log10(sum / n);
}

struct Measured {
  bool noise;                     // FEEDBACK 5 to 7: no series to measure against
  double attackMs;                // to within 1 dB of the loudest 10 ms
  double goneMs;                  // while held, to 60 dB under the loudest; 0: not gone
  double heldDbPerS;              // the fall from 0.5 s to 1.9 s
  double releaseMs;               // from the note off to 60 dB under the level there
  double partial[kPartials + 1];  // dB under the strongest harmonic; [0]: half the key
  double worstCents;              // the strongest peak off the series: its distance from it
  double worstDb;                 // and its level under the strongest harmonic
};

Measured Measure(FmEngine& engine, const Voice& voice) {
  Measured m{};
  const std::vector<float> x = RenderVoice(engine, voice.bytes);
  double loudest = -1000;
  for (double t = 0; t < kHoldSeconds; t += 0.001) loudest = std::max(loudest, LevelDb(x, t));
  for (double t = 0; t < kHoldSeconds; t += 0.001) {
    if (LevelDb(x, t) >= loudest - 1) {
      m.attackMs = 1000 * t;
      break;
    }
  }
  m.heldDbPerS = (LevelDb(x, 1.9) - LevelDb(x, 0.5)) / 1.4;
  for (double t = m.attackMs / 1000; t < kHoldSeconds; t += 0.001) {
    if (LevelDb(x, t) < loudest - 60) {
      m.goneMs = 1000 * t;
      break;
    }
  }
  m.noise = DecodeFmVoice(voice.bytes).feedback >= 5;
  const double atOff = LevelDb(x, kHoldSeconds - 0.01);
  m.releaseMs = 0;
  for (double t = kHoldSeconds; t < static_cast<double>(x.size()) / kRate && m.goneMs == 0;
       t += 0.001) {
    m.releaseMs = 1000 * (t - kHoldSeconds);
    if (LevelDb(x, t) < atOff - 60) break;
  }
  // The spectrum: a Blackman-Harris window, each line its peak bin.
  std::vector<std::complex<double>> a(kFftSize);
  const int from = static_cast<int>((m.attackMs / 1000 + kSpectrumAfter) * kRate);
  for (int i = 0; i < kFftSize; ++i) {
    const double t = 2 * std::numbers::pi * i / (kFftSize - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    a[i] = (from + i < static_cast<int>(x.size()) ? x[from + i] : 0.0f) * w;
  }
  Fft(a);
  const double binHz = static_cast<double>(kRate) / kFftSize;
  std::vector<double> mag(kFftSize / 2);
  for (int k = 0; k < kFftSize / 2; ++k) mag[k] = std::abs(a[k]);
  auto lineAt = [&](double hz) {  // the strongest bin within 4 bins
    const int c = static_cast<int>(std::lround(hz / binHz));
    double best = 0;
    for (int k = std::max(1, c - 4); k <= std::min(kFftSize / 2 - 1, c + 4); ++k)
      best = std::max(best, mag[k]);
    return best;
  };
  double strongest = 0;
  for (int h = 0; h <= kPartials; ++h)
    strongest = std::max(strongest, lineAt(KeyHz() * (h == 0 ? 0.5 : h)));
  for (int h = 0; h <= kPartials; ++h)
    m.partial[h] = Db(lineAt(KeyHz() * (h == 0 ? 0.5 : h)) / strongest);
  // Peaks (local maxima) within 40 dB of the strongest, up to 20 partials
  // high: how far from the nearest half-harmonic of the key.
  m.worstCents = 0;
  m.worstDb = -200;
  for (int k = 2; k < kFftSize / 2 - 1 && k * binHz < 20.5 * KeyHz(); ++k) {
    if (mag[k] < mag[k - 1] || mag[k] < mag[k + 1]) continue;
    const double dB = Db(mag[k] / strongest);
    if (dB < kPeakFloorDb || k * binHz < 0.4 * KeyHz()) continue;
    // The peak's frequency, from a parabola through its bin and neighbours.
    const double l = std::log(mag[k - 1]), c = std::log(mag[k]), r = std::log(mag[k + 1]);
    const double hz = (k + 0.5 * (l - r) / (l - 2 * c + r)) * binHz;
    const double series = std::max(0.5, std::round(hz / (0.5 * KeyHz())) * 0.5) * KeyHz();
    const double cents = 1200 * std::log2(hz / series);
    if (std::abs(cents) > std::abs(m.worstCents) + 1e-9 && std::abs(cents) >= 5) {
      m.worstCents = cents;
      m.worstDb = dB;
    }
  }
  return m;
}

std::string PartialText(double dB) {
  if (dB < kTableFloorDb) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", std::fabs(dB) < 0.5 ? 0.0 : dB);
  return text;
}

std::string Row(const Voice& v, const Measured& m) {
  std::string partials = PartialText(m.partial[0]);
  for (int h = 1; h <= kPartials; ++h) partials += " " + PartialText(m.partial[h]);
  char held[32];
  if (m.goneMs > 0)
    std::snprintf(held, sizeof held, "gone in %.0f ms", m.goneMs);
  else if (std::fabs(m.heldDbPerS) < 0.05)
    std::snprintf(held, sizeof held, "holds");
  else
    std::snprintf(held, sizeof held, "%.1f dB/s", m.heldDbPerS);
  char off[48];
  if (m.noise) {
    partials = "noise (FEEDBACK 5 to 7)";
    std::snprintf(off, sizeof off, "-");
  } else if (m.worstDb < -100) {
    std::snprintf(off, sizeof off, "on the series");
  } else {
    std::snprintf(off, sizeof off, "%+.0f cents at %s dB", m.worstCents,
                  PartialText(m.worstDb).c_str());
  }
  char row[256];
  char release[32] = "-";  // gone before the note off
  if (m.goneMs == 0) std::snprintf(release, sizeof release, "%.0f ms", m.releaseMs);
  std::snprintf(row, sizeof row, "| %s | %.0f ms | %s | %s | %s | %s |", v.name.c_str(), m.attackMs,
                held, release, partials.c_str(), off);
  return row;
}

std::string Table(FmEngine& engine, const std::vector<Voice>& voices) {
  std::string t = std::string(kTableStart) + "\n\n";
  t += "| Voice | loudest at | held | release to -60 dB | partials ½ 1 2 … 16, dB under the "
       "strongest | strongest peak off the series |\n";
  t += "|---|---|---|---|---|---|\n";
  for (const Voice& v : voices) t += Row(v, Measure(engine, v)) + "\n";
  return t + "\n" + kTableEnd + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  FmEngineHandle engine = MakeFmEngine();
  const std::vector<Voice> voices = ReadVoices();
  if (argc > 1 && std::strcmp(argv[1], "--markdown") == 0) {
    std::fputs(Table(*engine, voices).c_str(), stdout);
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[1], "--check") == 0) {
    std::ifstream in(argv[2]);
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const size_t start = doc.find(kTableStart), end = doc.find(kTableEnd);
    if (start == std::string::npos || end == std::string::npos) {
      std::fprintf(stderr, "%s: no measured table\n", argv[2]);
      return 1;
    }
    const std::string table = Table(*engine, voices);
    if (doc.compare(start, end + std::strlen(kTableEnd) + 1 - start, table) != 0) {
      std::fprintf(stderr, "%s: the measured table differs from bench_bank_voices --markdown\n",
                   argv[2]);
      return 1;
    }
    return 0;
  }
  std::printf("example voices at note 60 (loudest at, held, release, partials, off the series):\n");
  for (const Voice& v : voices) {
    const Measured m = Measure(*engine, v);
    std::string row = Row(v, m);
    std::replace(row.begin(), row.end(), '|', ' ');
    const size_t name = row.find(v.name);
    std::printf("  %s: %s\n", v.name.c_str(), row.substr(name + v.name.size() + 3).c_str());
  }
  return 0;
}
