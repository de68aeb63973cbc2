// The FM engine, heard through its samples: pitch and spectrum, the
// waveform shapes, the envelope's timing, key scaling against the editor's
// graph, polyphony and stealing, channel and memory routing, and which bits
// of a voice are heard at all. Voices are written through the editor's own
// parameter map, so the engine must read the bits the editor steps.
#include "instrument/fm_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "core/voice_bank.h"
#include "driver/edit_alias_cases.h"
#include "driver/parameter_codes.h"
#include "driver/reset_state.h"
#include "driver/sound_measures.h"
#include "editor/graphs.h"
#include "editor/parameter_map.h"
#include "editor/screen_probe.h"
#include "instrument/fm_output.h"
#include "midi/voice_memories.h"

namespace {

// Frames() and the frequency measures below convert with this one constant, so it has to be the
// rate the engine runs at; the fixture starts the engine without naming a rate. The bin widths in
// the tests rest on 48 kHz: 4800 frames give 10 Hz bins and 9600 give 5 Hz.
constexpr int kSampleRate = kFmDefaultSampleRate;
constexpr double kFullPeak = kFmOutputPeak;  // one note, full level, velocity 127

using Code = ParameterCode;

// Takes the modulator's control code and gives the same parameter's code on the chosen operator.
// The modulator's codes pass unchanged; for the carrier, codes up to 16 move up by 16 and later
// ones by 12, so 10 becomes 26 and 30 becomes 42. Operators other than kFmModulator are treated as
// the carrier.
int OnOperator(int op, int code) {
  if (op == kFmModulator) return code;
  return code <= 16 ? code + 16 : code + 12;
}

// Rounds to the nearest frame rather than down, so that a product such as 0.3 times the rate,
// which may fall a hair below a whole number in binary, still gives the intended frame.
int Frames(double seconds) {
  return static_cast<int>(std::lround(seconds * kSampleRate));
}

// The raw bytes of one voice, all zero at first, written field by field. The setters return the
// voice itself so that calls can be chained, and bytes goes straight into MakeFmStoreVoice or
// FmRenderNote.
struct Voice {
  uint8_t bytes[kFmVoiceBytes] = {};
  // Writes the field of the editor's control code, as StepParameter stores it.
  Voice& Set(int code, int value) {
    // Control codes and the byte numbers in the field table both count from 1, hence the two
    // subtractions. A code of 0 would index before the start of the map.
    const VoiceField& f = kVoiceFields[kParameterMap[code - 1].field];
    // Fields share bytes, so the neighbours' bits must survive the write. A field 3 bits wide at
    // shift 2 has the mask 0b11100. A value too large for its field loses its upper bits without
    // notice: 9 in 3 bits is stored as 1.
    const int mask = ((1 << f.width) - 1) << f.shift;
    uint8_t& b = bytes[f.byte - 1];
    b = static_cast<uint8_t>((b & ~mask) | ((value << f.shift) & mask));
    return *this;
  }
  Voice& SetOp(int op, int code, int value) { return Set(OnOperator(op, code), value); }
  // The inverse of Set: it shifts the field down and masks off its neighbours.
  // EveryParameterIsHeard uses it to step a field from whatever value the voice already holds.
  int Get(int code) const {
    const VoiceField& f = kVoiceFields[kParameterMap[code - 1].field];
    return (bytes[f.byte - 1] >> f.shift) & ((1 << f.width) - 1);
  }
};

// A plain sine at the note's pitch: the modulator silent, the carrier at full
// level after a 1 ms attack, then hardly any decay while held, a fast release.
Voice SineVoice() {
  Voice v;
  for (int op = 0; op < kFmOperators; ++op) {
    // Both operators get the same settings here, so a test can raise the modulator's LEVEL alone
    // and have it sound at once and steadily. LO 8 and HI 0 keep the level even across the keys,
    // which lets the pitch test expect the full peak within one percent at each note it plays.
    v.SetOp(op, kFreq, 1).SetOp(op, kLo, 8).SetOp(op, kHi, 0).SetOp(op, kAr, 63);
    v.SetOp(op, kD1l, 0).SetOp(op, kD1r, 63).SetOp(op, kD2r, 0).SetOp(op, kRr, 15);
    v.SetOp(op, kSrr, 15);
  }
  // LEVEL is stored upside down: 99 is silence and 0 is full level. The global LEVEL runs the
  // other way, with 7 the loudest.
  v.SetOp(kFmModulator, kLevel, 99).SetOp(kFmCarrier, kLevel, 0);
  v.Set(kGlobalLevelCode, 7);
  return v;
}

// A voice where every field takes part: both operators sounding, both LFOs
// on both operators, key scaling and rate scaling on.
Voice RichVoice() {
  Voice v;
  v.SetOp(0, kFreq, 2).SetOp(0, kDetune, 3).SetOp(0, kLevel, 30).SetOp(0, kLo, 4);
  v.SetOp(0, kHi, 12).SetOp(0, kKeyRate, 1).SetOp(0, kAr, 50).SetOp(0, kAmpmod, 1);
  v.SetOp(0, kD1r, 40).SetOp(0, kD2r, 20).SetOp(0, kD1l, 3).SetOp(0, kRr, 8).SetOp(0, kSrr, 5);
  v.SetOp(1, kFreq, 1).SetOp(1, kDetune, 2).SetOp(1, kLevel, 10).SetOp(1, kLo, 5);
  v.SetOp(1, kHi, 2).SetOp(1, kKeyRate, 2).SetOp(1, kAr, 55).SetOp(1, kAmpmod, 1);
  v.SetOp(1, kD1r, 35).SetOp(1, kD2r, 25).SetOp(1, kD1l, 4).SetOp(1, kRr, 9).SetOp(1, kSrr, 6);
  v.SetOp(1, kForm, 1);
  // SUSTAIN is left at 0 here, so the SRR values set above have no effect on the release until a
  // test turns it on. EveryParameterIsHeard has to do so before it can hear SRR.
  v.Set(kFeedbackCode, 3)
      .Set(kGlobalLevelCode, 5)
      .Set(kTremoloCode, 2)
      .Set(kDelayCode, 5)
      .Set(kVibratoCode, 1);
  return v;
}

class FmEngineTest : public ::testing::Test {
 protected:
  // Most tests call FmStart again before each further case, so that a case does not begin with the
  // notes, voices or controllers of the one before it.
  void SetUp() override { FmStart(*engine); }

  // Posts each event at its frame and renders frames in all, from the
  // first event's sound (the latency left out); the left side, checked to
  // be the right one's too.
  std::vector<float> Render(std::vector<Timed> events, int frames, int piece = 256) {
    // The two sides are compared bit for bit, so this suits events that leave the pan at centre.
    // Tests that move the pan call RenderStereo directly.
    std::vector<float> both = RenderStereo(std::move(events), frames, piece);
    std::vector<float> left(static_cast<size_t>(frames));
    int differing = 0;
    for (int i = 0; i < frames; ++i) {
      left[i] = both[2 * i];
      // Differences are counted and checked once after the loop, so a fault gives one message with
      // its extent instead of one for each frame.
      differing += both[2 * i] != both[2 * i + 1];
    }
    EXPECT_EQ(differing, 0) << "frames whose two sides differ";
    return left;
  }

  // Both sides, interleaved, the latency left out.
  std::vector<float> RenderStereo(std::vector<Timed> events, int frames, int piece = 256) {
    // The engine's sound comes out this many frames after the event that caused it. The render
    // runs longer by that amount and the same number of frames is dropped from the front, so index
    // n of the result lines up with an event at frame n.
    const int latency = FmLatencyFrames(*engine);
    // The sort must be stable: events at the same frame keep the order of the list. A voice stored
    // at frame 0 has to stay ahead of a note on at frame 0, and a sequence of controllers has to
    // arrive as written.
    std::stable_sort(events.begin(), events.end(),
                     [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
    frames += latency;
    std::vector<float> stereo(2 * static_cast<size_t>(frames));
    size_t next = 0;
    for (int done = 0; done < frames;) {
      while (next < events.size() && events[next].frame <= done)
        EXPECT_TRUE(FmPost(*engine, events[next++].event));
      int n = std::min(piece, frames - done);
      // Pieces are cut short at the next event, so that each event is posted just before the
      // buffer that begins at its frame. The loop above has posted whatever was due, so the next
      // frame is later than done and n is at least 1. Events beyond the rendered length are not
      // posted at all.
      if (next < events.size()) n = std::min(n, events[next].frame - done);
      FmRender(*engine, stereo.data() + 2 * done, n);
      done += n;
    }
    stereo.erase(stereo.begin(), stereo.begin() + 2 * latency);
    return stereo;
  }

  // The voice in memory 0 holding note on channel 1 for holdSeconds.
  std::vector<float> Play(const Voice& v, int note, double holdSeconds, double seconds,
                          int velocity = 127) {
    // With a hold longer than the render, as in a hold of 1 s and a length of 0.4 s, the note off
    // lies past the end and is not posted, so the note is held throughout. Many tests rely on this
    // to measure a steady tone.
    return Render({{0, MakeFmStoreVoice(0, v.bytes)},
                   {0, MakeFmNoteOn(0, note, velocity)},
                   {Frames(holdSeconds), MakeFmNoteOff(0, note)}},
                  Frames(seconds));
  }

  // GoogleTest builds a new fixture for each test, so each test has an engine of its own.
  FmEngineHandle engine = MakeFmEngine();
};

// A Blackman-Harris window of n points, kept for the next call.
const std::vector<double>& Window(int n) {
  // The static vector is rebuilt whenever n changes, so a returned reference has the requested
  // size only until a call with another n. It is shared without a lock and is meant for the test's
  // own thread.
  static std::vector<double> window;
  if (static_cast<int>(window.size()) != n) {
    window.resize(n);
    for (int i = 0; i < n; ++i) {
      // Dividing by n - 1 puts the first and last points at the two ends of the window, which
      // makes it symmetric. It needs n of at least 2.
      const double t = 2 * std::numbers::pi * i / (n - 1);
      window[i] =
          0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    }
  }
  return window;
}

// Amplitude of the component at hz in x[from, from + n): the window and one
// Goertzel pass, scaled so that a sine of amplitude A reads A.
double AmplitudeAt(const std::vector<float>& x, int from, int n, double hz) {
  // The frequency need not lie on a bin, since the Goertzel recurrence works for any w. The caller
  // must keep from + n within x, as nothing here checks it; several tests place their window so
  // that it ends exactly on the last rendered frame.
  const std::vector<double>& window = Window(n);
  const double w = 2 * std::numbers::pi * hz / kSampleRate;
  const double coefficient = 2 * std::cos(w);
  double s1 = 0, s2 = 0, windowSum = 0;
  for (int i = 0; i < n; ++i) {
    windowSum += window[i];
    const double s = x[from + i] * window[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // The last two states of the recurrence hold the whole sum: these two lines turn them into the
  // real and imaginary parts of the spectrum at w, up to a phase that the magnitude discards.
  const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  // A real sine splits evenly between its positive and negative frequency, so the factor 2
  // restores its amplitude. Dividing by the window's sum undoes the loss from the taper.
  return 2 * std::sqrt(re * re + im * im) / windowSum;
}

// The amplitude of a steady sine at hz, sample by sample, from the sample
// and its two neighbours: A^2 = x^2 + ((x[n+1] - x[n-1]) / (2 sin w))^2.
std::vector<double> SineEnvelope(const std::vector<float>& x, double hz) {
  // For x[n] = A sin(wn) the neighbours differ by 2 A cos(wn) sin w, so dividing by 2 sin w leaves
  // A cos(wn), and its square plus x[n] squared is A squared. This holds while the amplitude
  // hardly changes over three samples. The first and last entries have no two neighbours and stay
  // 0.
  const double twoSin = 2 * std::sin(2 * std::numbers::pi * hz / kSampleRate);
  std::vector<double> a(x.size(), 0.0);
  for (size_t n = 1; n + 1 < x.size(); ++n) {
    const double q = (x[n + 1] - x[n - 1]) / twoSin;
    a[n] = std::sqrt(x[n] * x[n] + q * q);
  }
  return a;
}

// Gives -1 when the level is not reached, which the callers check before using the result as an
// index. The start must not be negative, as it is converted to an unsigned index.
int FirstAtOrAbove(const std::vector<double>& a, double level, int from = 0) {
  for (size_t n = from; n < a.size(); ++n)
    if (a[n] >= level) return static_cast<int>(n);
  return -1;
}

// The largest step between neighbouring samples, used to find clicks. A sine of amplitude A moves
// by at most A times w per sample, with w its phase step, so the tests build their limits from
// that product. The start is raised to 1 because each step needs the sample before it.
double MaxJump(const std::vector<float>& x, int from, int to) {
  double jump = 0;
  for (int n = std::max(from, 1); n < to; ++n)
    jump = std::max(jump, std::abs(static_cast<double>(x[n]) - x[n - 1]));
  return jump;
}

double Peak(const std::vector<float>& x, int from, int to) {
  double peak = 0;
  for (int n = from; n < to; ++n) peak = std::max(peak, std::abs(static_cast<double>(x[n])));
  return peak;
}

// The output stage's DC blocker: what it passes of a sine at hz, and the
// mix before it (its inverse), for the tests of a wave's shape.
double BlockerGain(double hz) {
  // The gain of a first-order high-pass at its corner frequency is 1 over the square root of 2 and
  // approaches 1 well above it. Low notes lose a little through the blocker, so tests that measure
  // them closely scale the expected amplitude by this.
  return hz / std::hypot(hz, kFmDcBlockerHz);
}

std::vector<float> BeforeBlocker(const std::vector<float>& y) {
  const double pole = std::exp(-2 * std::numbers::pi * kFmDcBlockerHz / kSampleRate);
  std::vector<float> x(y.size());
  // The blocker computes y[n] = x[n] - x[n-1] + pole * y[n-1]. Solved for x[n], that is a running
  // sum of y[n] - pole * y[n-1]. Both states start at zero, so y must begin in silence, at the
  // start of a render and not in the middle of a note. The sum is kept in double to limit the
  // rounding it gathers.
  double in = 0, out = 0;
  for (size_t n = 0; n < y.size(); ++n) {
    in += y[n] - pole * out;
    out = y[n];
    x[n] = static_cast<float>(in);
  }
  return x;
}

// The last sample above -100 dB of full scale.
int LastAudible(const std::vector<float>& x) {
  // A wholly silent input also gives 0, so ReleaseEndsTheNote checks that the result lies after
  // the note off.
  int last = 0;
  for (int n = 0; n < static_cast<int>(x.size()); ++n)
    if (std::abs(x[n]) > 1e-5f) last = n;
  return last;
}

// ---- Pitch and spectrum --------------------------------------------------------

struct PureCase {
  int note, freq, coarse;
  double ratio;
};

// Shows both that the tone is at the right frequency and that nothing else stands beside it. Ratio
// is the expected multiple of the note's pitch: FREQ 0 gives half, FREQ 1 the pitch itself, and
// COARSE 1 with FREQ 1 four times, so note 57 at 220 Hz is looked for at 880 Hz.
TEST_F(FmEngineTest, SilentModulatorGivesAPureSineAtTheOperatorsPitch) {
  const PureCase cases[] = {{69, 1, 0, 1}, {60, 1, 0, 1},   {57, 0, 0, 0.5}, {57, 2, 0, 2},
                            {45, 3, 0, 3}, {48, 15, 0, 15}, {57, 1, 1, 4}};
  for (const PureCase& c : cases) {
    SCOPED_TRACE("note " + std::to_string(c.note) + " FREQ " + std::to_string(c.freq) + " COARSE " +
                 std::to_string(c.coarse));
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kFreq, c.freq).SetOp(kFmCarrier, kCoarse, c.coarse);
    const std::vector<float> x = Play(v, c.note, 1, 0.4);
    const double hz = NoteHz(c.note) * c.ratio;
    // The window runs from 0.2 s to 0.3 s of a render of 0.4 s, well after the attack and before
    // the end.
    const int from = Frames(0.2), n = 4800;  // 10 Hz bins
    const double main = AmplitudeAt(x, from, n, hz);
    EXPECT_NEAR(main, kFullPeak, 0.01 * kFullPeak);
    double worst = 0, worstHz = 0;
    for (int k = 0; k <= 2400; ++k) {
      const double binHz = 10.0 * k;
      // Most of these pitches do not fall on a 10 Hz bin, so the tone is skipped by distance and
      // not by index. The window's main lobe reaches 4 bins to each side; 60 Hz is 6 bins, which
      // leaves some margin.
      if (std::abs(binHz - hz) <= 60) continue;  // the window's main lobe
      const double a = AmplitudeAt(x, from, n, binHz);
      if (a > worst) worst = a, worstHz = binHz;
    }
    EXPECT_LE(Db(worst / main), -40) << "strongest other component at " << worstHz << " Hz";
  }
}

TEST_F(FmEngineTest, DetuneRaisesThePitchByTwoCentsAStep) {
  for (const int detune : {0, 1, 7, 15}) {
    SCOPED_TRACE("DETUNE " + std::to_string(detune));
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kDetune, detune);
    const std::vector<float> x = Play(v, 69, 2, 1.1);
    // Upward zero crossings between 0.1 s and 1.1 s, placed between samples.
    double first = -1, last = -1;
    int crossings = 0;
    for (int n = Frames(0.1); n < static_cast<int>(x.size()); ++n) {
      if (x[n - 1] < 0 && x[n] >= 0) {
        // x[n-1] is negative and x[n] is not, so the straight line between them crosses zero at
        // this fraction. With -0.1 and 0.3 the fraction is -0.1 / -0.4 = 0.25, a quarter of the
        // way from n - 1 to n.
        const double t = n - 1 + x[n - 1] / (x[n - 1] - x[n]);
        if (first < 0) first = t;
        last = t;
        ++crossings;
      }
    }
    // Counting crossings includes both ends, so there is one period fewer than crossings.
    // Averaging over about 440 periods is what allows a tolerance of 0.05 cents. DETUNE 15 should
    // read 30 cents, about 447.7 Hz.
    const double hz = (crossings - 1) * kSampleRate / (last - first);
    EXPECT_NEAR(1200 * std::log2(hz / 440.0), 2.0 * detune, 0.05);
  }
}

// Phase modulation puts components at 220 plus and minus multiples of 660. Those below zero are
// heard at their positive mirror: 220 - 660 = -440 sounds at 440, and 220 - 1320 = -1100 at 1100.
// The modulator is not mixed into the output itself, so 660 Hz is among the places that must stay
// empty.
TEST_F(FmEngineTest, ModulatorLevelAddsSidebandsAtCarrierPlusMinusMultiplesOfModulator) {
  // Carrier 220 Hz, modulator 660 Hz: sidebands at 880, 440, 1540, 1100 Hz.
  const double sidebands[] = {880, 440, 1540, 1100};
  const double elsewhere[] = {330, 550, 660, 770, 990};
  std::vector<double> previous(4, 0.0);
  // The order matters: stored levels go from silent to loud, and each amplitude is compared with
  // the one from the level before, kept in previous.
  for (const int level : {99, 70, 50, 35}) {
    SCOPED_TRACE("modulator LEVEL stored " + std::to_string(level));
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmModulator, kFreq, 3).SetOp(kFmModulator, kLevel, level);
    const std::vector<float> x = Play(v, 57, 1, 0.4);
    const int from = Frames(0.2), n = 4800;
    const double carrier = AmplitudeAt(x, from, n, 220);
    for (int k = 0; k < 4; ++k) {
      const double a = AmplitudeAt(x, from, n, sidebands[k]);
      if (level == 99) {
        EXPECT_LE(Db(a / carrier), -40) << sidebands[k] << " Hz";
      } else if (k < 2 || level <= 35) {  // the second pair shows once the index is large
        EXPECT_GT(Db(a / carrier), -40) << sidebands[k] << " Hz";
        EXPECT_GT(a, previous[k] * 1.5) << sidebands[k] << " Hz grows with the level";
      }
      previous[k] = a;
    }
    for (const double hz : elsewhere)
      EXPECT_LE(Db(AmplitudeAt(x, from, n, hz) / carrier), -40) << hz << " Hz";
  }
}

// The harmonics from the third to the tenth against the fundamental, in dB.
double UpperHarmonicsDb(const std::vector<float>& x, int from, int n, double hz) {
  // The sum starts at the third harmonic because a modulator at the carrier's pitch already adds
  // some of the second without feedback. Amplitudes are added, not powers, so one strong harmonic
  // or several weak ones can raise the result.
  double sum = 0;
  for (int k = 3; k <= 10; ++k) sum += AmplitudeAt(x, from, n, hz * k);
  return Db(sum / AmplitudeAt(x, from, n, hz));
}

TEST_F(FmEngineTest, FeedbackAddsHarmonics) {
  // A light modulator at the carrier's pitch: alone it adds next to nothing
  // above the second harmonic. Fed back, it grows richer step by step up to
  // FEEDBACK 4; 5 to 7 turn toward noise, still far richer than none.
  double none = 0, previous = 0;
  for (int feedback = 0; feedback <= 7; ++feedback) {
    SCOPED_TRACE("FEEDBACK " + std::to_string(feedback));
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmModulator, kLevel, 60).Set(kFeedbackCode, feedback);
    const std::vector<float> x = Play(v, 57, 1, 0.4);
    const double upper = UpperHarmonicsDb(x, Frames(0.2), 4800, 220);
    if (feedback == 0) {
      EXPECT_LT(upper, -60);
      none = upper;
    } else if (feedback <= 4) {
      EXPECT_GT(upper, previous + 2);
    } else {
      // Above FEEDBACK 4 the harmonics no longer have to grow from step to step, so these values
      // are compared with no feedback and not with the previous one.
      EXPECT_GT(upper, none + 20);
    }
    previous = upper;
  }
}

// ---- Waveforms -------------------------------------------------------------------

TEST_F(FmEngineTest, EachFormHasTheShapeOfTheWaveformGraph) {
  const int note = 57;
  const double hz = NoteHz(note);
  // The reference sine goes through the same attack, phase and latency as the shaped wave, so the
  // two can be compared frame by frame without aligning them. The blocker is undone on both,
  // because it would shift the half waves off zero and tilt their flat parts.
  const std::vector<float> sine = BeforeBlocker(Play(SineVoice(), note, 1, 0.3));
  const std::vector<double> amplitude = SineEnvelope(sine, hz);
  struct FormCase {
    int form;
    double (*shape)(double s);
  };
  // Each shape maps the sine's value s, from -1 to 1, to the form's output: the cube, the positive
  // half, and the positive half cubed. At s = 0.5 they give 0.125, 0.5 and 0.125.
  const FormCase cases[] = {
      {1, [](double s) { return s * s * s; }},
      {2, [](double s) { return s > 0 ? s : 0.0; }},
      {3, [](double s) { return s > 0 ? s * s * s : 0.0; }},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE("FORM " + std::to_string(c.form));
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kForm, c.form);
    const std::vector<float> x = BeforeBlocker(Play(v, note, 1, 0.3));
    int zeros = 0;
    for (int n = Frames(0.2); n < Frames(0.25); ++n) {
      const double a = amplitude[n];
      ASSERT_NEAR(a, kFullPeak, 0.01 * kFullPeak);
      // Dividing the sine by its measured amplitude recovers s, and multiplying the shape by that
      // amplitude puts it back in output units.
      ASSERT_NEAR(x[n], a * c.shape(sine[n] / a), 1e-3 * a) << "frame " << n;
      if (c.form >= 2 && sine[n] < 0) {
        ASSERT_NEAR(x[n], 0.0f, 1e-5) << "frame " << n;  // the negative half is flat
        ++zeros;
      }
    }
    if (c.form >= 2) {
      // In 0.05 s a 220 Hz note has 11 periods, with the sine negative for about half of the 2400
      // frames. Asking for more than a third makes sure that the flat half was really tested.
      EXPECT_GT(zeros, Frames(0.05) / 3);
    }
  }
}

// ---- Envelope --------------------------------------------------------------------

TEST_F(FmEngineTest, AttackAtRate63IsAtFullLevelWithin2Ms) {
  // Low, middle and high keys with rate scaling at both ends, since neither may slow the fastest
  // attack. Two milliseconds are 96 frames, and the lower limit of 8 frames rules out a start that
  // jumps straight to full level.
  for (const int note : {36, 60, 96}) {
    for (const int rate : {0, 3}) {
      SCOPED_TRACE("note " + std::to_string(note) + " RATE " + std::to_string(rate));
      FmStart(*engine);
      Voice v = SineVoice();
      v.SetOp(kFmCarrier, kKeyRate, rate);
      const std::vector<float> x = Play(v, note, 1, 0.1);
      const std::vector<double> a = SineEnvelope(x, NoteHz(note));
      const int reached = FirstAtOrAbove(a, 0.99 * kFullPeak);
      ASSERT_GE(reached, 0);
      EXPECT_LE(reached, Frames(0.002));
      EXPECT_GT(reached, 8) << "a ramp, not a step";
    }
  }
}

// Where the amplitude first passes level from start on, between samples.
double CrossingTime(const std::vector<double>& a, double level, int start, bool rising) {
  for (size_t n = start + 1; n < a.size(); ++n) {
    const bool passed = rising ? a[n] >= level : a[n] < level;
    // The same formula serves both directions. Rising from 0.4 to 0.6 through 0.5 gives -0.1 /
    // -0.2 = 0.5, and falling from 0.6 to 0.4 gives 0.1 / 0.2 = 0.5. The result is a fractional
    // frame, fine enough to tell neighbouring fast rates apart.
    if (passed) return n - 1 + (a[n - 1] - level) / (a[n - 1] - a[n]);
  }
  return -1;
}

// How a segment's duration is measured for each value of one rate.
struct RateCase {
  const char* name;
  int code;  // the carrier's field
  int top;   // its largest value
  void (*prepare)(Voice& v);
  double startSeconds;  // measured from here: the note start or the note off
  double dropDb;        // until the amplitude has fallen this far below full (attack: risen to)
  double (*seconds)(int value);  // the mapping's time for the whole segment
  double share;                  // of that time the measure needs at most
};

TEST_F(FmEngineTest, EachRateShortensItsSegmentStepByStep) {
  constexpr double kHold = 0.05;
  constexpr int kNote = 93;  // high, so the amplitude reads well while it moves fast
  // Each preparation leaves the rate under test in charge. D1L 15 gives the first decay far to
  // fall, D1L 1 hands over early to the second decay, and SUSTAIN with RR 0 means that just SRR
  // can end the note in time. A share of 12 / 96 is the part of a 96 dB fall that a 12 dB drop
  // takes.
  const RateCase cases[] = {
      {"AR", OnOperator(kFmCarrier, kAr), 63, [](Voice&) {}, 0, 6, FmAttackSeconds, 1},
      {"D1R", OnOperator(kFmCarrier, kD1r), 63, [](Voice& v) { v.SetOp(kFmCarrier, kD1l, 15); }, 0,
       1, FmDecaySeconds, 1 / 96.0},
      {"D2R", OnOperator(kFmCarrier, kD2r), 63, [](Voice& v) { v.SetOp(kFmCarrier, kD1l, 1); }, 0,
       4, FmDecaySeconds, 1 / 96.0},
      {"RR", OnOperator(kFmCarrier, kRr), 15, [](Voice&) {}, kHold, 12, FmReleaseSeconds,
       12 / 96.0},
      {"SRR with SUSTAIN", OnOperator(kFmCarrier, kSrr), 15,
       [](Voice& v) { v.Set(kSustainCode, 1).SetOp(kFmCarrier, kRr, 0); }, kHold, 12,
       FmReleaseSeconds, 12 / 96.0},
  };
  for (const RateCase& c : cases) {
    const bool attack = c.code == OnOperator(kFmCarrier, kAr);
    // An exact comparison is sound here, because the table stores the same constant.
    const bool release = c.startSeconds == kHold;
    double previous = 1e30;
    // Rate 0 of a decay holds (FmEngineTest.RateZeroOfADecayHolds).
    for (int value = std::isinf(c.seconds(0)) ? 1 : 0; value <= c.top; ++value) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(value));
      FmStart(*engine);
      Voice v = SineVoice();
      c.prepare(v);
      // Set after the preparation, so that the value under test is the one that stays if both
      // write the same field.
      v.Set(c.code, value);
      // The length follows the rate: slow values get a long render and fast ones a short one, with
      // half as much again as the mapping says is needed plus 0.1 s. For cases other than the
      // releases the hold of 100 s lies past the end, so the note off is not sent.
      const double seconds = 0.05 + kHold + 1.5 * c.share * c.seconds(value);
      const std::vector<double> a =
          SineEnvelope(Play(v, kNote, release ? kHold : 100, seconds), NoteHz(kNote));
      // A drop of 6 dB puts the level at about half the full peak, and one of 12 dB at about a
      // quarter. For the attack the same level is met on the way up.
      const double level = kFullPeak * std::pow(10.0, -c.dropDb / 20);
      // The decays count from the attack's peak.
      int start = Frames(c.startSeconds);
      if (!attack && !release) start = FirstAtOrAbove(a, 0.995 * kFullPeak);
      ASSERT_GE(start, 0);
      const double at = CrossingTime(a, level, start, attack);
      ASSERT_GT(at, 0) << "not reached";
      // Strictly shorter for each step, so two neighbouring values that gave the same time would
      // fail. The starting value of 1e30 lets the first measured value through.
      EXPECT_LT(at - start, previous);
      previous = at - start;
    }
  }
}

TEST_F(FmEngineTest, ReleaseEndsTheNote) {
  for (const int rr : {15, 11, 7}) {
    SCOPED_TRACE("RR " + std::to_string(rr));
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kRr, rr);
    const int off = Frames(0.1), limit = off + Frames(FmReleaseSeconds(rr) + 0.01);
    // The blocker's tail settles within a tenth of a second more.
    std::vector<float> x = Play(v, 60, 0.1, 0.1 + FmReleaseSeconds(rr) + 0.15);
    // The blocker's slow settling would otherwise count as sound after the note has ended, so the
    // end of the release is looked for in the mix before it.
    const int last = LastAudible(BeforeBlocker(x));
    EXPECT_GT(last, off);
    EXPECT_LT(last, limit);
    EXPECT_FALSE(FmSounding(*engine));
    EXPECT_LT(MaxJump(x, off, last + 2),
              kFullPeak * 2 * std::numbers::pi * NoteHz(60) / kSampleRate);
  }
}

TEST_F(FmEngineTest, SustainSwitchChoosesWhichReleaseRateCounts) {
  struct Case {
    int sustain, changedCode;
  };
  const Case cases[] = {{0, OnOperator(kFmCarrier, kSrr)}, {1, OnOperator(kFmCarrier, kRr)}};
  for (const Case& c : cases) {
    Voice v = SineVoice();
    v.Set(kSustainCode, c.sustain).SetOp(kFmCarrier, kRr, 9).SetOp(kFmCarrier, kSrr, 9);
    FmStart(*engine);
    const std::vector<float> before = Play(v, 60, 0.1, 0.6);
    v.Set(c.changedCode, 3);
    FmStart(*engine);
    // The outputs are compared bit for bit: with SUSTAIN off a changed SRR must not alter a single
    // sample, and with it on the same goes for RR. This needs a restarted engine to render the
    // same events identically.
    EXPECT_EQ(Play(v, 60, 0.1, 0.6), before) << "SUSTAIN " << c.sustain;
  }
}

// ---- Levels ------------------------------------------------------------------------

TEST_F(FmEngineTest, LevelsFallStepByStepAndOnlyStored99IsSilent) {
  // Carrier levels run from loud to silent and must fall at each of the 100 stored values, so
  // previous starts very high. The peak is read over 0.05 s, 22 periods of 440 Hz, which is enough
  // for a sample to land close to the crest.
  double previous = 1e9;
  for (int level = 0; level <= 99; ++level) {
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kLevel, level);
    const std::vector<float> x = Play(v, 69, 1, 0.15);
    const double peak = Peak(x, Frames(0.1), Frames(0.15));
    if (level == 0) {
      EXPECT_NEAR(peak, kFullPeak, 0.005 * kFullPeak);
    }
    if (level == 99) {
      // Exactly zero: the silent level must not leave even a tiny residue in the output.
      EXPECT_EQ(peak, 0.0);
    } else {
      EXPECT_LT(peak, previous) << "LEVEL stored " << level;
    }
    previous = peak;
  }
  // The global LEVEL rises with its value, so the comparison is turned round. Starting from 0
  // means that global LEVEL 0 must already sound, and the limit of -30 dB keeps it clearly
  // audible.
  previous = 0;
  for (int global = 0; global <= 7; ++global) {
    FmStart(*engine);
    Voice v = SineVoice();
    v.Set(kGlobalLevelCode, global);
    const double peak = Peak(Play(v, 69, 1, 0.15), Frames(0.1), Frames(0.15));
    EXPECT_GT(peak, previous) << "global LEVEL " << global;
    EXPECT_GT(Db(peak / kFullPeak), -30) << "global LEVEL " << global << " is never silent";
    previous = peak;
  }
  // After the loop previous holds the peak at global LEVEL 7, which has to be the full one.
  EXPECT_NEAR(previous, kFullPeak, 0.005 * kFullPeak);
}

// The same voice is drawn by the editor and played by the engine, and the two are compared. Rows
// count downward, so an end drawn at row 129 stands 6 pixels above the middle row 135, and the
// note there must be 3 dB louder than middle C.
TEST_F(FmEngineTest, KeyScalingFollowsTheEditorsGraph) {
  // Each graph pixel an end stands above the middle row is half a dB at that
  // end's note, two octaves from middle C.
  constexpr int kCarrierDrop = 190, kMiddleRow = 135;
  for (int value = 0; value <= 15; ++value) {
    for (const bool low : {true, false}) {
      SCOPED_TRACE(std::string(low ? "LO " : "HI ") + std::to_string(value));
      Voice v = SineVoice();
      v.SetOp(kFmCarrier, kLevel, 40);  // room above for the boosts
      v.SetOp(kFmCarrier, kLo, low ? value : 8).SetOp(kFmCarrier, kHi, low ? 3 : value);
      ResetAllState();
      // The graph is drawn from the edit buffer while the engine reads the voice it is sent, so
      // both must be given the same bytes. The buffer is filled after ResetAllState, which would
      // otherwise undo it.
      std::memcpy(EditBuffer().bytes, v.bytes, kFmVoiceBytes);
      DrawKeyScalingGraph(kCarrier);
      // Reads one pixel column at the chosen end of the graph. std::stoi takes the number at the
      // start of the text, and the carrier's vertical offset is then taken away to get a row of
      // the graph itself.
      const std::string rows = WhiteRows(low ? 50 : 136, kCarrierDrop + 106, kCarrierDrop + 164);
      ASSERT_FALSE(rows.empty());
      const int row = std::stoi(rows) - kCarrierDrop;
      const int endNote = low ? 36 : 84;
      FmStart(*engine);
      const double middle = Peak(Play(v, 60, 1, 0.3), Frames(0.2), Frames(0.3));
      FmStart(*engine);
      const double end = Peak(Play(v, endNote, 1, 0.3), Frames(0.2), Frames(0.3));
      EXPECT_NEAR(Db(end / middle), 0.5 * (kMiddleRow - row), 0.1);
    }
  }
}

// ---- Notes: polyphony, stealing, routing -------------------------------------------

// A chord of kFmPolyphony notes a whole tone apart from note 36, 64 frames
// apart, quiet so that the first note, low and loud, would click if cut.
constexpr int kLoudNote = 24, kQuiet = 30;
constexpr int kSpareNote = 84;  // the note that asks for one slot more

// Apart from the loud first note, note i lies at 36 + 2i: 38, 40 and so on. A chord of up to 24
// notes thus stays below the spare note 84, which must not share a pitch with it, or their
// amplitudes could not be told apart.
int ChordNote(int i) {
  return i == 0 ? kLoudNote : 36 + 2 * i;
}

// Amplitude goes with the square of the velocity. Velocity 64 gives about a quarter of the full
// peak, and the quiet velocity 30 about 0.056 of it.
double VelocityAmplitude(int velocity) {
  return kFullPeak * (velocity / 127.0) * (velocity / 127.0);
}

double ChordAmplitude(int i) {
  return VelocityAmplitude(i == 0 ? 127 : kQuiet);
}

// The voice comes first and the loud, oldest note second; StolenNoteFadesOutWithinItsFadeTime
// removes that note by its place in this list. The 64 frames between starts leave no doubt about
// which note is older.
std::vector<Timed> Chord(const Voice& v) {
  std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}};
  for (int i = 0; i < kFmPolyphony; ++i)
    events.push_back({i * 64, MakeFmNoteOn(0, ChordNote(i), i == 0 ? 127 : kQuiet)});
  return events;
}

// The steepest the chord and the spare note together can move between
// samples, with room for the ramps of note starts.
double SmoothBound() {
  // A sine of amplitude A moves by at most A times its phase step per sample. Adding these for the
  // spare note and each chord note assumes that all are at their steepest together, so the real
  // sum stays below it. The factor 1.2 and the last term leave room for the attacks.
  double bound =
      VelocityAmplitude(kQuiet) * 2 * std::numbers::pi * NoteHz(kSpareNote) / kSampleRate;
  for (int i = 0; i < kFmPolyphony; ++i)
    bound += ChordAmplitude(i) * 2 * std::numbers::pi * NoteHz(ChordNote(i)) / kSampleRate;
  return 1.2 * bound + VelocityAmplitude(kQuiet) / 20;
}

TEST_F(FmEngineTest, SixteenNotesAtOnceAndMoreStealTheOldestSmoothly) {
  static_assert(kFmPolyphony >= 16);
  std::vector<Timed> events = Chord(SineVoice());
  events.push_back({Frames(1.1), MakeFmNoteOn(0, kSpareNote, kQuiet)});
  const std::vector<float> x = Render(events, Frames(2.2));
  // A full second is needed to separate the low notes: at the bottom of the chord a whole tone is
  // only some 9 Hz.
  const int n = Frames(1);  // 1 Hz bins
  for (int i = 0; i < kFmPolyphony; ++i) {
    // The lowest notes lose a little in the DC blocker, so the expected amplitude takes its gain
    // into account.
    const double expected = ChordAmplitude(i) * BlockerGain(NoteHz(ChordNote(i)));
    EXPECT_NEAR(AmplitudeAt(x, Frames(0.05), n, NoteHz(ChordNote(i))), expected, 0.03 * expected)
        << "note " << ChordNote(i) << " before the steal";
    if (i > 0) {
      EXPECT_NEAR(AmplitudeAt(x, Frames(1.15), n, NoteHz(ChordNote(i))), expected, 0.06 * expected)
          << "note " << ChordNote(i) << " after the steal";
    }
  }
  EXPECT_LT(AmplitudeAt(x, Frames(1.15), n, NoteHz(kLoudNote)), 1e-4) << "the oldest yielded";
  EXPECT_NEAR(AmplitudeAt(x, Frames(1.15), n, NoteHz(kSpareNote)), VelocityAmplitude(kQuiet),
              0.03 * VelocityAmplitude(kQuiet));
  EXPECT_LT(MaxJump(x, 1, static_cast<int>(x.size())), SmoothBound());
  // Checks the test itself. A sudden cut of the loud note could jump by up to its amplitude, so
  // the limit must lie well below that or the check above would prove nothing.
  EXPECT_LT(SmoothBound(), ChordAmplitude(0) / 4) << "a cut would show";
}

// Two notes are let go 20 ms apart and then one more is struck. The order of yielding is the first
// released note, ahead of the later released one and ahead of the oldest note still held.
TEST_F(FmEngineTest, OldestReleasedNoteYieldsBeforeTheOldestHeld) {
  Voice v = SineVoice();
  v.SetOp(kFmCarrier, kRr, 0);  // still sounding long after its release
  std::vector<Timed> events = Chord(v);
  events.push_back({Frames(0.1), MakeFmNoteOff(0, ChordNote(5))});
  events.push_back({Frames(0.12), MakeFmNoteOff(0, ChordNote(9))});
  events.push_back({Frames(0.2), MakeFmNoteOn(0, kSpareNote, kQuiet)});
  const std::vector<float> x = Render(events, Frames(1.3));
  auto at = [&](double hz) { return AmplitudeAt(x, Frames(0.25), Frames(1), hz); };
  EXPECT_GT(at(NoteHz(ChordNote(0))), 0.9 * ChordAmplitude(0)) << "the oldest, held, stays";
  EXPECT_LT(at(NoteHz(ChordNote(5))), 1e-4) << "the first released yields";
  // The later released note is already fading at RR 0, so half of its amplitude is enough to show
  // that it was not taken.
  EXPECT_GT(at(NoteHz(ChordNote(9))), 0.5 * ChordAmplitude(9)) << "the later released sounds";
  EXPECT_GT(at(NoteHz(kSpareNote)), 0.9 * VelocityAmplitude(kQuiet));
  EXPECT_LT(MaxJump(x, 1, static_cast<int>(x.size())), SmoothBound());
}

TEST_F(FmEngineTest, StolenNoteFadesOutWithinItsFadeTime) {
  // The same chord with and without its oldest note; the spare note plays a
  // silent voice, so the difference is the stolen note alone.
  Voice silent = SineVoice();
  silent.SetOp(kFmCarrier, kLevel, 99);
  // The extra 7 frames put the steal at frame 9607, away from the multiples of 100 at which the
  // render's pieces would otherwise begin.
  const int steal = Frames(0.2) + 7;
  auto chord = [&](bool withOldest) {
    std::vector<Timed> events = Chord(SineVoice());
    // Removes the note on of the oldest note, which follows the stored voice in the list. That
    // leaves one slot free, so the spare note takes nothing away in this render.
    if (!withOldest) events.erase(events.begin() + 1);
    events.push_back({0, MakeFmStoreVoice(1, silent.bytes)});
    events.push_back({0, MakeFmChannelMemory(1, 1)});
    events.push_back({steal, MakeFmNoteOn(1, kSpareNote, 127)});
    return events;
  };
  const std::vector<float> all = BeforeBlocker(Render(chord(true), Frames(0.3), 100));
  FmStart(*engine);
  const std::vector<float> others = BeforeBlocker(Render(chord(false), Frames(0.3), 100));
  std::vector<float> stolen(all.size());
  // With the spare note silent, the chord's other notes are the same in both renders and cancel,
  // which leaves the stolen note with its fade.
  for (size_t i = 0; i < all.size(); ++i) stolen[i] = all[i] - others[i];
  EXPECT_GT(Peak(stolen, steal - Frames(0.05), steal), 0.9 * ChordAmplitude(0));
  // Gone, but for the rounding of sums taken in another order.
  const int gone = steal + Frames(kFmStealFadeSeconds) + kFmBlockFrames;
  EXPECT_GT(Peak(stolen, gone - Frames(0.003), gone - Frames(0.002)), 1e-3) << "a fade, not a cut";
  EXPECT_LT(Peak(stolen, gone, static_cast<int>(stolen.size())), 1e-5);
  EXPECT_LT(
      MaxJump(stolen, steal - 100, steal + 200),
      ChordAmplitude(0) * (2 * std::numbers::pi * NoteHz(kLoudNote) / kSampleRate + 1.0 / 40));
}

TEST_F(FmEngineTest, ChannelsPlayTheMemoryTheirProgramChose) {
  // Memory n plays n + 1 times the note's pitch.
  std::vector<Timed> setup;
  for (int m = 0; m < kFmMemories; ++m) {
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kFreq, m + 1);
    setup.push_back({0, MakeFmStoreVoice(m, v.bytes)});
  }
  struct Case {
    int program;  // -1: none sent
    int channel;
    int memory;  // -1: silent
  };
  // Programs 100, 101, 102 and 104 choose memories 0, 1, 2 and 4, while 99, 105 and 0 choose none
  // and silence the channel. The two cases without a program show that a channel plays memory 0
  // until told otherwise.
  const Case cases[] = {{-1, 0, 0},  {-1, 9, 0},  {100, 3, 0},  {102, 3, 2}, {104, 15, 4},
                        {101, 1, 1}, {99, 1, -1}, {105, 6, -1}, {0, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("program " + std::to_string(c.program) + " on channel " +
                 std::to_string(c.channel + 1));
    FmStart(*engine);
    std::vector<Timed> events = setup;
    if (c.program >= 0)
      events.push_back({0, MakeFmChannelMemory(c.channel, MemoryOfProgram(c.program))});
    events.push_back({0, MakeFmNoteOn(c.channel, 45, 127)});
    const std::vector<float> x = Render(events, Frames(0.3));
    if (c.memory < 0) {
      EXPECT_EQ(Peak(x, 0, static_cast<int>(x.size())), 0.0);
      continue;
    }
    for (int m = 0; m < kFmMemories; ++m) {
      // Each memory is recognised by its pitch, as memory m sounds at m + 1 times 110 Hz. The
      // window of 9600 frames from 0.1 s ends exactly at the render's 0.3 s, so the two lengths
      // must be changed together.
      const double a = AmplitudeAt(x, Frames(0.1), 9600, NoteHz(45) * (m + 1));
      if (m == c.memory) {
        EXPECT_NEAR(a, kFullPeak, 0.02 * kFullPeak);
      } else {
        EXPECT_LT(a, 0.01 * kFullPeak) << "memory " << m;
      }
    }
  }
}

TEST_F(FmEngineTest, AVoiceStoredToTheMemoryOfAHeldNoteReachesItWithoutAClick) {
  // Note 45 held on memory 0 and, for the first case, a note on memory 1
  // beside it; the edit comes mid-buffer at `edit`.
  struct EditCase {
    const char* what;
    void (*change)(Voice& v);
    double hz;       // in multiples of the note's pitch: where the change is heard
    double atLeast;  // its amplitude after the edit
  };
  const EditCase cases[] = {
      {"carrier FREQ 1 to 3", [](Voice& v) { v.SetOp(kFmCarrier, kFreq, 3); }, 3, 0.95 * kFullPeak},
      {"carrier LEVEL stored 0 to 12", [](Voice& v) { v.SetOp(kFmCarrier, kLevel, 12); }, 1,
       0.95 * kFullPeak * std::pow(10.0, -9.0 / 20)},
      {"modulator LEVEL stored 99 to 40", [](Voice& v) { v.SetOp(kFmModulator, kLevel, 40); }, 2,
       0.1 * kFullPeak},
      {"FEEDBACK 0 to 4 under a modulator at 40",
       [](Voice& v) { v.SetOp(kFmModulator, kLevel, 40).Set(kFeedback, 4); }, 3, 0.01 * kFullPeak},
  };
  const int edit = Frames(0.2) + 13;
  const double base = NoteHz(45);
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    Voice before = SineVoice(), after = SineVoice();
    c.change(after);
    // Picks out the first case by its address, which works because the loop takes the cases by
    // reference. Only this case adds the second note: it sounds at twice the base pitch, clear of
    // the edited carrier, which moves to three times.
    const bool other = &c == &cases[0];
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, before.bytes)},
                                 {0, MakeFmNoteOn(0, 45, 127)},
                                 {edit, MakeFmStoreVoice(0, after.bytes)}};
    if (other) {
      events.push_back({0, MakeFmStoreVoice(1, before.bytes)});
      events.push_back({0, MakeFmChannelMemory(1, 1)});
      events.push_back({0, MakeFmNoteOn(1, 57, 127)});
    }
    const std::vector<float> x = Render(events, Frames(0.5));
    EXPECT_GE(AmplitudeAt(x, Frames(0.3), 4800, c.hz * base), c.atLeast) << "the edit is heard";
    // The LEVEL edit is measured at the note's own pitch, where there is sound before the edit as
    // well, so the check for silence beforehand does not apply to it.
    if (c.hz != 1) {
      EXPECT_LT(AmplitudeAt(x, Frames(0.05), 4800, c.hz * base), 0.01 * c.atLeast)
          << "not before it";
    }
    if (other) {
      EXPECT_NEAR(AmplitudeAt(x, Frames(0.3), 4800, 2 * base), kFullPeak, 0.02 * kFullPeak)
          << "the note on another memory keeps its voice";
    }
    // The limit comes from the notes themselves, the steepest step well before or well after the
    // edit, because some edits make the wave steeper for good. Around the edit twice that much is
    // allowed.
    const double steady =
        std::max(MaxJump(x, Frames(0.1), Frames(0.19)), MaxJump(x, Frames(0.3), Frames(0.45)));
    EXPECT_LE(MaxJump(x, edit - 64, edit + 256), 2 * steady) << "a jump at the edit";
  }
}

TEST_F(FmEngineTest, EmptyMemoryAndNoteOffsStopWhatTheyShould) {
  // Nothing stored: silence.
  std::vector<float> x = Render({{0, MakeFmNoteOn(0, 60, 127)}}, Frames(0.1));
  EXPECT_EQ(Peak(x, 0, Frames(0.1)), 0.0);
  // A note off for another channel, or velocity 0 on the right one.
  FmStart(*engine);
  // The note off on channel 2 must leave note 60 alone, the note on with velocity 0 must end it,
  // and the all notes off without a channel must end note 64 on channel 1. The measurements below
  // lie between these events to show each effect separately.
  x = Render({{0, MakeFmStoreVoice(0, SineVoice().bytes)},
              {0, MakeFmNoteOn(0, 60, 127)},
              {0, MakeFmNoteOn(1, 64, 127)},
              {Frames(0.1), MakeFmNoteOff(2, 60)},
              {Frames(0.2), MakeFmNoteOn(0, 60, 0)},
              {Frames(0.3), MakeFmAllNotesOff()}},
             Frames(0.5));
  EXPECT_NEAR(AmplitudeAt(x, Frames(0.1), 4800, NoteHz(60)), kFullPeak, 0.02 * kFullPeak);
  EXPECT_LT(AmplitudeAt(x, Frames(0.25), 2400, NoteHz(60)), 0.01 * kFullPeak);
  EXPECT_NEAR(AmplitudeAt(x, Frames(0.25), 2400, NoteHz(64)), kFullPeak, 0.02 * kFullPeak);
  EXPECT_LT(Peak(BeforeBlocker(x), Frames(0.35), Frames(0.5)), 1e-5);
  EXPECT_FALSE(FmSounding(*engine));
}

TEST_F(FmEngineTest, QueueRefusesWhenFullAndSoundingCountsWaitingEvents) {
  EXPECT_FALSE(FmSounding(*engine));
  // Nothing is rendered while the queue fills, so it takes exactly kFmQueueSlots events and
  // refuses the next. One render empties it; the note offs meet no notes, so nothing is left
  // sounding.
  for (uint32_t i = 0; i < kFmQueueSlots; ++i) ASSERT_TRUE(FmPost(*engine, MakeFmNoteOff(0, 60)));
  EXPECT_FALSE(FmPost(*engine, MakeFmNoteOff(0, 60)));
  EXPECT_TRUE(FmSounding(*engine));
  float stereo[2 * 64];
  FmRender(*engine, stereo, 64);
  EXPECT_FALSE(FmSounding(*engine));
  EXPECT_TRUE(FmPost(*engine, MakeFmNoteOff(0, 60)));
}

TEST_F(FmEngineTest, NotesPostedFromAnotherThreadAllArriveWhileItRenders) {
  // Posted before the producer thread exists, so that just one thread at a time puts events into
  // the queue.
  ASSERT_TRUE(FmPost(*engine, MakeFmStoreVoice(0, SineVoice().bytes)));
  constexpr int kNotes = 3000, kHeld = 40;  // each note is let go 40 notes later
  // i % 48 does not repeat within 48 neighbouring values of i, and at most 41 notes are held at
  // once. Each held note therefore has a key of its own, and each note off ends exactly the note
  // it was sent for.
  auto key = [](int i) { return std::pair{i % kFmChannels, 36 + i % 48}; };
  std::atomic<bool> posted{false};
  std::thread producer([&] {
    // The last 40 rounds send note offs alone and let go of the notes still held. When the queue
    // is full the producer yields and tries again, so no event is dropped.
    for (int i = 0; i < kNotes + kHeld; ++i) {
      if (i < kNotes) {
        const auto [channel, note] = key(i);
        while (!FmPost(*engine, MakeFmNoteOn(channel, note, 100))) std::this_thread::yield();
      }
      if (i >= kHeld) {
        const auto [channel, note] = key(i - kHeld);
        while (!FmPost(*engine, MakeFmNoteOff(channel, note))) std::this_thread::yield();
      }
    }
    posted = true;
  });
  float stereo[2 * 64];
  double peak = 0;
  // Runs on after the last post until the queue is empty and the releases have ended. The limit on
  // buffers, 200000 times 64 frames, stops the loop if a note goes on sounding for good.
  for (int buffers = 0; (!posted || FmSounding(*engine)) && buffers < 200000; ++buffers) {
    FmRender(*engine, stereo, 64);
    for (const float x : stereo) peak = std::max(peak, std::abs(static_cast<double>(x)));
  }
  producer.join();
  EXPECT_FALSE(FmSounding(*engine)) << "every note off arrived and every release ended";
  EXPECT_GT(peak, 0.0);
  EXPECT_LE(peak, 1.0);
}

TEST_F(FmEngineTest, ManyLoudNotesStayWithinFullScale) {
  Voice v = RichVoice();
  v.SetOp(kFmCarrier, kLevel, 0).Set(kGlobalLevelCode, 7);
  std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}};
  for (int i = 0; i < kFmPolyphony; ++i) events.push_back({0, MakeFmNoteOn(0, 60 + i, 127)});
  const std::vector<float> x = Render(events, Frames(0.3));
  EXPECT_LE(Peak(x, 0, static_cast<int>(x.size())), 1.0);
  // The lower limit shows that the chord really was loud, since silence would also stay within
  // full scale.
  EXPECT_GT(Peak(x, 0, static_cast<int>(x.size())), 0.5);
}

// ---- Event timing and keys ---------------------------------------------------------

// Each event at its frame of one buffer.
std::vector<float> RenderOneBuffer(FmEngine& engine, const std::vector<FmEvent>& events,
                                   int frames) {
  // Unlike the fixture's renders, which split the buffer at each event, this posts everything
  // first and renders once. The engine has to place the events by their own frame inside the
  // buffer. The latency stays in the result.
  for (const FmEvent& e : events) EXPECT_TRUE(FmPost(engine, e));
  std::vector<float> stereo(2 * static_cast<size_t>(frames));
  FmRender(engine, stereo.data(), frames);
  std::vector<float> left(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) left[i] = stereo[2 * i];
  return left;
}

// Looks for the first sample that is not exactly zero and gives -1 if there is none. It is suited
// to exact timing and not to loudness.
int FirstSounding(const std::vector<float>& x) {
  for (int n = 0; n < static_cast<int>(x.size()); ++n)
    if (x[n] != 0.0f) return n;
  return -1;
}

TEST_F(FmEngineTest, EachEventTakesEffectAtItsFrameOfTheBuffer) {
  struct Case {
    int noteOnFrame, firstSample;
  };
  // A frame past the buffer falls on its last.
  const Case cases[] = {{0, 0}, {1, 1}, {100, 100}, {255, 255}, {300, 255}};
  const Voice v = SineVoice();
  for (const Case& c : cases) {
    SCOPED_TRACE("note on at frame " + std::to_string(c.noteOnFrame));
    FmStart(*engine);
    // The note's first sample is its phase 0: the sine starts one sample later.
    const std::vector<float> x = RenderOneBuffer(
        *engine, {MakeFmStoreVoice(0, v.bytes), FmAtFrame(MakeFmNoteOn(0, 69, 127), c.noteOnFrame)},
        256);
    // Heard the latency later, in the next buffer if need be.
    std::vector<float> heard = x;
    // A note on at frame 255 starts to sound after the first buffer has ended, so a second one is
    // rendered and joined to it.
    const std::vector<float> next = RenderOneBuffer(*engine, {}, 256);
    heard.insert(heard.end(), next.begin(), next.end());
    EXPECT_EQ(FirstSounding(heard), c.firstSample + 1 + FmLatencyFrames(*engine));
  }
  // An event never overtakes one posted before it.
  FmStart(*engine);
  const std::vector<float> x =
      RenderOneBuffer(*engine,
                      {MakeFmStoreVoice(0, v.bytes), FmAtFrame(MakeFmNoteOn(0, 69, 127), 100),
                       FmAtFrame(MakeFmNoteOn(0, 76, 127), 40)},
                      256);
  // The second note is marked for frame 40 but was posted after the one for frame 100. Had it been
  // played at 40, the first sound would come at 41 plus the latency.
  EXPECT_EQ(FirstSounding(x), 101 + FmLatencyFrames(*engine));
}

TEST_F(FmEngineTest, ANoteEndedBeforeItsFirstSampleIsStillHeard) {
  // Note on and note off inside one 256-frame buffer, against the same note
  // held for 10 ms.
  struct Case {
    const char* what;
    int ar, d1r, d1l;  // the carrier's
    int on, off;       // frames of the first buffer
  };
  const Case cases[] = {
      {"held sine, off a frame after on", 63, 63, 0, 10, 11},
      {"held sine, off at the same frame", 63, 63, 0, 100, 100},
      {"drum, off 10 frames after on", 63, 46, 8, 10, 20},
      {"attack of 3 ms", 58, 63, 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kAr, c.ar).SetOp(kFmCarrier, kD1r, c.d1r).SetOp(kFmCarrier, kD1l, c.d1l);
    v.SetOp(kFmCarrier, kD2r, c.d1l > 0 ? 44 : 0);
    FmStart(*engine);
    std::vector<float> x =
        RenderOneBuffer(*engine,
                        {MakeFmStoreVoice(0, v.bytes), FmAtFrame(MakeFmNoteOn(0, 69, 127), c.on),
                         FmAtFrame(MakeFmNoteOff(0, 69), c.off)},
                        256);
    const std::vector<float> rest = Render({}, Frames(0.1));
    x.insert(x.end(), rest.begin(), rest.end());
    FmStart(*engine);
    const std::vector<float> held = Play(v, 69, 0.01, 0.1);
    // The short note may be up to 6 dB weaker than the one held for 10 ms, and at most 1 dB
    // louder, so the attack has to run for a while even though the note off has already come.
    const double ratio =
        Peak(x, 0, static_cast<int>(x.size())) / Peak(held, 0, static_cast<int>(held.size()));
    EXPECT_GT(Db(ratio), -6);
    EXPECT_LT(Db(ratio), 1);
  }
}

// In the first case the key is struck twice, so the note off at 0.6 s ends just one of the two
// strikes and the note sounds on until the second at 1.5 s. An all notes off ends the key at once,
// however often it was struck.
TEST_F(FmEngineTest, AKeyStruckAgainRestrikesItsNoteAndSoundsUntilItsLastNoteOff) {
  // Times in seconds; -1 ends a list. The sine's amplitude is read over 50 ms
  // from each time: a key sounds once (never twice as loud, never cancelled).
  struct At {
    double seconds, amplitude;  // in full notes
  };
  struct Case {
    const char* what;
    std::vector<Timed> events;
    std::vector<At> expect;
    // Scales the limit on jumps below. It is 2 for the case with the same key on two channels,
    // where two sines add up and the sum can be twice as steep.
    int together = 1;  // notes sounding at once at most
  };
  const int on = 0;
  const Case cases[] = {
      {"overlapping repeats as a sequencer sends them",
       {{on, MakeFmNoteOn(0, 69, 127)},
        {Frames(0.5) + 77, MakeFmNoteOn(0, 69, 127)},
        {Frames(0.6), MakeFmNoteOff(0, 69)},
        {Frames(1.5), MakeFmNoteOff(0, 69)}},
       {{0.2, 1}, {0.7, 1}, {1.3, 1}, {1.7, 0}}},
      {"struck again without a note off, at another phase",
       {{on, MakeFmNoteOn(0, 69, 127)}, {Frames(0.3) + 5, MakeFmNoteOn(0, 69, 127)}},
       {{0.2, 1}, {0.5, 1}, {1.0, 1}}},
      {"struck again softer",
       {{on, MakeFmNoteOn(0, 69, 127)}, {Frames(0.3) + 5, MakeFmNoteOn(0, 69, 90)}},
       {{0.2, 1}, {0.5, (90 / 127.0) * (90 / 127.0)}}},
      {"all notes off ends a key struck three times",
       {{on, MakeFmNoteOn(0, 69, 127)},
        {Frames(0.1), MakeFmNoteOn(0, 69, 127)},
        {Frames(0.2), MakeFmNoteOn(0, 69, 127)},
        {Frames(0.4), MakeFmAllNotesOff(0)}},
       {{0.3, 1}, {0.6, 0}}},
      {"the same key on another channel is another note",
       {{on, MakeFmNoteOn(0, 69, 127)},
        {Frames(0.2), MakeFmNoteOn(1, 69, 127)},
        {Frames(0.4), MakeFmNoteOff(0, 69)}},
       {{0.5, 1}},
       2},
  };
  Voice v = SineVoice();
  v.SetOp(kFmCarrier, kRr, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    std::vector<Timed> events = c.events;
    // Put at the front because the note on is also at frame 0 and the sort keeps the order of the
    // list; the voice must be in the memory before the note starts.
    events.insert(events.begin(), {0, MakeFmStoreVoice(0, v.bytes)});
    const std::vector<float> x = Render(events, Frames(2));
    for (const At& at : c.expect) {
      EXPECT_NEAR(AmplitudeAt(x, Frames(at.seconds), 2400, 440) / kFullPeak, at.amplitude, 0.03)
          << "at " << at.seconds << " s";
    }
    EXPECT_LT(MaxJump(x, 1, static_cast<int>(x.size())),
              1.1 * c.together * kFullPeak * 2 * std::numbers::pi * 440 / kSampleRate)
        << "no click";
  }
}

// ---- The output stage --------------------------------------------------------------

double Mean(const std::vector<float>& x, int from, int to) {
  double sum = 0;
  for (int n = from; n < to; ++n) sum += x[n];
  return sum / (to - from);
}

TEST_F(FmEngineTest, HalfWaveFormsCarryNoOffsetPastTheBlocker) {
  // One note: the mean over its whole periods in the 100 ms after the first
  // 100 ms; a chord: over the second after 200 ms.
  struct Case {
    int form, notes;
  };
  // Without the blocker a half sine of peak A would average A / pi, far above the 0.001 allowed
  // here. A chord of eight adds up the offsets of its notes.
  const Case cases[] = {{2, 1}, {3, 1}, {2, 8}, {3, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE("FORM " + std::to_string(c.form) + ", " + std::to_string(c.notes) + " notes");
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kForm, c.form);
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}};
    for (int i = 0; i < c.notes; ++i) events.push_back({0, MakeFmNoteOn(0, 48 + 3 * i, 100)});
    const std::vector<float> x = Render(events, Frames(1.2));
    if (c.notes == 1) {
      const double period = kSampleRate / NoteHz(48);
      // The mean of a wave is zero over whole periods, so the range is trimmed to them. Note 48
      // has a period of about 366.9 frames, and 4800 frames hold 13 of them, which makes the range
      // 4770 frames long.
      const int to = Frames(0.1) + static_cast<int>(std::floor(Frames(0.1) / period) * period);
      EXPECT_LT(std::abs(Mean(x, Frames(0.1), to)), 0.001);
    } else {
      EXPECT_LT(std::abs(Mean(x, Frames(0.2), Frames(1.2))), 0.001);
    }
    EXPECT_GT(Peak(x, 0, static_cast<int>(x.size())), 0.1) << "and they sound";
  }
}

TEST_F(FmEngineTest, TheLimiterKeepsLoudChordsUnderFullScaleAndLeavesOneNoteAlone) {
  struct Case {
    int notes;       // at velocity 127, starting together
    int spacing;     // semitones between them; 0: the same pitch on other channels
    bool untouched;  // below the limiter's knee: the plain sum
  };
  const Case cases[] = {{1, 0, true}, {2, 7, true}, {6, 4, false}, {16, 2, false}, {20, 0, false}};
  const Voice v = SineVoice();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.notes) + " notes");
    FmStart(*engine);
    std::vector<Timed> events;
    // Channels other than the first need memory 0 as well, because the cases with spacing 0 spread
    // their notes over the channels. The same key on one channel would be a restrike and not add
    // up. From the seventeenth note on, the pitch goes up an octave for the same reason.
    for (int ch = 0; ch < kFmChannels; ++ch) events.push_back({0, MakeFmChannelMemory(ch, 0)});
    events.push_back({0, MakeFmStoreVoice(0, v.bytes)});
    for (int i = 0; i < c.notes; ++i)
      events.push_back(
          {0, MakeFmNoteOn(c.spacing == 0 ? i % kFmChannels : 0,
                           48 + c.spacing * i + (c.spacing == 0 ? 12 * (i / 16) : 0), 127)});
    const std::vector<float> x = Render(events, Frames(0.5));
    const double peak = Peak(x, 0, static_cast<int>(x.size()));
    EXPECT_LE(peak, kFmLimiterCeiling);
    if (c.untouched) {
      // Two notes a fifth apart may reach twice the single peak, and a limiter that acted on them
      // would show as a lower one.
      EXPECT_NEAR(peak, c.notes * kFullPeak, 0.05 * kFullPeak * c.notes);
    } else {
      EXPECT_GT(peak, kFmLimiterKnee);
    }
  }
}

// The strongest component below 16 kHz off the harmonics of hz, against the
// strongest on them, in dB.
double WorstAliasDb(const std::vector<float>& x, int from, double hz) {
  constexpr int kSize = 9600;  // 5 Hz bins
  double harmonic = 0, alias = 0;
  for (double f = 20; f < 16000; f += 5) {
    // Everything the voice should produce lies on multiples of hz, so whatever is more than 30 Hz,
    // or 6 bins, away from the nearest multiple is taken for an alias. This holds just for voices
    // whose operators sit at whole multiples of the pitch.
    const double nearest = std::round(f / hz) * hz;
    const double a = AmplitudeAt(x, from, kSize, f);
    if (std::abs(f - nearest) <= 30)
      harmonic = std::max(harmonic, a);
    else
      alias = std::max(alias, a);
  }
  return Db(alias / harmonic);
}

// Harmonics above half the sample rate come back mirrored. For note 96, near 2093 Hz, the 16th
// lies at about 33488 Hz and would fold to 14512 Hz. That is some 139 Hz from the 7th harmonic, so
// it counts as an alias.
TEST_F(FmEngineTest, ABrightVoiceHighUpFoldsNothingBackBelow16KHz) {
  struct Case {
    int note, feedback, modulatorFreq;
    double worstDb;
  };
  const Case cases[] = {{96, 0, 1, -60}, {96, 3, 1, -60}, {84, 0, 3, -60}};
  for (const Case& c : cases) {
    SCOPED_TRACE("note " + std::to_string(c.note) + " FEEDBACK " + std::to_string(c.feedback));
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmModulator, kLevel, 0).SetOp(kFmModulator, kFreq, c.modulatorFreq);
    v.Set(kFeedback, c.feedback);
    const std::vector<float> x = Play(v, c.note, 1, 0.5);
    EXPECT_LT(WorstAliasDb(x, Frames(0.2), NoteHz(c.note)), c.worstDb);
  }
}

// ---- Which bits are heard ----------------------------------------------------------

// Two notes either side of middle C, held and released, so that key scaling,
// rate scaling, both LFOs and the release all take part.
std::vector<float> PlayBothSides(FmEngine& engine, const Voice& v) {
  std::vector<float> out;
  for (const int note : {48, 72}) {
    std::vector<float> x(2 * static_cast<size_t>(Frames(1.0)));
    // The render may stop early, and the buffer is then cut to the frames returned. Comparing two
    // results therefore notices a change in the length of the release as well as in the samples.
    const int n = FmRenderNote(engine, kSampleRate, v.bytes, note, 0.5, x.data(), Frames(1.0));
    x.resize(2 * static_cast<size_t>(n));
    out.insert(out.end(), x.begin(), x.end());
  }
  return out;
}

TEST_F(FmEngineTest, BitsNoParameterCoversChangeNothing) {
  // Collects a mask of the bits that some parameter uses. Two rows for the same field set the same
  // bits again, which does no harm.
  uint8_t covered[kFmVoiceBytes] = {};
  for (const ParameterRow& row : kParameterMap) {
    const VoiceField& f = kVoiceFields[row.field];
    covered[f.byte - 1] |= static_cast<uint8_t>(((1 << f.width) - 1) << f.shift);
  }
  const Voice base = RichVoice();
  const std::vector<float> reference = PlayBothSides(*engine, base);
  int uncovered = 0;
  for (int byte = 1; byte <= kFmVoiceBytes; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      if (covered[byte - 1] & (1 << bit)) continue;
      ++uncovered;
      Voice v = base;
      v.bytes[byte - 1] ^= static_cast<uint8_t>(1 << bit);
      EXPECT_EQ(PlayBothSides(*engine, v), reference) << "byte " << byte << " bit " << bit;
    }
  }
  // Guards the parameter map as well as the engine: a field added, dropped or resized changes this
  // count even if the sound stays the same.
  EXPECT_EQ(uncovered, 121);  // as the editor's byte map lists them
}

TEST_F(FmEngineTest, EveryParameterIsHeard) {
  const Voice base = RichVoice();
  const std::vector<float> reference = PlayBothSides(*engine, base);
  int heard = 0;
  for (int code = 1; code <= kParameterCodes; ++code) {
    const ParameterRow& row = kParameterMap[code - 1];
    // The two arrows of a parameter sit in neighbouring rows with the same field, so comparing
    // with the row before is enough to test each field once.
    if (code > 1 && kParameterMap[code - 2].field == row.field)
      continue;  // the second arrow of the same parameter
    const VoiceField& f = kVoiceFields[row.field];
    SCOPED_TRACE("ZoneCode " + std::to_string(code));
    Voice v = base;
    // SRR needs a reference of its own with SUSTAIN on. Compared with the plain reference, turning
    // SUSTAIN on would already change the sound and hide an SRR that has no effect.
    Voice before = base;
    const bool srr = f.byte == 20 || f.byte == 21;
    if (srr) {  // SRR counts only with SUSTAIN on
      v.Set(kSustainCode, 1);
      before.Set(kSustainCode, 1);
    }
    const int mask = (1 << f.width) - 1;
    // One step up, wrapping to 0 at the top of the field, so the new value fits and differs from
    // the old one.
    v.Set(code, (v.Get(code) + 1) & mask);
    const std::vector<float> changed = PlayBothSides(*engine, v);
    EXPECT_NE(changed, srr ? PlayBothSides(*engine, before) : reference);
    ++heard;
  }
  EXPECT_EQ(heard, 36);
}

TEST_F(FmEngineTest, VibratoStartsAfterItsDelayAndTremoloDipsTheLevel) {
  // Vibrato: the pitch is steady until DELAY has passed, then swings.
  Voice v = SineVoice();
  v.Set(kVibratoCode, 1).Set(kDelayCode, 25);  // half a second
  const std::vector<float> x = Play(v, 69, 3, 2);
  // Measures each period between upward zero crossings by itself and returns the largest deviation
  // from 440 Hz in cents, in either direction. An average over the range would let the swings of
  // the vibrato cancel.
  auto centsAt = [&](int from, int to) {
    double low = 1e9, high = -1e9, previous = -1;
    for (int n = from; n < to; ++n) {
      if (x[n - 1] < 0 && x[n] >= 0) {
        const double t = n - 1 + x[n - 1] / (x[n - 1] - x[n]);
        if (previous >= 0) {
          const double cents = 1200 * std::log2(kSampleRate / (t - previous) / 440.0);
          low = std::min(low, cents);
          high = std::max(high, cents);
        }
        previous = t;
      }
    }
    return std::max(std::abs(low), std::abs(high));
  };
  EXPECT_LT(centsAt(Frames(0.05), Frames(0.45)), 0.5);
  EXPECT_GT(centsAt(Frames(1.0), Frames(2.0)), 10);
  // Tremolo: AMPMOD on the carrier dips its level by the TREMOLO LEVEL's depth.
  for (const int ampmod : {0, 1}) {
    FmStart(*engine);
    Voice t = SineVoice();
    t.Set(kTremoloCode, 3).SetOp(kFmCarrier, kAmpmod, ampmod);
    const std::vector<double> a = SineEnvelope(Play(t, 69, 2, 1), 440);
    // The stretch from 0.1 s to 0.9 s has to contain both the top and the bottom of the tremolo's
    // swing, as the ratio of the two is the depth being checked. With AMPMOD off the level must
    // stay flat.
    const auto [low, high] = std::minmax_element(a.begin() + Frames(0.1), a.begin() + Frames(0.9));
    EXPECT_NEAR(Db(*high / *low), ampmod ? FmTremoloDb(3) : 0.0, 0.3) << "AMPMOD " << ampmod;
  }
}

TEST_F(FmEngineTest, RenderNoteHoldsReleasesAndStopsAtSilence) {
  const int maxFrames = FmRenderMaxFrames(kSampleRate);
  EXPECT_EQ(maxFrames, Frames(kFmRenderMaxSeconds));
  std::vector<float> stereo(2 * static_cast<size_t>(maxFrames));
  const int n =
      FmRenderNote(*engine, kSampleRate, SineVoice().bytes, 69, 0.5, stereo.data(), maxFrames);
  EXPECT_GT(n, Frames(0.5));
  EXPECT_LT(n, Frames(0.5 + FmReleaseSeconds(15) + 0.15));  // with the blocker's tail
  EXPECT_LT(std::abs(stereo[2 * (n - 1)]), 1e-5f);
  Voice endless = SineVoice();
  endless.SetOp(kFmCarrier, kRr, 0);
  // Held for 9.5 s with RR 0, the note would sound on well past the buffer, so the render has to
  // stop at maxFrames and report that full count.
  EXPECT_EQ(FmRenderNote(*engine, kSampleRate, endless.bytes, 69, 9.5, stereo.data(), maxFrames),
            maxFrames)
      << "cut at ten seconds";
}

// ---- What a keyboard and a host send ---------------------------------------------

std::vector<Timed> AtStart(const std::vector<FmEvent>& events) {
  // The order of the list is kept, here and in the later sort. It matters for controllers: an RPN
  // must be selected before its data entry arrives.
  std::vector<Timed> timed;
  for (const FmEvent& e : events) timed.push_back({0, e});
  return timed;
}

// The channel comes last so that it can be left out, unlike in MakeFmController, where it comes
// first.
FmEvent Cc(int controller, int value, int channel = 0) {
  return MakeFmController(channel, controller, value);
}

TEST_F(FmEngineTest, PitchBendMovesThePitchWithinTheRangeRpnZeroSets) {
  struct Case {
    const char* what;
    std::vector<FmEvent> controls;  // before the note
    double cents;
  };
  // The bend rests at 8192 and has 8192 steps below but 8191 above. Full up must still give the
  // whole range: with 12 semitones, dividing by 8192 would give 1199.85 cents, outside the
  // tolerance of 0.1.
  const Case cases[] = {
      {"at rest", {MakeFmPitchBend(0, 8192)}, 0},
      {"full up, 2 semitones", {MakeFmPitchBend(0, 16383)}, 200},
      {"full down", {MakeFmPitchBend(0, 0)}, -200},
      {"half down", {MakeFmPitchBend(0, 4096)}, -100},
      {"RPN 0 to 12, full up",
       {Cc(kFmRpnCoarse, 0), Cc(kFmRpnFine, 0), Cc(kFmDataEntry, 12), MakeFmPitchBend(0, 16383)},
       1200},
      {"RPN 0 to 1 semitone 50 cents, full down",
       {Cc(kFmRpnCoarse, 0), Cc(kFmRpnFine, 0), Cc(kFmDataEntry, 1), Cc(kFmDataEntryFine, 50),
        MakeFmPitchBend(0, 0)},
       -150},
      {"RPN 1 is not the range",
       {Cc(kFmRpnCoarse, 0), Cc(kFmRpnFine, 1), Cc(kFmDataEntry, 12), MakeFmPitchBend(0, 16383)},
       200},
      {"an NRPN deselects RPN 0",
       {Cc(kFmRpnCoarse, 0), Cc(kFmRpnFine, 0), Cc(kFmNrpnCoarse, 0), Cc(kFmDataEntry, 12),
        MakeFmPitchBend(0, 16383)},
       200},
      {"another channel's bend", {MakeFmPitchBend(1, 16383)}, 0},
      {"reset all controllers", {MakeFmPitchBend(0, 16383), Cc(kFmResetControllers, 0)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    std::vector<Timed> events = AtStart(c.controls);
    events.push_back({0, MakeFmStoreVoice(0, SineVoice().bytes)});
    events.push_back({0, MakeFmNoteOn(0, 69, 127)});
    const std::vector<float> x = Render(events, Frames(1.1));
    const double hz = UpwardCrossingHz(x, Frames(0.1), Frames(1.1), kSampleRate);
    EXPECT_NEAR(1200 * std::log2(hz / 440), c.cents, 0.1);
  }
  // A bend on a sounding note moves it there.
  FmStart(*engine);
  const std::vector<float> x = Render({{0, MakeFmStoreVoice(0, SineVoice().bytes)},
                                       {0, MakeFmNoteOn(0, 69, 127)},
                                       {Frames(0.3), MakeFmPitchBend(0, 16383)}},
                                      Frames(1.0));
  EXPECT_NEAR(UpwardCrossingHz(x, Frames(0.02), Frames(0.28), kSampleRate), 440, 0.05);
  EXPECT_NEAR(UpwardCrossingHz(x, Frames(0.35), Frames(1.0), kSampleRate),
              440 * std::exp2(2 / 12.0), 0.05);
}

// Half the swing between the slowest and the fastest period, in cents.
double VibratoCents(const std::vector<float>& x, int from, int to) {
  double slowest = 0, fastest = 1e9, previous = -1;
  for (int i = from + 1; i < to; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = i - 1 + x[i - 1] / (x[i - 1] - x[i]);
      if (previous >= 0) {
        slowest = std::max(slowest, t - previous);
        fastest = std::min(fastest, t - previous);
      }
      previous = t;
    }
  }
  // The ratio of the periods covers the whole swing from lowest to highest pitch. Using 600
  // instead of 1200 halves it, so a vibrato of 50 cents to each side reads 50.
  return 600 * std::log2(slowest / fastest);
}

TEST_F(FmEngineTest, TheModulationWheelAddsVibratoUpToItsMaximum) {
  struct Case {
    int wheel;
    bool voiceVibrato;
    double cents;
  };
  // The last case has both the wheel at its top and the voice's own vibrato, and expects the
  // wheel's maximum and not the sum of the two.
  const Case cases[] = {{0, false, 0},
                        {64, false, kFmWheelVibratoCents * 64 / 127},
                        {127, false, kFmWheelVibratoCents},
                        {0, true, kFmVibratoCents},
                        {127, true, kFmWheelVibratoCents}};
  for (const Case& c : cases) {
    SCOPED_TRACE("wheel " + std::to_string(c.wheel) + (c.voiceVibrato ? ", VIBRATO on" : ""));
    FmStart(*engine);
    Voice v = SineVoice();
    v.Set(kVibratoCode, c.voiceVibrato ? 1 : 0);
    const std::vector<float> x = Render({{0, Cc(kFmModulationWheel, c.wheel)},
                                         {0, MakeFmStoreVoice(0, v.bytes)},
                                         {0, MakeFmNoteOn(0, 69, 127)}},
                                        Frames(1.5));
    EXPECT_NEAR(VibratoCents(x, Frames(0.5), Frames(1.5)), c.cents, 0.5 + 0.05 * c.cents);
  }
}

TEST_F(FmEngineTest, VolumeExpressionAndPanSetEachSidesLevel) {
  struct Case {
    const char* what;
    std::vector<FmEvent> controls;
    double leftDb, rightDb;  // against the note as it powers on; below -100: silent
  };
  // Volume and expression act by the square of their value, like velocity, so 64 gives about -11.9
  // dB, and the two together twice that.
  const double gain64 = 40 * std::log10(64 / 127.0);
  // The pan keeps the power constant with the centre at 0 dB, so a side panned hard gains a factor
  // of the square root of 2, about 3 dB. Pan 32 is halfway to the left, an angle of pi / 8, which
  // gives about +2.3 dB on the left and -5.3 dB on the right.
  const double hard = 10 * std::log10(2.0);
  const Case cases[] = {
      {"as it powers on", {}, 0, 0},
      {"volume 64", {Cc(kFmVolume, 64)}, gain64, gain64},
      {"expression 64", {Cc(kFmExpression, 64)}, gain64, gain64},
      {"both", {Cc(kFmVolume, 64), Cc(kFmExpression, 64)}, 2 * gain64, 2 * gain64},
      {"pan hard left", {Cc(kFmPan, 0)}, hard, -200},
      {"pan hard right", {Cc(kFmPan, 127)}, -200, hard},
      {"pan 32",
       {Cc(kFmPan, 32)},
       20 * std::log10(std::sqrt(2.0) * std::cos(std::numbers::pi / 8)),
       20 * std::log10(std::sqrt(2.0) * std::sin(std::numbers::pi / 8))},
      {"another channel's", {Cc(kFmVolume, 0, 1), Cc(kFmPan, 0, 1)}, 0, 0},
      {"reset keeps volume and pan, not expression",
       {Cc(kFmVolume, 64), Cc(kFmPan, 0), Cc(kFmExpression, 0), Cc(kFmResetControllers, 0)},
       gain64 + hard,
       -200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    std::vector<Timed> events = AtStart(c.controls);
    events.push_back({0, MakeFmStoreVoice(0, SineVoice().bytes)});
    events.push_back({0, MakeFmNoteOn(0, 69, 127)});
    const std::vector<float> both = RenderStereo(events, Frames(0.3));
    for (int side = 0; side < 2; ++side) {
      std::vector<float> x(static_cast<size_t>(Frames(0.3)));
      for (size_t i = 0; i < x.size(); ++i) x[i] = both[2 * i + side];
      const double dB = Db(AmplitudeAt(x, Frames(0.1), 4800, 440) / kFullPeak);
      const double expected = side == 0 ? c.leftDb : c.rightDb;
      if (expected < -100)
        EXPECT_LT(dB, -100) << "side " << side;
      else
        EXPECT_NEAR(dB, expected, 0.05) << "side " << side;
    }
  }
}

TEST_F(FmEngineTest, TheSustainPedalHoldsNotesLetGoUntilItComesUp) {
  // Times in seconds; the sine's amplitude is read over 50 ms from each.
  struct At {
    double seconds, amplitude;  // in full notes
  };
  struct Case {
    const char* what;
    std::vector<Timed> events;
    std::vector<At> heard;
  };
  auto at = [](double seconds, const FmEvent& e) { return Timed{Frames(seconds), e}; };
  const Case cases[] = {
      {"let go with the pedal down, then the pedal up",
       {at(0, Cc(kFmSustainPedal, 127)), at(0.1, MakeFmNoteOff(0, 69)),
        at(0.6, Cc(kFmSustainPedal, 0))},
       {{0.3, 1}, {0.5, 1}, {0.8, 0}}},
      {"struck again while the pedal holds it: one note, held on",
       {at(0, Cc(kFmSustainPedal, 127)), at(0.1, MakeFmNoteOff(0, 69)),
        at(0.3, MakeFmNoteOn(0, 69, 127)), at(0.4, MakeFmNoteOff(0, 69)),
        at(0.7, Cc(kFmSustainPedal, 0))},
       {{0.35, 1}, {0.6, 1}, {0.9, 0}}},
      {"the pedal down after the note was let go holds nothing",
       {at(0.1, MakeFmNoteOff(0, 69)), at(0.2, Cc(kFmSustainPedal, 127))},
       {{0.3, 0}}},
      {"another channel's pedal",
       {at(0, Cc(kFmSustainPedal, 127, 1)), at(0.1, MakeFmNoteOff(0, 69))},
       {{0.3, 0}}},
      {"reset all controllers lifts the pedal",
       {at(0, Cc(kFmSustainPedal, 127)), at(0.1, MakeFmNoteOff(0, 69)),
        at(0.4, Cc(kFmResetControllers, 0))},
       {{0.3, 1}, {0.6, 0}}},
      {"all notes off ends it too",
       {at(0, Cc(kFmSustainPedal, 127)), at(0.1, MakeFmNoteOff(0, 69)),
        at(0.4, MakeFmAllNotesOff(0))},
       {{0.3, 1}, {0.6, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    std::vector<Timed> events = c.events;
    // Appended after the case's events, yet the sort puts the voice and the note after a pedal at
    // time 0 and before the first note off at 0.1 s. The pedal is thus already down when the note
    // starts.
    events.push_back({0, MakeFmStoreVoice(0, SineVoice().bytes)});
    events.push_back({0, MakeFmNoteOn(0, 69, 127)});
    const std::vector<float> x = Render(events, Frames(1.0));
    for (const At& h : c.heard)
      EXPECT_NEAR(AmplitudeAt(x, Frames(h.seconds), 2400, 440), h.amplitude * kFullPeak,
                  0.03 * kFullPeak)
          << "at " << h.seconds << " s";
  }
}

TEST_F(FmEngineTest, AChangeOnASoundingNoteMakesNoBurstAboveThreeKHz) {
  // A sine held at note 60 (nothing of its own up there); the change comes
  // mid-buffer. Each side is heard on its own.
  struct Case {
    const char* what;
    // A null pointer marks a case that sends its event instead of storing an edited voice, so it
    // is tested before each use.
    void (*edit)(Voice& v);  // stored, if any
    FmEvent event;           // else this
  };
  const Case cases[] = {
      {"carrier FORM 0 to 1", [](Voice& v) { v.SetOp(kFmCarrier, kForm, 1); }, {}},
      {"carrier FREQ 1 to 2", [](Voice& v) { v.SetOp(kFmCarrier, kFreq, 2); }, {}},
      {"carrier LEVEL 10 steps", [](Voice& v) { v.SetOp(kFmCarrier, kLevel, 10); }, {}},
      {"global LEVEL 1 step", [](Voice& v) { v.Set(kGlobalLevelCode, 6); }, {}},
      {"modulator LEVEL 99 to 70", [](Voice& v) { v.SetOp(kFmModulator, kLevel, 70); }, {}},
      {"restrike at velocity 64", nullptr, MakeFmNoteOn(0, 60, 64)},
      {"volume 127 to 64", nullptr, Cc(kFmVolume, 64)},
      {"expression 127 to 0", nullptr, Cc(kFmExpression, 0)},
      {"pan centre to hard left", nullptr, Cc(kFmPan, 0)},
  };
  const int edit = Frames(0.3) + 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    Voice after = SineVoice();
    if (c.edit) c.edit(after);
    const std::vector<float> both =
        RenderStereo({{0, MakeFmStoreVoice(0, SineVoice().bytes)},
                      {0, MakeFmNoteOn(0, 60, 127)},
                      {edit, c.edit ? MakeFmStoreVoice(0, after.bytes) : c.event}},
                     Frames(0.5));
    for (int side = 0; side < 2; ++side) {
      std::vector<float> x(both.size() / 2);
      for (size_t i = 0; i < x.size(); ++i) x[i] = both[2 * i + side];
      // A jump or a kink spreads over the whole spectrum while the held note lies far below 3 kHz.
      // What remains above it is the disturbance alone, even where it would be too small to stand
      // out from the wave's own slope.
      const std::vector<float> high = AboveThreeKHz(x, kSampleRate);
      // Listens from 5 ms before the change to 50 ms after it, long enough to take in a ramp that
      // follows the event.
      const double burst = Peak(high, edit - Frames(0.005), edit + Frames(0.05));
      EXPECT_LT(Db(burst / kFullPeak), -60) << "side " << side;
    }
  }
}

TEST_F(FmEngineTest, TheLimiterTurnsTheGainDownWithoutBendingTheWave) {
  // Sines in phase on as many channels: 0.25 each at velocity 127.
  auto unison = [](int notes, int note) {
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, SineVoice().bytes)}};
    for (int c = 0; c < notes; ++c) events.push_back({0, MakeFmNoteOn(c, note, 127)});
    return events;
  };
  for (const int notes : {8, 16}) {  // input peaks 2 and 4
    SCOPED_TRACE(std::to_string(notes) + " notes");
    FmStart(*engine);
    const std::vector<float> x = Render(unison(notes, 45), Frames(1.0));
    const double hz = NoteHz(45);
    // A limiter that clips or bends the wave adds odd harmonics, the third above the others.
    // Staying 80 dB below the fundamental shows that the gain is turned down evenly over the whole
    // period.
    EXPECT_LT(Db(AmplitudeAt(x, Frames(0.5), 9600, 3 * hz) / AmplitudeAt(x, Frames(0.5), 9600, hz)),
              -80);
    EXPECT_LE(Peak(x, 0, static_cast<int>(x.size())), kFmLimiterCeiling);
  }
  // Below the knee the chord is the sum of its notes, sample by sample.
  const Voice v = SineVoice();
  auto play = [&](std::vector<int> notes) {
    FmStart(*engine);
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}};
    for (const int n : notes) events.push_back({0, MakeFmNoteOn(0, n, 127)});
    return Render(events, Frames(0.3));
  };
  // Played alone and together, the notes must add up to within 1e-6, which shows that below the
  // knee the output stage neither scales nor shapes the mix.
  const std::vector<float> chord = play({48, 55}), low = play({48}), high = play({55});
  double worst = 0;
  for (size_t i = 0; i < chord.size(); ++i)
    worst = std::max(worst, std::abs(static_cast<double>(chord[i]) - low[i] - high[i]));
  EXPECT_LT(worst, 1e-6);
  // A quiet note beside four loud low ones: nothing of theirs on it.
  FmStart(*engine);
  std::vector<Timed> events = unison(4, 36);
  events.push_back({0, MakeFmNoteOn(15, 84, 40)});
  const std::vector<float> x = Render(events, Frames(1.0));
  const double quiet = AmplitudeAt(x, Frames(0.5), 9600, NoteHz(84));
  // If the gain followed the low notes' wave, it would modulate the quiet note and put sidebands
  // around it at multiples of their pitch. Two multiples are checked because the wave has two
  // peaks, one positive and one negative, in each period.
  for (const int k : {-2, -1, 1, 2}) {
    SCOPED_TRACE("sideband " + std::to_string(k));
    EXPECT_LT(Db(AmplitudeAt(x, Frames(0.5), 9600, NoteHz(84) + k * NoteHz(36)) / quiet), -70);
  }
}

TEST_F(FmEngineTest, AnEditOrRestrikeAliasesNoMoreThanAFreshNote) {
  VoiceData sine;
  std::memcpy(sine.bytes, SineVoice().bytes, kFmVoiceBytes);
  for (const EditAliasCase& c : MakeEditAliasCases(sine, Frames(0.1), Frames(0.05))) {
    Voice last;
    std::memcpy(last.bytes, c.last.bytes, kFmVoiceBytes);
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    // The window of 9600 frames from 0.4 s ends exactly with the render at 0.6 s. Both
    // measurements use the same stretch and pitch, so the edited note is judged against a fresh
    // one playing the voice it ended up with.
    const double edited = WorstAliasDb(Render(c.events, Frames(0.6)), Frames(0.4), NoteHz(c.note));
    FmStart(*engine);
    const double fresh = WorstAliasDb(Play(last, c.note, 1, 0.6), Frames(0.4), NoteHz(c.note));
    // The values are negative decibels and a higher one is worse, so the edited note may show
    // aliases at most 3 dB stronger.
    EXPECT_LT(edited, fresh + 3);
  }
}

TEST_F(FmEngineTest, RateZeroOfADecayHolds) {
  struct Case {
    const char* what;
    int d1r, d1l, d2r;
  };
  // The first case must stay at its peak and not move toward D1L, and the second must stop where
  // the first decay ends. In both, the other decay has a rate above 0, so taking the wrong one
  // would show as a falling level.
  const Case cases[] = {{"D1R 0 before a sustain level", 0, 10, 40},
                        {"D2R 0 after the first decay", 50, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmStart(*engine);
    Voice v = SineVoice();
    v.SetOp(kFmCarrier, kD1r, c.d1r).SetOp(kFmCarrier, kD1l, c.d1l).SetOp(kFmCarrier, kD2r, c.d2r);
    const std::vector<float> x = Play(v, 69, 3, 3);
    const double early = AmplitudeAt(x, Frames(0.5), 4800, 440);
    EXPECT_GT(early, 0.3 * kFullPeak);
    // The level may change by no more than 0.01 dB over 2.3 s, which tells a true hold from a
    // merely very slow decay.
    EXPECT_NEAR(Db(AmplitudeAt(x, Frames(2.8), 4800, 440) / early), 0, 0.01);
  }
}

}  // namespace
