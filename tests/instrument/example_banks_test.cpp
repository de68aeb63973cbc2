// The example banks (data/banks/*.480) played on the built-in instrument:
// every voice is audible at the bottom, middle and top of the keyboard
// without clipping or a DC offset; its envelope is the one docs/banks.md
// gives it; and every parameter the voices use is heard in at least one of
// them (the voice rendered with that parameter put back to where it does
// nothing sounds different).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/parameter_codes.h"
#include "editor/parameter_map.h"
#include "instrument/fm_engine.h"

namespace {

constexpr char kBankDir[] = TAVREL_SOURCE_DIR "/data/banks/";
constexpr char kBankList[] = TAVREL_SOURCE_DIR "/docs/banks.md";
const char* const kBankFiles[] = {"keys.480", "organs.480", "ensemble.480", "basslead.480"};
constexpr int kRecordBytes = 48;
constexpr int kNameBytes = 16;
constexpr int kVoicesPerBank = 16;

struct ExampleVoice {
  std::string bank, name;
  uint8_t bytes[kFmVoiceBytes];
};

std::vector<ExampleVoice> ReadExampleVoices() {
  std::vector<ExampleVoice> voices;
  for (const char* file : kBankFiles) {
    std::ifstream in(std::string(kBankDir) + file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + kRecordBytes <= data.size(); at += kRecordBytes) {
      ExampleVoice v{
          file, std::string(data.c_str() + at, strnlen(data.c_str() + at, kNameBytes)), {}};
      std::copy_n(data.begin() + static_cast<long>(at) + kNameBytes, kFmVoiceBytes, v.bytes);
      voices.push_back(v);
    }
  }
  return voices;
}

// ---- Rendering and measuring -------------------------------------------------------

constexpr int kRate = kFmDefaultSampleRate;
constexpr double kHoldSeconds = 2.0;

// One channel of a render (both sides carry the same signal).
std::vector<float> RenderVoice(const uint8_t bytes[kFmVoiceBytes], int note,
                               double hold = kHoldSeconds, int rate = kRate) {
  static FmEngineHandle engine = MakeFmEngine();
  std::vector<float> stereo(2 * static_cast<size_t>(FmRenderMaxFrames(rate)));
  const int frames =
      FmRenderNote(*engine, rate, bytes, note, hold, stereo.data(), FmRenderMaxFrames(rate));
  std::vector<float> mono(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    mono[static_cast<size_t>(i)] = stereo[2 * static_cast<size_t>(i)];
  return mono;
}

double Peak(const std::vector<float>& x) {
  double peak = 0;
  for (const float s : x) peak = std::max(peak, std::fabs(static_cast<double>(s)));
  return peak;
}

double Mean(const std::vector<float>& x) {
  double sum = 0;
  for (const float s : x) sum += s;
  return x.empty() ? 0 : sum / static_cast<double>(x.size());
}

double Db(double power) {
  return 10 * std::log10(std::max(power, 1e-20));
}

// RMS level in dB of full scale over [from, to) seconds.
double LevelDb(const std::vector<float>& x, double from, double to) {
  const size_t a = std::min(x.size(), static_cast<size_t>(from * kRate));
  const size_t b = std::min(x.size(), static_cast<size_t>(to * kRate));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(x[i]) * x[i];
  return b > a ? Db(sum / static_cast<double>(b - a)) : Db(0);
}

// The loudest 10 ms window during the hold, and when it starts.
struct Loudest {
  double dB, seconds;
};
Loudest LoudestWindow(const std::vector<float>& x) {
  Loudest best = {Db(0), 0};
  for (double t = 0; t + 0.01 <= kHoldSeconds; t += 0.01) {
    const double dB = LevelDb(x, t, t + 0.01);
    if (dB > best.dB + 0.5) best = {dB, t};  // a later window must be clearly louder
  }
  return best;
}

// Power-weighted mean frequency of 4096 frames from `at` seconds (Hann window).
double CentroidHz(const std::vector<float>& x, double at) {
  constexpr int kSize = 4096;
  const size_t start = static_cast<size_t>(at * kRate);
  if (start + kSize > x.size()) return 0;
  std::vector<std::complex<double>> a(kSize);
  for (int i = 0; i < kSize; ++i)
    a[static_cast<size_t>(i)] =
        x[start + static_cast<size_t>(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / kSize));
  for (int i = 1, j = 0; i < kSize; ++i) {  // bit reversal, then butterflies
    int bit = kSize >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
  }
  for (int len = 2; len <= kSize; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
    for (int i = 0; i < kSize; i += len) {
      std::complex<double> wk = 1;
      for (int k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[static_cast<size_t>(i + k)];
        const std::complex<double> v = a[static_cast<size_t>(i + k + len / 2)] * wk;
        a[static_cast<size_t>(i + k)] = u + v;
        a[static_cast<size_t>(i + k + len / 2)] = u - v;
      }
    }
  }
  double weighted = 0, total = 0;
  for (int k = 1; k < kSize / 2; ++k) {
    const double p = std::norm(a[static_cast<size_t>(k)]);
    weighted += p * k * kRate / kSize;
    total += p;
  }
  return total > 0 ? weighted / total : 0;
}

// ---- Every voice is audible ----------------------------------------------------------

constexpr double kQuietestDb = -40;  // the loudest 10 ms, against full scale
constexpr double kLargestDc = 0.01;  // of full scale
const int kNotes[] = {36, 60, 84};

TEST(ExampleBanks, FourBanksOfSixteenNamedVoices) {
  const std::vector<ExampleVoice> voices = ReadExampleVoices();
  ASSERT_EQ(voices.size(), std::size(kBankFiles) * kVoicesPerBank);
  for (const ExampleVoice& v : voices) EXPECT_FALSE(v.name.empty()) << v.bank;
}

TEST(ExampleBanks, EveryVoiceIsAudibleWithoutClippingOrOffset) {
  for (const ExampleVoice& v : ReadExampleVoices()) {
    for (const int note : kNotes) {
      const std::vector<float> x = RenderVoice(v.bytes, note);
      const std::string what = v.bank + " " + v.name + " at note " + std::to_string(note);
      ASSERT_GT(x.size(), static_cast<size_t>(kHoldSeconds * kRate)) << what;
      EXPECT_GT(LoudestWindow(x).dB, kQuietestDb) << what;
      EXPECT_LT(Peak(x), 1.0) << what << " reaches full scale";
      EXPECT_LE(std::fabs(Mean(x)), kLargestDc) << what << ": DC offset";
    }
  }
}

// ---- What docs/banks.md says of their pitch and partials -----------------------------

const ExampleVoice& VoiceNamed(const std::vector<ExampleVoice>& voices, const std::string& name) {
  static const ExampleVoice none{};
  for (const ExampleVoice& v : voices)
    if (v.name == name) return v;
  ADD_FAILURE() << name << " is in no bank";
  return none;
}

// Amplitude of the component at hz over a second from `from` s (Hann window).
double AmplitudeAt(const std::vector<float>& x, double from, double hz) {
  const size_t start = static_cast<size_t>(from * kRate), n = kRate;
  if (start + n > x.size()) return 0;
  const double w = 2 * M_PI * hz / kRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0, sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (n - 1));
    sum += window;
    const double s = x[start + i] * window + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return 2 * std::hypot(s1 - s2 * std::cos(w), s2 * std::sin(w)) / sum;
}

// Where, within 30 cents of hz, the strongest component lies: in cents.
double CentsOffAt(const std::vector<float>& x, double from, double hz) {
  double best = 0, cents = 0;
  for (double c = -30; c <= 30; c += 0.25) {
    const double a = AmplitudeAt(x, from, hz * std::exp2(c / 1200));
    if (a > best) best = a, cents = c;
  }
  return cents;
}

TEST(ExampleBanks, DetunedVoicesStayOnThePitchOfTheirKey) {
  const std::vector<ExampleVoice> voices = ReadExampleVoices();
  for (const char* name : {"Honky Tonk", "Accordion", "Warm Pad", "Grand Piano", "Church Bell"}) {
    const std::vector<float> x = RenderVoice(VoiceNamed(voices, name).bytes, 69, 2.5);
    EXPECT_NEAR(CentsOffAt(x, 0.8, 440), 0, 3) << name << " at A4";
  }
}

TEST(ExampleBanks, ThePartialsTheListNamesAreTheLoudest) {
  struct Case {
    const char* name;
    double from;               // seconds: where the second measured starts
    double loudest;            // in multiples of the key's pitch
    std::vector<double> also;  // within 20 dB of it
    std::vector<double> none;  // 40 dB or more under it
  };
  const Case cases[] = {
      {"Church Organ", 0.8, 1, {0.5, 1.5}, {}},
      {"Alto Sax", 0.8, 1, {2, 3}, {}},
      {"Tubular Bell", 0.01, 2, {5, 9}, {1, 3, 4}},  // the strike
  };
  const std::vector<ExampleVoice> voices = ReadExampleVoices();
  constexpr int kNote = 57;  // 220 Hz
  const double key = 220;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> x = RenderVoice(VoiceNamed(voices, c.name).bytes, kNote, 2.5);
    const double from = c.from;
    const double loudest = AmplitudeAt(x, from, c.loudest * key);
    for (double k = 0.5; k <= 16; k += 0.5) {
      if (k != c.loudest) {
        EXPECT_LT(AmplitudeAt(x, from, k * key), loudest) << k << " x the key";
      }
    }
    for (const double k : c.also)
      EXPECT_GT(AmplitudeAt(x, from, k * key), 0.1 * loudest) << k << " x the key";
    for (const double k : c.none)
      EXPECT_LT(AmplitudeAt(x, from, k * key), 0.01 * loudest) << k << " x the key";
  }
}

TEST(ExampleBanks, DrumsAndPianoPlayedForLessThanABufferAreHeard) {
  // Note on and note off 10 frames apart inside one 256-frame buffer, as a
  // drum pad sends them, against the note held 10 ms.
  const std::vector<ExampleVoice> voices = ReadExampleVoices();
  FmEngineHandle engine = MakeFmEngine();
  for (const char* name : {"Snare Drum", "Hi-Hat", "Tom Drum", "Grand Piano"}) {
    const ExampleVoice& v = VoiceNamed(voices, name);
    auto render = [&](int offFrame) {
      FmStart(*engine, kRate);
      FmPost(*engine, MakeFmStoreVoice(0, v.bytes));
      FmPost(*engine, FmAtFrame(MakeFmNoteOn(0, 60, 100), 10));
      FmPost(*engine, FmAtFrame(MakeFmNoteOff(0, 60), offFrame));
      std::vector<float> stereo(2 * static_cast<size_t>(kRate / 2));
      const int first = std::min(offFrame + 1, 256);
      FmRender(*engine, stereo.data(), first);
      FmRender(*engine, stereo.data() + 2 * first, kRate / 2 - first);
      std::vector<float> left(stereo.size() / 2);
      for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
      return Peak(left);
    };
    const double shortNote = render(20), held = render(10 + kRate / 100);
    EXPECT_GT(20 * std::log10(shortNote / held), -6) << name;
  }
}

// ---- The envelope docs/banks.md gives each voice --------------------------------------

// The list's rows: "| slot | name | sound | envelope |", the envelope's first
// word saying what kind it is.
struct ListedVoice {
  std::string name, kind;
};

std::vector<ListedVoice> ReadBankList() {
  std::vector<ListedVoice> listed;
  std::ifstream in(kBankList);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    while (std::getline(row, cell, '|')) {
      const size_t a = cell.find_first_not_of(' ');
      const size_t b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    // cells[0] is what stands before the first "|".
    if (cells.size() < 5 || cells[1].empty() ||
        !std::isdigit(static_cast<unsigned char>(cells[1][0])))
      continue;
    listed.push_back({cells[2], cells[4].substr(0, cells[4].find_first_of(" ,:;"))});
  }
  return listed;
}

// Strikes: loudest within 30 ms, then at least 12 dB down by the end of
// the hold. Swells: loudest only after 250 ms. Holds: the end of the hold
// within 4 dB of the loudest.
bool HasEnvelope(const std::vector<float>& x, const std::string& kind, std::string& seen) {
  const Loudest top = LoudestWindow(x);
  const double end = LevelDb(x, kHoldSeconds - 0.2, kHoldSeconds);
  char text[96];
  std::snprintf(text, sizeof text, "loudest %.1f dB at %.2f s, %.1f dB at the end of the hold",
                top.dB, top.seconds, end);
  seen = text;
  if (kind == "Strikes") return top.seconds <= 0.03 && end <= top.dB - 12;
  if (kind == "Swells") return top.seconds >= 0.25;
  if (kind == "Holds") return end >= top.dB - 4;
  return false;
}

TEST(ExampleBanks, TheListNamesEveryVoiceInOrderAndItsEnvelopeIsHeard) {
  const std::vector<ExampleVoice> voices = ReadExampleVoices();
  const std::vector<ListedVoice> listed = ReadBankList();
  ASSERT_EQ(listed.size(), voices.size()) << "docs/banks.md lists every voice once";
  for (size_t i = 0; i < voices.size(); ++i) {
    EXPECT_EQ(listed[i].name, voices[i].name) << voices[i].bank << " voice " << i % 16 + 1;
    std::string seen;
    EXPECT_TRUE(HasEnvelope(RenderVoice(voices[i].bytes, 60), listed[i].kind, seen))
        << voices[i].name << " is listed as '" << listed[i].kind << "' but: " << seen;
  }
}

// ---- Every parameter is heard ----------------------------------------------------------

using Code = ParameterCode;
constexpr int Carrier(int code) {
  return code <= 16 ? code + 16 : code + 12;
}

int FieldOf(const uint8_t bytes[kFmVoiceBytes], const ParameterRow& row) {
  const VoiceField& f = kVoiceFields[row.field];
  return bytes[f.byte - 1] >> f.shift & ((1 << f.width) - 1);
}

void SetField(uint8_t bytes[kFmVoiceBytes], const ParameterRow& row, int value) {
  const VoiceField& f = kVoiceFields[row.field];
  const int mask = ((1 << f.width) - 1) << f.shift;
  bytes[f.byte - 1] = static_cast<uint8_t>((bytes[f.byte - 1] & ~mask) | (value << f.shift));
}

// The energy of the difference against the original's, in dB.
double DifferenceDb(const std::vector<float>& a, const std::vector<float>& b) {
  double difference = 0, original = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const double x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    difference += (x - y) * (x - y);
    original += x * x;
  }
  return Db(difference) - Db(original);
}

struct HeardCase {
  const char* what;
  int code;
  int value;    // a voice with this value; -1: any other than neutral
  int neutral;  // where the parameter does nothing (or its plainest setting)
  int note;     // where it is heard
};

// The level is stored: 0 is full output, 99 silent.
const HeardCase kHeardCases[] = {
    {"modulator FREQ", kFreq, -1, 1, 60},
    {"carrier FREQ", Carrier(kFreq), -1, 1, 60},
    {"FREQ 0 (ratio 1/2)", Carrier(kFreq), 0, 1, 60},
    {"modulator COARSE", kCoarse, 1, 0, 60},
    {"carrier COARSE", Carrier(kCoarse), 1, 0, 60},
    {"modulator DETUNE", kDetune, -1, 0, 60},
    {"carrier DETUNE", Carrier(kDetune), -1, 0, 60},
    {"modulator FORM 1", kForm, 1, 0, 60},
    {"modulator FORM 2", kForm, 2, 0, 60},
    {"modulator FORM 3", kForm, 3, 0, 60},
    {"carrier FORM 1", Carrier(kForm), 1, 0, 60},
    {"modulator LEVEL", kLevel, -1, 99, 60},
    {"carrier LEVEL", Carrier(kLevel), -1, 0, 60},
    {"modulator LO", kLo, -1, 8, 36},
    {"carrier LO", Carrier(kLo), -1, 8, 36},
    {"modulator HI", kHi, -1, 0, 84},
    {"modulator RATE", kKeyRate, -1, 0, 84},
    {"carrier RATE", Carrier(kKeyRate), -1, 0, 84},
    {"modulator AR", kAr, -1, 63, 60},
    {"carrier AR", Carrier(kAr), -1, 63, 60},
    {"modulator D1R", kD1r, -1, 0, 60},
    {"carrier D1R", Carrier(kD1r), -1, 0, 60},
    {"modulator D1L", kD1l, -1, 0, 60},
    {"carrier D1L", Carrier(kD1l), -1, 0, 60},
    {"modulator D2R", kD2r, -1, 0, 60},
    {"carrier D2R", Carrier(kD2r), -1, 0, 60},
    {"modulator RR", kRr, -1, 15, 60},
    {"carrier RR", Carrier(kRr), -1, 15, 60},
    {"carrier SRR", Carrier(kSrr), -1, 15, 60},
    {"SUSTAIN", kSustainCode, 1, 0, 60},
    {"modulator AMPMOD", kAmpmod, 1, 0, 60},
    {"carrier AMPMOD", Carrier(kAmpmod), 1, 0, 60},
    {"TREMOLO LEVEL", kTremoloCode, -1, 0, 60},
    {"VIBRATO", kVibratoCode, 1, 0, 60},
    {"DELAY", kDelayCode, -1, 0, 60},
    {"FEEDBACK", kFeedbackCode, -1, 0, 60},
    {"global LEVEL", kGlobalLevelCode, -1, 7, 60},
};

constexpr double kHeardDb = -20;  // the difference's energy against the voice's
constexpr double kHeardHold = 1.0;
constexpr int kHeardRate = 24000;

TEST(ExampleBanks, EveryParameterIsHeardInSomeVoice) {
  const std::vector<ExampleVoice> voices = ReadExampleVoices();
  for (const HeardCase& c : kHeardCases) {
    const ParameterRow& row = kParameterMap[c.code - 1];
    double best = -1000;
    std::string where = "no voice uses it";
    for (const ExampleVoice& v : voices) {
      const int value = FieldOf(v.bytes, row);
      if (value == c.neutral || (c.value >= 0 && value != c.value)) continue;
      uint8_t plain[kFmVoiceBytes];
      std::copy_n(v.bytes, kFmVoiceBytes, plain);
      SetField(plain, row, c.neutral);
      const double dB = DifferenceDb(RenderVoice(v.bytes, c.note, kHeardHold, kHeardRate),
                                     RenderVoice(plain, c.note, kHeardHold, kHeardRate));
      if (dB > best) {
        best = dB;
        where = v.name + " makes " + std::to_string(dB) + " dB of difference";
      }
      if (best >= kHeardDb) break;
    }
    EXPECT_GE(best, kHeardDb) << c.what << ": " << where;
  }
}

// The measurements the voices were tuned by, one line per voice: at note 60
// the peak, the loudest 10 ms (dB of full scale) and when it starts, the
// level at 0.5, 1 and 1.9 s and 0.2 s after the release, the render's length,
// the spectral centroid (Hz) from 0, 0.3 and 1.5 s; then the loudest 10 ms
// the DC offset and the centroid from 0 s at notes 36 and 84.
//   tavrel_tests --gtest_also_run_disabled_tests --gtest_filter='*Report*'
TEST(ExampleBanks, DISABLED_Report) {
  std::printf("%-16s %5s %5s %4s %5s %5s %5s %6s %5s %5s %5s %5s %5s %5s %6s %6s %6s %6s\n",
              "voice", "peak", "loud", "at", "0.5s", "1.0s", "1.9s", "rel", "len", "c0", "c.3",
              "c1.5", "lo36", "lo84", "dc36", "dc84", "c0@36", "c0@84");
  for (const ExampleVoice& v : ReadExampleVoices()) {
    const std::vector<float> x = RenderVoice(v.bytes, 60);
    const std::vector<float> low = RenderVoice(v.bytes, 36), high = RenderVoice(v.bytes, 84);
    const Loudest top = LoudestWindow(x);
    std::printf(
        "%-16s %5.3f %5.1f %4.2f %5.1f %5.1f %5.1f %6.1f %5.2f %5.0f %5.0f %5.0f %5.1f %5.1f %6.3f "
        "%6.3f %6.0f %6.0f\n",
        v.name.c_str(), Peak(x), top.dB, top.seconds, LevelDb(x, 0.5, 0.51), LevelDb(x, 1.0, 1.01),
        LevelDb(x, 1.9, 2.0), LevelDb(x, 2.2, 2.3), static_cast<double>(x.size()) / kRate,
        CentroidHz(x, 0), CentroidHz(x, 0.3), CentroidHz(x, 1.5), LoudestWindow(low).dB,
        LoudestWindow(high).dB, Mean(low), Mean(high), CentroidHz(low, 0), CentroidHz(high, 0));
  }
}

}  // namespace
