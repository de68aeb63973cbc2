// How clean the built-in instrument sounds, measured on its renders at
// 48 kHz: the worst alias below 16 kHz (dB under the strongest partial) for
// full modulation at FEEDBACK 0, 3 and 4 and for every example voice at
// notes 60, 84, 96 and 108; the DC left on the mix; the peak of a 16-note
// chord at velocity 127; the bursts above 3 kHz that a steal and a note off
// make; and the processor share of 16 bright notes (all oversampled).
//   bench_sound_quality
//
// An alias is any component below 16 kHz off the voice's harmonic series
// (the key's pitch, or half of it when an operator has ratio 1/2). Example
// voices are measured at their brightest and with their partials standing
// still on that series: DETUNE, VIBRATO and AMPMOD cleared, both envelopes
// held at full level. Voices at FEEDBACK 5 to 7 are noise by design and
// have no series to measure against.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/voice_fields.h"
#include "driver/edit_alias_cases.h"
#include "driver/sound_measures.h"
#include "instrument/fm_engine.h"

namespace {

// At 48 kHz one bin of an 8192-frame transform is 5.86 Hz wide and the whole window lasts 171 ms,
// so kExcludedBins covers 29.3 Hz on either side of a harmonic.
constexpr int kRate = kFmDefaultSampleRate;
constexpr int kFftSize = 8192;
constexpr int kExcludedBins = 5;  // either side of a harmonic: its window's main lobe
constexpr double kAliasTopHz = 16000;
constexpr double kAliasLowestHz = 30;  // below: the DC blocker's settling, not aliases
// Frames per FmRender call. Render hands over events just before the buffer they fall in, with
// their frame counted from that buffer's start.
constexpr int kBuffer = 256;
const int kAliasNotes[] = {60, 84, 96, 108};

// The name is kept without padding, because the reports look voices up by comparing the whole
// name.
struct NamedVoice {
  std::string name;
  VoiceData voice;
};

std::vector<NamedVoice> ExampleVoices() {
  std::vector<NamedVoice> voices;
  for (const char* file : {"keys.480", "organs.480", "ensemble.480", "basslead.480"}) {
    // TAVREL_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time. A
    // bank that cannot be opened reads as empty and adds no voices.
    std::ifstream in(std::string(TAVREL_SOURCE_DIR "/data/banks/") + file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Records of 48 bytes: 16 of name, then the voice's parameters. An incomplete record at the
    // end is left out: 100 bytes give the records at 0 and 48, and the last 4 bytes are ignored.
    for (size_t at = 0; at + 48 <= data.size(); at += 48) {
      // strnlen stops at 16 because a name that fills its field has no terminating zero, and the
      // parameters follow directly.
      NamedVoice v{std::string(data.c_str() + at, strnlen(data.c_str() + at, 16)), {}};
      std::copy_n(data.begin() + static_cast<long>(at) + 16, kVoiceBytes, v.voice.bytes);
      voices.push_back(v);
    }
  }
  return voices;
}

// A held sine: modulator silent, carrier at full level, envelopes that hold.
VoiceData PlainVoice() {
  // Fields not written below stay 0. For the carrier's LEVEL that means full level, since LEVEL
  // counts downwards: 0 is loudest, and the 99 given to the modulator silences it.
  VoiceData v{};
  for (const VoiceFieldId id : {kModFreq, kCarFreq}) WriteVoiceField(v, id, 1);
  for (const VoiceFieldId id : {kModLo, kCarLo}) WriteVoiceField(v, id, 8);
  for (const VoiceFieldId id : {kModAr, kCarAr}) WriteVoiceField(v, id, 63);
  for (const VoiceFieldId id : {kModRr, kCarRr, kModSrr, kCarSrr}) WriteVoiceField(v, id, 10);
  WriteVoiceField(v, kModLevel, 99);
  WriteVoiceField(v, kGlobalLevel, 7);
  return v;
}

// One channel of the engine's output, each event at its frame.
std::vector<float> Render(FmEngine& engine, std::vector<Timed> events, int frames) {
  // The reports share one engine, so each render starts it again before posting its own voices and
  // notes.
  FmStart(engine, kRate);
  // The sort must be stable: events on the same frame keep the order they were listed in, such as
  // a voice stored before the note that plays it, or an audition's note off, store and note on.
  std::stable_sort(events.begin(), events.end(),
                   [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
  std::vector<float> stereo(2 * kBuffer), out;
  size_t next = 0;
  for (int done = 0; done < frames; done += kBuffer) {
    while (next < events.size() && events[next].frame < done + kBuffer) {
      // The frame becomes an offset into the coming buffer. An event at frame 24101 is posted
      // before the buffer that starts at 24064, with offset 37.
      FmPost(engine, FmAtFrame(events[next].event, events[next].frame - done));
      ++next;
    }
    FmRender(engine, stereo.data(), kBuffer);
    // The output is interleaved left and right; the left sample is kept.
    for (int i = 0; i < kBuffer; ++i) out.push_back(stereo[2 * i]);
  }
  // Whole buffers overshoot the length asked for: 72000 frames take 282 buffers, which is 72192
  // frames, and the surplus is cut off here.
  out.resize(static_cast<size_t>(frames));
  return out;
}

// Rounds instead of truncating, so that a product just under a whole number, as 0.01 s might give,
// still comes out as 480 frames.
int Frames(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

// Start of the loudest 10 ms in the first 1.2 s, but after the attack's first 10 ms.
int LoudestStart(const std::vector<float>& x) {
  int best = Frames(0.01);
  // Below zero, so that the first stretch is accepted even when it is silent.
  double bestEnergy = -1;
  for (int at = Frames(0.01); at + Frames(0.01) < Frames(1.2); at += Frames(0.01)) {
    double e = 0;
    for (int i = at; i < at + Frames(0.01); ++i) e += x[i] * x[i];
    // A later stretch has to hold over 10 % more energy than the best so far. Without that margin,
    // small ripples in a steady note would move the window about; with it, a steady note is
    // measured from its first stretch, at frame 480.
    if (e > bestEnergy * 1.1) bestEnergy = e, best = at;
  }
  return best;
}

// The level's slope over the window, in dB per frame: a straight line
// fitted to the levels of 16 parts.
double SlopeDbPerFrame(const std::vector<float>& x, int from) {
  // Each part is 512 frames, so t runs over the part centres 256, 768 and so on up to 7936.
  constexpr int kParts = 16, kPart = kFftSize / kParts;
  double st = 0, sl = 0, stt = 0, stl = 0;
  for (int p = 0; p < kParts; ++p) {
    // Starts just above zero so that a silent part gives a very low level instead of the logarithm
    // of zero.
    double e = 1e-30;
    for (int i = 0; i < kPart; ++i) e += x[from + p * kPart + i] * x[from + p * kPart + i];
    const double t = (p + 0.5) * kPart, l = 10 * std::log10(e / kPart);
    st += t, sl += l, stt += t * t, stl += t * l;
  }
  // The least-squares slope from the four sums. It is negative for a decaying note and 0 for a
  // steady one.
  return (kParts * stl - st * sl) / (kParts * stt - st * st);
}

// The worst component off the harmonics of hz below 16 kHz against the
// strongest harmonic, in dB, over kFftSize frames (Blackman-Harris). A
// decaying note is first levelled out, so that its lines stay narrow.
double WorstAliasDb(const std::vector<float>& x, int from, double hz) {
  // The caller must leave kFftSize frames after from, as neither this function nor SlopeDbPerFrame
  // checks the range.
  const double slope = SlopeDbPerFrame(x, from);
  std::vector<std::complex<double>> a(kFftSize);
  for (int i = 0; i < kFftSize; ++i) {
    const double t = 2 * std::numbers::pi * i / (kFftSize - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    // Undoes the decay around the window's middle, whose gain stays 1. At a slope of -0.001 dB per
    // frame the first frame is lowered by 4.1 dB and the last raised by as much, which leaves a
    // level tone.
    a[i] = x[from + i] * w * std::pow(10.0, -slope * (i - kFftSize / 2) / 20);
  }
  Fft(a);
  const double binHz = static_cast<double>(kRate) / kFftSize;
  double harmonic = 0, alias = 0;
  // The first three bins are left out, so that DC spread by the window counts neither as a
  // harmonic nor as an alias.
  for (int k = 3; k < kFftSize / 2; ++k) {
    const double f = k * binHz;
    const double m = std::abs(a[k]);
    // The nearest harmonic is never numbered below 1. A component at 100 Hz under a 261.6 Hz note
    // rounds to 0 and is compared with the fundamental, so it counts as an alias and not as part
    // of a harmonic at 0 Hz.
    const double nearest = std::max(1.0, std::round(f / hz)) * hz;
    // For 261.6 Hz, bin 49 (287.1 Hz) still belongs to the fundamental and bin 50 (293.0 Hz) is an
    // alias. The series therefore has to be spaced well over 59 Hz, twice the excluded width, or
    // no bins are left between harmonics to find an alias in.
    if (std::abs(f - nearest) <= kExcludedBins * binHz)
      harmonic = std::max(harmonic, m);
    else if (f >= kAliasLowestHz && f < kAliasTopHz)
      alias = std::max(alias, m);
  }
  return Db(alias / harmonic);
}

// baseHz is the spacing of the expected partials, which lies an octave below the key when an
// operator runs at half its pitch; callers take it from SeriesHz, or from NoteHz for voices with
// both ratios at 1.
double AliasOf(FmEngine& engine, const VoiceData& v, int note, double baseHz) {
  const std::vector<float> x = Render(
      engine, {{0, MakeFmStoreVoice(0, v.bytes)}, {0, MakeFmNoteOn(0, note, 127)}}, Frames(1.5));
  // The window must end inside the render. LoudestStart returns at most frame 56640, below the
  // limit of 63808, so the minimum takes effect only if one of these lengths is changed.
  return WorstAliasDb(x, std::min(LoudestStart(x), Frames(1.5) - kFftSize), baseHz);
}

// The voice with its partials held still, at their brightest: no detune,
// vibrato or tremolo, and both envelopes held at full level.
VoiceData Steady(VoiceData v) {
  // FREQ, LEVEL, FORM and FEEDBACK keep the voice's own values, so the spectrum measured is still
  // that of this voice.
  for (const VoiceFieldId id : {kModDetune, kCarDetune, kVibrato, kModAmpmod, kCarAmpmod, kModD1l,
                                kCarD1l, kModD1r, kCarD1r, kModD2r, kCarD2r})
    WriteVoiceField(v, id, 0);
  WriteVoiceField(v, kModAr, 63);
  WriteVoiceField(v, kCarAr, 63);
  return v;
}

double SeriesHz(const VoiceData& v, int note) {
  // FREQ 0 is the ratio 1/2. One such operator is enough to put partials halfway between the key's
  // harmonics: note 60 then has a series on 130.8 Hz instead of 261.6 Hz, and measuring against
  // the key would take half of them for aliases.
  const bool half = ReadVoiceField(v, kModFreq) == 0 || ReadVoiceField(v, kCarFreq) == 0;
  return NoteHz(note) * (half ? 0.5 : 1);
}

std::string Figures(const std::vector<double>& dB) {
  std::string s;
  char text[16];
  for (size_t i = 0; i < dB.size(); ++i) {
    // Whole decibels joined by slashes, in the order of the notes: -72.4 and -65.1 become "-72/-65
    // dB".
    std::snprintf(text, sizeof text, "%s%.0f", i ? "/" : "", dB[i]);
    s += text;
  }
  return s + " dB";
}

void ReportFullModulation(FmEngine& engine) {
  for (const int feedback : {0, 3, 4}) {
    VoiceData v = PlainVoice();
    // LEVEL 0 is full level, so this turns PlainVoice's silent modulator into the strongest
    // modulation.
    WriteVoiceField(v, kModLevel, 0);
    WriteVoiceField(v, kFeedback, feedback);
    std::vector<double> dB;
    for (const int note : kAliasNotes) dB.push_back(AliasOf(engine, v, note, NoteHz(note)));
    std::printf("worst alias, full modulation at FEEDBACK %d, notes 60/84/96/108: %s (target %s)\n",
                feedback, Figures(dB).c_str(),
                feedback <= 3 ? "<= -60 dB up to note 96" : "<= -40 dB at note 84");
  }
}

void ReportExampleVoices(FmEngine& engine, const std::vector<NamedVoice>& voices) {
  std::printf(
      "worst alias of each example voice, notes 60/84/96/108 (target <= -60 dB up to "
      "note 96):\n");
  // A starting value far below the figures expected, so that the first voice measured replaces it.
  double worst = -200;
  std::string worstName;
  for (const NamedVoice& nv : voices) {
    if (ReadVoiceField(nv.voice, kFeedback) >= 5) {
      std::printf("  %s: noise (FEEDBACK %d)\n", nv.name.c_str(),
                  ReadVoiceField(nv.voice, kFeedback));
      continue;
    }
    const VoiceData v = Steady(nv.voice);
    std::vector<double> dB;
    for (const int note : kAliasNotes) {
      dB.push_back(AliasOf(engine, v, note, SeriesHz(v, note)));
      // Note 108 is printed with the others but kept out of the worst figure, since the target
      // goes up to note 96.
      if (note <= 96 && dB.back() > worst) worst = dB.back(), worstName = nv.name;
    }
    std::printf("  %s: %s\n", nv.name.c_str(), Figures(dB).c_str());
  }
  std::printf("worst alias of the example voices up to note 96: %.0f dB, %s (target <= -60 dB)\n",
              worst, worstName.c_str());
}

double MeanPercent(const std::vector<float>& x, double from, double to) {
  double sum = 0;
  // Full scale is 1.0, so 100 times the mean is a percentage. The range must hold at least one
  // frame.
  for (int i = Frames(from); i < Frames(to); ++i) sum += x[i];
  return 100 * std::abs(sum / (Frames(to) - Frames(from)));
}

// DC: the mean over the whole periods of a voice's series in the second
// after the first 100 ms, for each example voice at notes 48 and 60; for
// plain carriers of FORM 2 and 3 (one note; and a chord of eight) also in
// the 100 ms after the first 100 ms.
void ReportDc(FmEngine& engine, const std::vector<NamedVoice>& voices) {
  double worst = 0;
  std::string where;
  // Keeps the largest figure in worst and its origin in where, which both printouts below read.
  // early adds the shorter window right after the first 100 ms.
  auto measure = [&](const std::string& name, const VoiceData& v, int first, int notes,
                     bool early) {
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}};
    // Notes an octave apart have frequencies that are multiples of the lowest one's, so whole
    // periods of the first note are whole periods of all the others too.
    for (int i = 0; i < notes; ++i) events.push_back({0, MakeFmNoteOn(0, first + 12 * i, 127)});
    const std::vector<float> x = Render(engine, events, Frames(1.2));
    const double period = 1 / SeriesHz(v, first);  // whole periods, so no tone counts as DC
    // At note 48 (130.8 Hz) one second holds 130 whole periods, so the mean runs over 0.994 s and
    // still ends inside the 1.2 s render.
    double dc = MeanPercent(x, 0.1, 0.1 + std::floor(1.0 / period) * period);
    // Here 0.1 s must hold at least one period, so the series has to lie above 10 Hz. Note 24, the
    // lowest used, is at 32.7 Hz and gives 3 periods.
    if (early) dc = std::max(dc, MeanPercent(x, 0.1, 0.1 + std::floor(0.1 / period) * period));
    if (dc > worst) worst = dc, where = name + " at note " + std::to_string(first);
  };
  auto formCarriers = [&](int first, int notes) {
    for (const int form : {2, 3}) {
      VoiceData v = PlainVoice();
      WriteVoiceField(v, kCarForm, form);
      measure("carrier FORM " + std::to_string(form), v, first, notes, true);
    }
  };
  for (const NamedVoice& nv : voices)
    for (const int note : {48, 60}) measure(nv.name, nv.voice, note, 1, false);
  formCarriers(36, 1);
  std::printf(
      "DC on the mix after 100 ms, worst of the example voices and FORM 2/3 carriers: "
      "%.3f %% of full scale, %s (target <= 0.1 %%)\n",
      worst, where.c_str());
  // Cleared so that the chord gets a figure of its own and does not have to exceed the single
  // notes above.
  worst = 0;
  formCarriers(24, 8);
  std::printf(
      "DC after 100 ms, 8 notes an octave apart from note 24 at velocity 127, carrier "
      "FORM 2/3 (the limiter at work): %.3f %% of full scale, %s\n",
      worst, where.c_str());
}

void ReportChord(FmEngine& engine, const std::vector<NamedVoice>& voices) {
  for (const char* name : {"Drawbar Organ", "Saw Lead"}) {
    const auto it = std::find_if(voices.begin(), voices.end(),
                                 [&](const NamedVoice& v) { return v.name == name; });
    // A voice that the banks do not contain is passed over without a line in the output.
    if (it == voices.end()) continue;
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, it->voice.bytes)}};
    // Whole tones from note 48 to note 78, all started on frame 0 so that their attacks add up.
    for (int i = 0; i < 16; ++i) events.push_back({0, MakeFmNoteOn(0, 48 + 2 * i, 127)});
    const std::vector<float> x = Render(engine, events, Frames(2));
    double peak = 0;
    int atFull = 0;
    for (const float s : x) {
      peak = std::max(peak, std::abs(static_cast<double>(s)));
      // Adds 1 for each sample at or beyond full scale. The count tells a single touching peak
      // from a stretch of flattened waveform, which the peak alone would not.
      atFull += std::abs(s) >= 1.0f;
    }
    std::printf(
        "16-note chord of %s at velocity 127: peak %.3f, %d samples at full scale "
        "(target < 1, none)\n",
        name, peak, atFull);
  }
}

double PeakIn(const std::vector<float>& x, int from, int to) {
  double peak = 0;
  // The range is cut to the samples that exist, so callers may pass a start before 0 or an end
  // past the render. An empty range gives 0.
  for (int i = std::max(0, from); i < std::min(to, static_cast<int>(x.size())); ++i)
    peak = std::max(peak, std::abs(static_cast<double>(x[i])));
  return peak;
}

void ReportBursts(FmEngine& engine, const std::vector<NamedVoice>& voices) {
  // Notes of this voice occupy engine voices without being heard, because the carrier's LEVEL 99
  // is silence. What is left in the output is the held note and what happens to it.
  VoiceData silent = PlainVoice();
  WriteVoiceField(silent, kCarLevel, 99);
  // The extra 101 frames put the event inside a buffer, at offset 37, rather than on a buffer's
  // edge.
  const int event = Frames(0.5) + 101;
  for (const auto& [name, note] : {std::pair{"Flute Stop", 60}, std::pair{"Sub Bass", 36}}) {
    const auto it = std::find_if(voices.begin(), voices.end(),
                                 [wanted = name](const NamedVoice& v) { return v.name == wanted; });
    if (it == voices.end()) continue;
    // Channel 0 plays the audible voice from memory 0, while channel 1 is switched to memory 1,
    // the silent voice.
    const std::vector<Timed> setup = {{0, MakeFmStoreVoice(0, it->voice.bytes)},
                                      {0, MakeFmStoreVoice(1, silent.bytes)},
                                      {0, MakeFmChannelMemory(1, 1)},
                                      {0, MakeFmNoteOn(0, note, 127)}};
    std::vector<Timed> steal = setup, off = setup;
    // With the held note these fill the polyphony exactly, long before the event; the note added
    // at the event is then one too many and forces a steal.
    for (int i = 1; i < kFmPolyphony; ++i) steal.push_back({64 * i, MakeFmNoteOn(1, 40 + i, 100)});
    steal.push_back({event, MakeFmNoteOn(1, 100, 100)});
    off.push_back({event, MakeFmNoteOff(0, note)});
    for (const auto& [what, events] : {std::pair{"steal", steal}, std::pair{"note off", off}}) {
      const std::vector<float> x = Render(engine, events, Frames(1));
      const std::vector<float> high = AboveThreeKHz(x, kRate);
      const double peak = PeakIn(x, Frames(0.1), event);
      // The content above 3 kHz that the note has anyway, taken up to 50 ms before the event. A
      // burst figure close to this one means that the event added little.
      const double before = PeakIn(high, Frames(0.3), event - Frames(0.05));
      // Starts 5 ms early, so that a burst smeared by the filter is not missed, and ends 50 ms
      // after the event.
      const double burst = PeakIn(high, event - Frames(0.005), event + Frames(0.05));
      std::printf(
          "%s burst above 3 kHz, %s at note %d: %.0f dB under the note's peak (its steady "
          "content there %.0f dB) (target <= -60 dB)\n",
          what, name, note, Db(burst / peak), Db(before / peak));
    }
  }
}

// Percent of one core for 16 notes that all render oversampled.
void ReportBrightCost(FmEngine& engine) {
  VoiceData v = PlainVoice();
  WriteVoiceField(v, kModLevel, 0);
  WriteVoiceField(v, kFeedback, 3);
  FmStart(engine, kRate);
  FmPost(engine, MakeFmStoreVoice(0, v.bytes));
  for (int i = 0; i < 16; ++i) FmPost(engine, MakeFmNoteOn(0, 72 + 2 * i, 100));
  float buffer[2 * kBuffer];
  // Rendered before the clock starts, so that taking in the posted events and starting 16 notes is
  // not counted.
  FmRender(engine, buffer, kBuffer);
  // Ten seconds of sound: 1875 buffers at 48 kHz.
  const int buffers = 10 * kRate / kBuffer;
  // std::clock counts processor time, so other programs running on the machine do not add to the
  // figure as wall time would.
  const std::clock_t start = std::clock();
  for (int b = 0; b < buffers; ++b) FmRender(engine, buffer, kBuffer);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  // Processor seconds over seconds of sound: 0.05 s spent on the 10 s rendered is 0.50 %.
  std::printf(
      "16 bright notes (full modulation, FEEDBACK 3, notes 72-102, all oversampled): "
      "%.2f %% of one core\n",
      100 * seconds / (buffers * kBuffer / static_cast<double>(kRate)));
}

// ---- Changes on a sounding note ---------------------------------------------

const NamedVoice* FindVoice(const std::vector<NamedVoice>& voices, const char* name) {
  const auto it = std::find_if(voices.begin(), voices.end(),
                               [&](const NamedVoice& v) { return v.name == name; });
  // The pointer leads into the caller's vector and holds only while that vector is unchanged.
  // Callers have to handle null, for a name not in the banks.
  return it == voices.end() ? nullptr : &*it;
}

// The worst alias after an edit beside a fresh note of the edited voice.
void ReportAliasAfterEdits(FmEngine& engine) {
  for (const EditAliasCase& c : MakeEditAliasCases(PlainVoice(), Frames(0.2), Frames(0.1))) {
    const std::vector<float> x = Render(engine, c.events, Frames(1.5));
    // Measured over the last 171 ms of the render. The loudest stretch, which AliasOf uses for the
    // fresh note, might lie before an edit.
    const double edited = WorstAliasDb(x, Frames(1.5) - kFftSize, NoteHz(c.note));
    const double fresh = AliasOf(engine, c.last, c.note, NoteHz(c.note));
    std::printf(
        "worst alias after an edit, %s: %.1f dB, a fresh note %.1f dB (target within 3 dB of "
        "fresh)\n",
        c.what, edited, fresh);
  }
}

// Bursts above 3 kHz that a change on a held Flute Stop at note 60 makes.
void ReportChangeBursts(FmEngine& engine, const std::vector<NamedVoice>& voices) {
  const NamedVoice* flute = FindVoice(voices, "Flute Stop");
  if (!flute) return;
  const VoiceData v = flute->voice;
  const int event = Frames(0.5) + 101;
  auto step = [&](VoiceFieldId id, int by, int top) {
    const int now = ReadVoiceField(v, id);
    // Moves the other way when the step would leave 0 to top: a LEVEL of 95 plus 10 would be 105,
    // so it becomes 85. Clamping instead would make a smaller change than the one named, or none.
    return WithField(v, id, now + by >= 0 && now + by <= top ? now + by : now - by);
  };
  struct Change {
    std::string what;
    std::vector<Timed> events;
    double target;
  };
  auto store = [&](const VoiceData& to) {
    // Storing into memory 0, which the held note plays from, is what makes the edit reach a note
    // already sounding.
    return std::vector<Timed>{{event, MakeFmStoreVoice(0, to.bytes)}};
  };
  std::vector<Change> changes = {
      {"carrier FORM 0 to 1", store(WithField(v, kCarForm, 1)), -60},
      {"carrier FREQ up 1", store(step(kCarFreq, 1, 15)), -60},
      {"carrier LEVEL 10 steps", store(step(kCarLevel, 10, 99)), -60},
      {"global LEVEL 1 step", store(step(kGlobalLevel, -1, 7)), -60},
      {"restrike at velocity 64", {{event, MakeFmNoteOn(0, 60, 64)}}, -60},
      {"volume 127 to 64", {{event, MakeFmController(0, kFmVolume, 64)}}, -60},
      {"pan centre to left", {{event, MakeFmController(0, kFmPan, 0)}}, -60},
  };
  // An audition as the program makes it (note off, the voice stored, note
  // on) against a fresh note of the new voice: the burst of its own attack.
  for (const char* name : {"Church Organ", "Flute Lead", "Drawbar Organ", "Grand Piano"}) {
    const NamedVoice* other = FindVoice(voices, name);
    if (!other) continue;
    const std::vector<float> fresh = Render(
        engine, {{0, MakeFmStoreVoice(0, other->voice.bytes)}, {0, MakeFmNoteOn(0, 60, 127)}},
        Frames(1));
    // The new voice's attack in its first 50 ms above 3 kHz, against its own peak over the first
    // half second.
    const double own =
        Db(PeakIn(AboveThreeKHz(fresh, kRate), 0, Frames(0.05)) / PeakIn(fresh, 0, Frames(0.5)));
    // A bright voice cannot be asked for less than its own attack: if that measures -35 dB the
    // target is -35 dB, while for one at -70 dB it stays at -58 dB.
    changes.push_back({std::string("audition of ") + name + " over it",
                       {{event, MakeFmNoteOff(0, 60)},
                        {event, MakeFmStoreVoice(0, other->voice.bytes)},
                        {event, MakeFmNoteOn(0, 60, 127)}},
                       std::max(-58.0, own)});
  }
  for (const Change& c : changes) {
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}, {0, MakeFmNoteOn(0, 60, 127)}};
    // Render sorts by frame, so the change may simply be appended to the two events that start the
    // note.
    events.insert(events.end(), c.events.begin(), c.events.end());
    const std::vector<float> x = Render(engine, events, Frames(1));
    const std::vector<float> high = AboveThreeKHz(x, kRate);
    // The reference is the note's peak before the change, so a change that makes the note louder
    // or softer does not shift the scale.
    const double peak = PeakIn(x, Frames(0.1), event);
    const double burst = PeakIn(high, event - Frames(0.005), event + Frames(0.05));
    std::printf(
        "burst above 3 kHz on a held Flute Stop at note 60, %s: %.1f dB (target <= %.1f dB%s)\n",
        c.what.c_str(), Db(burst / peak), c.target, c.target > -58 ? ", a fresh note's own" : "");
  }
}

// ---- The limiter -------------------------------------------------------------

double Goertzel(const std::vector<float>& x, int from, int n, double hz) {
  // The strength of a single frequency, which need not fall on a transform bin, so a harmonic is
  // read at its exact place and not between two bins.
  const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0, sum = 0;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * i / (n - 1);
    const double win =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    sum += win;
    const double s = x[from + i] * win + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  // Dividing by the window's sum takes its weight out again, and the factor 2 accounts for the
  // half at the negative frequency: a sine of amplitude 0.25 reads as 0.25.
  return 2 * std::sqrt(re * re + im * im) / sum;
}

// n sines in phase (one per channel), 0.25 each, at note.
std::vector<Timed> Unison(int n, int note) {
  const VoiceData v = PlainVoice();
  std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}};
  // Each note has a channel to itself, because a second note on for the same key on one channel is
  // a restrike rather than another note. So n can be at most the number of channels.
  for (int c = 0; c < n; ++c) events.push_back({0, MakeFmNoteOn(c, note, 127)});
  return events;
}

void ReportLimiter(FmEngine& engine) {
  for (const int note : {33, 45, 81}) {
    std::string figures;
    // At 0.25 each, 4, 8 and 16 sines in phase add up to input peaks of 1, 2 and 4.
    for (const int n : {4, 8, 16}) {
      const std::vector<float> x = Render(engine, Unison(n, note), Frames(1.5));
      const double f = NoteHz(note);
      // Read from 0.5 s on, when the attack is over and the limiter's gain has had time to settle.
      // At note 33 the harmonics are 55 Hz apart, wide enough for the window to keep them
      // separate.
      const double one = Goertzel(x, Frames(0.5), kFftSize, f);
      const double third = Goertzel(x, Frames(0.5), kFftSize, 3 * f);
      double distortion = 0;  // harmonics 2 to 10, as power
      for (int h = 2; h <= 10; ++h)
        distortion += std::pow(Goertzel(x, Frames(0.5), kFftSize, h * f), 2);
      double peak = 0;
      // Taken over the whole render, attack included, because the output has to stay below 1 there
      // as well.
      for (const float s : x) peak = std::max(peak, std::abs(static_cast<double>(s)));
      char text[128];
      std::snprintf(text, sizeof text, "%s%.1f dB, THD %.1f dB (out %.3f)",
                    figures.empty() ? "" : "; ", Db(third / one), Db(std::sqrt(distortion) / one),
                    peak);
      figures += text;
    }
    std::printf(
        "limiter, 3rd harmonic and THD of a sine at input peaks 1/2/4, note %d: %s (target "
        "3rd <= -80 dB at 2, output < 1)\n",
        note, figures.c_str());
  }
  // A quiet note 84 beside loud low notes: what appears around it.
  struct Case {
    const char* what;
    std::vector<int> notes;
    const char* target;
  };
  // The chord's peaks beat (its pitches share no period): the gain follows
  // them over its release, which no limiter avoids; shown for what it is.
  const Case cases[] = {
      {"4 notes at 36", {36, 36, 36, 36}, "<= -70 dB"},
      {"8 notes 36/40/43/48 twice", {36, 40, 43, 48, 36, 40, 43, 48}, "none: its peaks beat"}};
  for (const Case& c : cases) {
    const VoiceData v = PlainVoice();
    std::vector<Timed> events = {{0, MakeFmStoreVoice(0, v.bytes)}};
    for (size_t k = 0; k < c.notes.size(); ++k)
      events.push_back({0, MakeFmNoteOn(static_cast<int>(k), c.notes[k], 127)});
    // Channel 15 is kept for the quiet note, so a case can list at most 15 loud ones.
    events.push_back({0, MakeFmNoteOn(15, 84, 40)});
    const std::vector<float> x = Render(engine, events, Frames(1.5));
    std::vector<std::complex<double>> a(kFftSize);
    for (int i = 0; i < kFftSize; ++i) {
      const double t = 2 * std::numbers::pi * i / (kFftSize - 1);
      const double w =
          0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
      a[i] = x[Frames(0.5) + i] * w;
    }
    Fft(a);
    const double binHz = static_cast<double>(kRate) / kFftSize, f = NoteHz(84);
    double quiet = 0, side = 0, sideHz = 0;
    // One pass finds the quiet note's own line, within 29.3 Hz of 1046.5 Hz, and the strongest
    // line outside it but less than 400 Hz away. The signed distance helps to trace a line: one
    // about 65 Hz off matches the pitch of note 36.
    for (int k = 1; k < kFftSize / 2; ++k) {
      const double hz = k * binHz, m = std::abs(a[k]);
      if (std::abs(hz - f) <= kExcludedBins * binHz)
        quiet = std::max(quiet, m);
      else if (std::abs(hz - f) < 400 && m > side)
        side = m, sideHz = hz - f;
    }
    std::printf(
        "limiter intermodulation, %s at velocity 127 and note 84 at 40: worst within 400 Hz of "
        "note 84 %.1f dB under it, %+.0f Hz from it (target %s)\n",
        c.what, Db(side / quiet), sideHz, c.target);
  }
}

// ---- Controllers -------------------------------------------------------------

void ReportPitchBend(FmEngine& engine) {
  struct Case {
    int semitones, bend;
  };
  std::vector<Case> cases;
  for (const int bend : {0, 1024, 4096, 6000, 8192, 10000, 12288, 16383})
    cases.push_back({2, bend});
  for (const int bend : {0, 4096, 12288, 16383}) cases.push_back({12, bend});
  double worst = 0;
  for (const Case& c : cases) {
    const VoiceData v = PlainVoice();
    // The order matters although everything is on frame 0: the two RPN messages select the bend
    // range before data entry sets it in semitones, and the wheel is moved before the note starts,
    // so the pitch is bent from the first sample.
    const std::vector<float> x = Render(engine,
                                        {{0, MakeFmStoreVoice(0, v.bytes)},
                                         {0, MakeFmController(0, kFmRpnCoarse, 0)},
                                         {0, MakeFmController(0, kFmRpnFine, 0)},
                                         {0, MakeFmController(0, kFmDataEntry, c.semitones)},
                                         {0, MakeFmPitchBend(0, c.bend)},
                                         {0, MakeFmNoteOn(0, 69, 127)}},
                                        Frames(1.2));
    // The wheel has 8192 steps below its centre and 8191 above, so each side is divided by its own
    // count. Then 0 gives -1, 4096 gives -0.5 and 16383 gives exactly 1.
    const double wheel = c.bend >= 8192 ? (c.bend - 8192) / 8191.0 : (c.bend - 8192) / 8192.0;
    // Note 69 is 440 Hz. At range 12 the wheel's ends are expected at 220 and 880 Hz; at range 2 a
    // wheel of 4096 is one semitone down, 415.3 Hz.
    const double expected = 440 * std::exp2(wheel * c.semitones / 12);
    worst = std::max(
        worst, std::abs(1200 * std::log2(UpwardCrossingHz(x, Frames(0.1), Frames(1.2), kRate) /
                                         expected)));
  }
  std::printf(
      "pitch bend, sine at note 69, 8 bends at range 2 and 4 at range 12 (RPN 0): worst %.4f "
      "cent off (target <= 0.1 cent)\n",
      worst);
}

void ReportPan(FmEngine& engine) {
  std::string figures;
  double hardLeft = 0, centre = 0, worstPower = 0;
  // Pan 0 has to come first: its left channel is the reference that every later figure is divided
  // by.
  for (const int pan : {0, 32, 64, 96, 127}) {
    const VoiceData v = PlainVoice();
    FmStart(engine, kRate);
    FmPost(engine, MakeFmStoreVoice(0, v.bytes));
    FmPost(engine, MakeFmController(0, kFmPan, pan));
    FmPost(engine, MakeFmNoteOn(0, 69, 127));
    std::vector<float> stereo(2 * static_cast<size_t>(Frames(0.5)));
    // The engine is driven directly, because Render keeps only the left channel and the pan law
    // needs both.
    FmRender(engine, stereo.data(), Frames(0.5));
    double side[2] = {};
    for (int i = Frames(0.2); i < Frames(0.5); ++i)
      for (int k = 0; k < 2; ++k) side[k] += stereo[2 * i + k] * stereo[2 * i + k];
    if (pan == 0) hardLeft = side[0];
    if (pan == 64) centre = side[0];
    // With constant power the two sides always add up to the hard left figure: at the centre each
    // carries half of it, which is -3.01 dB.
    const double power = side[0] + side[1];
    if (hardLeft > 0)
      worstPower = std::max(worstPower, std::abs(10 * std::log10(power / hardLeft)));
    char text[64];
    // The floor of 1e-30 makes a silent side print as a very low number instead of minus infinity.
    std::snprintf(text, sizeof text, "%s%d: %.2f/%.2f", figures.empty() ? "" : ", ", pan,
                  10 * std::log10(std::max(side[0], 1e-30) / hardLeft),
                  10 * std::log10(std::max(side[1], 1e-30) / hardLeft));
    figures += text;
  }
  std::printf(
      "pan law, left/right dB against hard left at pan %s; centre %.2f dB (target -3 dB), "
      "total power within %.3f dB\n",
      figures.c_str(), 10 * std::log10(centre / hardLeft), worstPower);
}

// Percent of one core for 16 notes at velocity 127 (the limiter at work)
// while volume, pan, the wheel and the bend move every buffer.
void ReportRampCost(FmEngine& engine, const std::vector<NamedVoice>& voices) {
  const NamedVoice* organ = FindVoice(voices, "Drawbar Organ");
  if (!organ) return;
  FmStart(engine, kRate);
  FmPost(engine, MakeFmStoreVoice(0, organ->voice.bytes));
  for (int i = 0; i < 16; ++i) FmPost(engine, MakeFmNoteOn(0, 48 + 2 * i, 127));
  float buffer[2 * kBuffer];
  FmRender(engine, buffer, kBuffer);
  const int buffers = 10 * kRate / kBuffer;
  const std::clock_t start = std::clock();
  // New values before every buffer keep the gains and the pitch from coming to rest. Volume runs
  // from 64 to 127 and the bend from 8192 to 12224, and both jump back every 64 buffers; pan and
  // wheel do so every 128.
  for (int b = 0; b < buffers; ++b) {
    FmPost(engine, MakeFmController(0, kFmVolume, 64 + b % 64));
    FmPost(engine, MakeFmController(0, kFmPan, b % 128));
    FmPost(engine, MakeFmController(0, kFmModulationWheel, b % 128));
    FmPost(engine, MakeFmPitchBend(0, 8192 + 64 * (b % 64)));
    FmRender(engine, buffer, kBuffer);
  }
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  std::printf(
      "16 notes of Drawbar Organ at velocity 127 with volume, pan, wheel and bend moving every "
      "buffer: %.2f %% of one core (target <= 1 %%)\n",
      100 * seconds / (buffers * kBuffer / static_cast<double>(kRate)));
}

}  // namespace

// The targets are printed beside the figures and not checked, so the exit status is 0 whatever was
// measured.
int main() {
  FmEngineHandle engine = MakeFmEngine();
  const std::vector<NamedVoice> voices = ExampleVoices();
  ReportFullModulation(*engine);
  ReportExampleVoices(*engine, voices);
  ReportDc(*engine, voices);
  ReportChord(*engine, voices);
  ReportBursts(*engine, voices);
  ReportBrightCost(*engine);
  ReportAliasAfterEdits(*engine);
  ReportChangeBursts(*engine, voices);
  ReportLimiter(*engine);
  ReportPitchBend(*engine);
  ReportPan(*engine);
  ReportRampCost(*engine, voices);
  return 0;
}
