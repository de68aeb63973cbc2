// The labelled voices for categories by sound, and how well they categorize.
// Each category has a few archetypes, each a range per parameter in the
// values the voice editor shows (docs/sound.md says what each does), and a
// seeded draw within the ranges makes the voices; the example banks' and
// factory voices are labelled by hand below. The voices drawn with one seed
// are the set the program keeps (data/categories/*.480, labels.tsv with
// the features of every labelled voice); validation asks about voices drawn
// with another seed, and about each hand-labelled voice held out in turn.
//   bench_categories                 the validation (TAVREL_BENCH_CONFUSION=1: the matrices)
//   bench_categories --write DIR     writes the labelled set into DIR (data/)
//   bench_categories --check DIR     exit status 1 unless DIR holds what --write makes
#include "library/categories.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/voice_data.h"
#include "core/voice_fields.h"
#include "files/bank_records.h"
#include "instrument/factory_voices.h"
#include "instrument/fm_engine.h"
#include "library/library_index.h"
#include "library/sound_features.h"
#include "on_all_cores.h"

namespace {

using enum VoiceCategory;

constexpr uint32_t kKeptSeed = 1;     // the set in data/categories
constexpr uint32_t kHeldOutSeed = 2;  // the voices validation asks about
constexpr int kKeptBanks = 2;         // banks of 16 per category
constexpr int kHeldOutPerCategory = 40;

// An archetype: name=LO-HI or name=A,B,C (one of), the modulator's fields
// as m.NAME, the carrier's as c.NAME, the voice's by name alone (level is
// the global LEVEL); an operator's level as the editor shows it (99 the
// loudest). The rest as a new voice has them (below).
struct Archetype {
  VoiceCategory category;
  const char* fields;
};
constexpr const char* kDefaults =
    "m.freq=1 m.level=99 m.lo=8 m.ar=63 m.rr=8 m.srr=8 c.freq=1 c.level=99 c.lo=8 c.ar=63 c.rr=8 "
    "c.srr=8 level=7";
// The rules per category, from what each kind of instrument does: keys
// strike and decay slowly while held, plucks decay faster and die, organs
// hold at once and stop at once, brass and reeds speak within tens of
// milliseconds and hold, strings within a tenth of a second, pads swell
// over half a second or more; basses are round (a low carrier's key
// scaling, feedback for grit), leads hold bright with vibrato, bells and
// mallets are inharmonic ratios that strike and ring, percussion is gone
// within a quarter second, effects are noise (FEEDBACK 7) or detuned
// drones that swell.
constexpr Archetype kArchetypes[] = {
    // Pianos: a bright strike mellowing, the modulator decaying first.
    {Keys,
     "m.freq=1 m.detune=0-6 m.level=72-88 m.d1r=28-36 m.d1l=3-6 m.d2r=18-26 m.hi=4-9 m.rate=1-2 "
     "m.form=0,0,1,2 c.detune=0-2 c.ar=56-63 c.d1r=32-38 c.d1l=2-4 c.d2r=16-24 c.rr=6-9 c.rate=1 "
     "feedback=0-3"},
    // Electric pianos: a tine or bark over a tone that rings on.
    {Keys,
     "m.freq=1,1,3,5,14 m.level=68-86 m.d1r=32-42 m.d1l=4-15 m.d2r=22-40 m.rate=1-2 c.ar=60-63 "
     "c.d1r=30-36 c.d1l=1-3 c.d2r=16-22 c.rr=5-7 c.rate=1 c.ampmod=0-1 tremolo=0-3 feedback=0-3 "
     "vibrato=0-1 delay=20-50"},
    // Clavinets and harpsichords: bright and nasal, fading over a second.
    {Keys,
     "m.freq=1 m.form=0,3,3 m.level=84-92 m.ampmod=0-1 m.d1r=20-36 m.d1l=1-5 m.d2r=22-30 "
     "m.hi=0-6 m.rate=1-2 c.d1r=34-40 c.d1l=2-4 c.d2r=22-28 c.rr=10-12 c.rate=1-2 feedback=3-4 "
     "tremolo=0-3"},
    // Drawbar and transistor organs: at once, holding, stopping at once.
    {Organ,
     "m.freq=1-2 m.level=70-86 m.form=0-1 m.rr=10-13 c.form=0-1 c.ampmod=0-1 c.rr=10-13 "
     "feedback=1-3 vibrato=0-1 tremolo=0-1 level=6-7"},
    // Pipe organs and harmoniums: a few milliseconds' speech, a longer end.
    {Organ,
     "m.freq=0-2 m.level=56-78 m.form=0-1 m.ar=42-50 m.rr=7-10 c.ar=44-52 c.rr=7-10 "
     "feedback=0-2 vibrato=0-1 delay=0-10"},
    // Organs with a percussive click.
    {Organ,
     "m.freq=2-3 m.level=78-86 m.d1r=36-44 m.d1l=2-4 m.rr=11-13 c.rr=11-13 feedback=2-3 "
     "vibrato=1 level=6-7"},
    // Brass sections and trumpets: brightness arriving, then settling.
    {Brass,
     "m.freq=1 m.level=74-86 m.ar=30-46 m.d1r=30-38 m.d1l=1-3 m.hi=5-9 m.rr=6-9 c.ar=38-50 "
     "c.rr=6-9 feedback=2-4 vibrato=1 delay=20-50"},
    // Synth brass: a slower brightness sweep over a quick carrier.
    {Brass,
     "m.freq=1 m.level=80-88 m.ar=24-34 m.d1r=26-32 m.d1l=2-4 m.rr=7 c.ar=46-54 c.rr=7-8 "
     "feedback=3-5"},
    // Horns, tubas and muted trumpets: rounder or thinner.
    {Brass,
     "m.freq=1,1,3 m.level=72-80 m.ar=34-40 m.d1r=30-34 m.d1l=2 m.lo=4-8 m.hi=6-9 m.rr=6-8 "
     "c.level=90-99 c.lo=4-8 c.ar=36-44 c.rr=6-8 feedback=0-3 vibrato=0-1 delay=30-50"},
    // Saxophones and clarinets: a reedy modulator, a quick speech, vibrato.
    {ReedWind,
     "m.freq=1,1,2 m.form=1 m.level=70-80 m.ar=42-48 m.rr=8-10 c.ar=44-50 c.rr=8-10 "
     "feedback=1-2 vibrato=1 delay=10-30"},
    // Accordions and harmonicas: a detuned reed that beats.
    {ReedWind,
     "m.freq=1-2 m.detune=3-7 m.form=1 m.level=72-78 m.ar=48-52 m.rr=9-11 c.ar=48-52 c.rr=9-11 "
     "feedback=0-1 tremolo=0-1"},
    // Flutes and oboes: nearly pure, breathy or nasal.
    {ReedWind,
     "m.freq=1,1,3 m.level=50-64 m.ar=42-48 m.rr=9-10 c.ar=44-48 c.rr=9-10 feedback=0-2 "
     "vibrato=1 delay=10-20"},
    // Bowed sections: a tenth of a second's speech, a long end.
    {Strings,
     "m.freq=1 m.level=76-84 m.ar=24-34 m.lo=4-8 m.rr=4-6 c.ar=26-38 c.rr=4-6 feedback=2-4 "
     "vibrato=1 delay=10-40"},
    // Slow strings and solo cellos.
    {Strings,
     "m.freq=1 m.level=74-82 m.ar=16-24 m.lo=4-8 m.rr=3-5 c.ar=18-26 c.rr=3-5 feedback=3 "
     "vibrato=1 delay=20-50"},
    // Warm pads: slow, soft, beating, swaying.
    {Pad,
     "m.freq=1-2 m.detune=2-8 m.level=62-74 m.ampmod=0-1 m.ar=10-16 m.rr=2-4 c.ar=12-20 c.rr=2-4 "
     "tremolo=0-2 feedback=0-2"},
    // Sweeps: brightness opening slowly and closing.
    {Pad,
     "m.freq=1 m.level=78-84 m.ar=8-12 m.d1r=16-24 m.d1l=4-8 m.rr=3 c.ar=16-22 c.rr=3 "
     "feedback=3-4"},
    // Choirs and glass: an overtone, a slow swell, vibrato or tremolo.
    {Pad,
     "m.freq=1 m.coarse=0-1 m.level=62-70 m.ar=14-20 m.rr=3-4 c.freq=1-2 c.ampmod=0-1 c.ar=18-22 "
     "c.rr=3-4 feedback=0-1 vibrato=0-1 delay=20-30 tremolo=0-1"},
    // Fingered and fretless basses: round, fuller low.
    {Bass,
     "m.freq=1 m.form=0,2 m.level=74-82 m.ar=55-63 m.d1r=30-38 m.d1l=4-8 m.d2r=22-30 m.rr=9-11 "
     "c.level=90-99 c.lo=4-6 c.ar=55-63 c.d1r=26-34 c.d1l=1-3 c.d2r=20-26 c.rr=9-11 feedback=0-2"},
    // Synth and slap basses: a snap that closes, grit.
    {Bass,
     "m.freq=1 m.form=0,3 m.level=84-92 m.d1r=34-44 m.d1l=3-8 m.d2r=0-30 m.rr=10-12 c.d1r=0-34 "
     "c.d1l=0-3 c.d2r=0-26 c.rr=10-12 feedback=3-5"},
    // Sub basses: a nearly pure tone an octave down.
    {Bass, "m.freq=1 m.level=40-60 m.rr=9-11 c.freq=0 c.lo=4-8 c.rr=9-11 feedback=0-1"},
    // Square and saw leads: holding, bright, vibrato.
    {Lead,
     "m.freq=1-2 m.level=76-88 m.rr=8-10 c.rr=8-10 feedback=0-4 vibrato=1 delay=10-30 "
     "level=6-7"},
    // Wah and screaming leads.
    {Lead,
     "m.freq=1-2 m.level=80-90 m.ampmod=0-1 m.rr=9 c.rr=9 feedback=3-4 tremolo=0,3 vibrato=0-1 "
     "delay=0-10 level=6-7"},
    // Soft leads: a quick speech, breathy.
    {Lead,
     "m.freq=1 m.level=56-70 m.ar=44-50 m.rr=8-10 c.ar=46-52 c.rr=8-10 feedback=1-2 vibrato=1 "
     "delay=10-20"},
    // Bells and gongs: inharmonic ratios, a strike that rings for seconds.
    {BellMallet,
     "m.freq=3-11 m.detune=0-7 m.form=0,0,3 m.level=70-82 m.d1r=28-34 m.d1l=2-3 m.d2r=22-28 "
     "m.rr=2-4 c.freq=1-2 c.d1r=30-34 c.d1l=3 c.d2r=20-26 c.rr=2-4 feedback=0-1"},
    // Mallets: woody or motorized, gone sooner.
    {BellMallet,
     "m.freq=4,4,5,6 m.form=0,3 m.level=74-80 m.d1r=38-40 m.d1l=6-8 m.d2r=32-40 m.rr=7-9 "
     "m.rate=1-2 c.ampmod=0-1 c.d1r=34-42 c.d1l=2-4 c.d2r=26-32 c.rr=7-9 c.rate=1-2 tremolo=0-2"},
    // Glockenspiels and music boxes: two octaves up, exactly harmonic.
    {BellMallet,
     "m.freq=7-14 m.level=64-70 m.d1r=36-40 m.d1l=4 m.d2r=28-30 m.rr=3-5 m.rate=1-2 c.freq=1-2 "
     "c.coarse=1 c.d1r=34-36 c.d1l=3 c.d2r=26-28 c.rr=3-5 c.rate=1-2 vibrato=0-1 delay=20"},
    // Harps and guitars: plucked, a long ring.
    {Pluck,
     "m.freq=1 m.form=0,2 m.level=78-84 m.d1r=30-34 m.d1l=5-7 m.d2r=26-30 m.rr=6-9 m.rate=1 "
     "c.ar=60-63 c.d1r=34-38 c.d1l=3 c.d2r=24-28 c.rr=6-9 c.srr=3-8 c.rate=1 feedback=0-2 "
     "sustain=0-1"},
    // Pizzicato and kotos: twangy, gone within a second.
    {Pluck,
     "m.freq=1,3 m.level=76-82 m.d1r=36-40 m.d1l=5-6 m.d2r=28-40 m.rr=8-10 m.rate=1-2 c.d1r=36-44 "
     "c.d1l=4-8 c.d2r=28-40 c.rr=8-10 c.rate=1 feedback=0-3 vibrato=0-1 delay=30"},
    // Toms and kicks: a low tone gone within a quarter second.
    {Percussion,
     "m.freq=1 m.level=76-84 m.d1r=44-48 m.d1l=6-8 m.d2r=40-46 m.rr=11-13 c.freq=0-1 c.d1r=42-46 "
     "c.d1l=6 c.d2r=38-42 c.rr=11-13 feedback=1-3"},
    // Snares: a noise burst over a short tone.
    {Percussion,
     "m.freq=1 m.level=90-97 m.d1r=40-44 m.d1l=6 m.d2r=40 m.rr=12 c.d1r=44-50 c.d1l=8 "
     "c.d2r=42-48 c.rr=12 feedback=6-7"},
    // Hats and cymbals: high, metallic, a tick.
    {Percussion,
     "m.freq=11-15 m.coarse=1 m.level=90-97 m.d1r=50-56 m.d1l=10-12 m.d2r=48-54 m.rr=13 "
     "c.freq=2-4 c.coarse=1 c.d1r=50-56 c.d1l=10 c.d2r=48-52 c.rr=13 feedback=6-7"},
    // Wind and surf: noise that swells and gusts.
    {Fx,
     "m.freq=1 m.level=86-94 m.ampmod=1 m.ar=10-16 m.rr=5-7 m.srr=1-2 c.ar=10-14 c.rr=5-7 "
     "c.srr=1-2 feedback=7 tremolo=2-3 sustain=1"},
    // Drones: a clashing, detuned overtone, vibrato and tremolo.
    {Fx,
     "m.freq=3-9 m.detune=10-15 m.level=68-76 m.ampmod=1 m.ar=12-18 m.rr=4-6 m.srr=1 c.freq=0-1 "
     "c.ampmod=1 c.ar=8-12 c.rr=4-6 c.srr=1 feedback=2-4 tremolo=1-3 vibrato=1 sustain=1"},
    // Noise sweeps and zaps.
    {Fx,
     "m.freq=1-15 m.coarse=0-1 m.level=80-94 m.ar=20-30 m.d1r=10-20 m.d1l=4-10 m.rr=3-6 "
     "c.ar=20-40 c.rr=3-6 feedback=5-7 tremolo=0-3"},
};

// The hand labels: what docs/banks.md says each example voice is, and the
// factory voices by their comments.
struct HandLabel {
  const char* file;  // under data/
  VoiceCategory categories[kSlotCount];
  int count;
};
constexpr HandLabel kHandLabels[] = {
    {"banks/keys.480",
     {Keys, Keys, Keys, Keys, Keys, Keys, Keys, Keys, Keys, Keys, Keys, Keys, Keys, Pluck, Pluck,
      Pluck},
     16},
    {"banks/organs.480",
     {Organ, Organ, Organ, Organ, Organ, Organ, Organ, ReedWind, BellMallet, BellMallet, BellMallet,
      BellMallet, BellMallet, BellMallet, BellMallet, BellMallet},
     16},
    {"banks/ensemble.480",
     {Brass, Brass, Brass, Brass, Brass, Brass, ReedWind, Brass, Strings, Strings, Strings, Pluck,
      Pad, Pad, Pad, Pad},
     16},
    {"banks/basslead.480",
     {Bass, Bass, Bass, Bass, Bass, Bass, Lead, Lead, Lead, Lead, Lead, Percussion, Percussion,
      Percussion, Fx, Fx},
     16},
    {"factory", {Keys, Brass, BellMallet, Bass, Organ}, kVoiceMemoryCount},
};

const char* Slug(VoiceCategory c) {
  static const char* const kSlugs[kVoiceCategoryCount] = {
      "keys", "organ", "brass", "reed-wind", "strings",    "pad",
      "bass", "lead",  "bell",  "pluck",     "percussion", "fx"};
  return kSlugs[static_cast<int>(c)];
}

// Writes one field by the editor's value (an operator's LEVEL as shown).
bool SetShown(VoiceData& v, std::string_view name, int value) {
  FieldOperator op = FieldOperator::Global;
  if (name.size() > 2 && name[1] == '.') {
    op = name[0] == 'm' ? FieldOperator::Modulator : FieldOperator::Carrier;
    name.remove_prefix(2);
  }
  for (int id = 0; id < kVoiceFieldCount; ++id) {
    const VoiceField& f = kVoiceFields[id];
    if (f.op != op || name.size() != std::strlen(f.name)) continue;
    bool same = true;
    for (size_t k = 0; k < name.size(); ++k)
      same &= name[k] == static_cast<char>(std::tolower(static_cast<unsigned char>(f.name[k])));
    if (!same) continue;
    const int stored = f.display == FieldDisplay::LevelInverse ? kLevelSilent - value : value;
    if (stored < f.min || stored > f.max) return false;
    WriteVoiceField(v, static_cast<VoiceFieldId>(id), stored);
    return true;
  }
  return false;
}

// Draws every field an archetype's text names; false on a rule it cannot read.
bool ApplyRules(std::mt19937& random, const char* rules, VoiceData& v) {
  std::istringstream words(rules);
  for (std::string word; words >> word;) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    const std::string values = word.substr(eq + 1);
    std::vector<int> choices;
    if (const size_t dash = values.find('-'); dash != std::string::npos) {
      const int lo = std::atoi(values.c_str()), hi = std::atoi(values.c_str() + dash + 1);
      choices.push_back(lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)));
    } else {
      std::istringstream list(values);
      for (std::string one; std::getline(list, one, ',');)
        choices.push_back(std::atoi(one.c_str()));
    }
    if (!SetShown(v, word.substr(0, eq), choices[random() % choices.size()])) return false;
  }
  return true;
}

struct Drawn {
  std::vector<VoiceSlot> voices;
  std::vector<VoiceCategory> categories;
};

// Per category, count voices, its archetypes taken in turn.
Drawn DrawLabelledVoices(uint32_t seed, int count) {
  std::mt19937 random(seed);
  Drawn d;
  for (int c = 0; c < kVoiceCategoryCount; ++c) {
    std::vector<const Archetype*> own;
    for (const Archetype& a : kArchetypes)
      if (static_cast<int>(a.category) == c) own.push_back(&a);
    for (int k = 0; k < count; ++k) {
      VoiceSlot slot{};
      std::mt19937 none;
      if (!ApplyRules(none, kDefaults, slot.data) ||
          !ApplyRules(random, own[static_cast<size_t>(k) % own.size()]->fields, slot.data)) {
        std::fprintf(stderr, "bench_categories: a rule of %s cannot be read\n",
                     kVoiceCategoryNames[c]);
        std::exit(2);
      }
      slot.name.Assign(std::string(kVoiceCategoryNames[c]) + " " + std::to_string(k + 1));
      d.voices.push_back(slot);
      d.categories.push_back(static_cast<VoiceCategory>(c));
    }
  }
  return d;
}

std::vector<SoundFeatures> MeasureAll(const std::vector<VoiceData>& voices) {
  std::vector<SoundFeatures> f(voices.size());
  OnAllCores(voices.size(),
             [&](FeatureRenderer& r, size_t i) { MeasureVoice(r, voices[i], f[i]); });
  return f;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The files --write makes: name under data/ and bytes.
struct MadeFile {
  std::string name, bytes;
};

std::vector<MadeFile> MakeLabelledSet(const std::string& dataDirectory) {
  std::vector<MadeFile> files;
  const Drawn d = DrawLabelledVoices(kKeptSeed, kKeptBanks * kSlotCount);
  // The rows: the hand labels first (the example banks in their order),
  // then the drawn voices bank by bank.
  struct Row {
    std::string file;
    int slot;
    VoiceCategory category;
    VoiceData voice;
  };
  std::vector<Row> rows;
  for (const HandLabel& h : kHandLabels) {
    std::vector<VoiceData> voices;
    if (std::string(h.file) == "factory") {
      voices.assign(std::begin(kFactoryVoices), std::end(kFactoryVoices));
    } else {
      const std::string bytes = ReadText(dataDirectory + "/" + h.file);
      for (int s = 0; s < h.count; ++s) {
        VoiceData v{};
        const size_t at = static_cast<size_t>(s) * kBankRecordBytes + kVoiceNameMax;
        if (bytes.size() >= at + kVoiceBytes) std::memcpy(v.bytes, bytes.data() + at, kVoiceBytes);
        voices.push_back(v);
      }
    }
    for (int s = 0; s < h.count; ++s) rows.push_back({h.file, s + 1, h.categories[s], voices[s]});
  }
  for (size_t b = 0; b * kSlotCount < d.voices.size(); ++b) {
    const VoiceCategory c = d.categories[b * kSlotCount];
    MadeFile f{
        "categories/" + std::string(Slug(c)) + "-" + std::to_string(b % kKeptBanks + 1) + ".480",
        {}};
    for (int s = 0; s < kSlotCount; ++s) {
      const VoiceSlot& slot = d.voices[b * kSlotCount + static_cast<size_t>(s)];
      uint8_t record[kBankRecordBytes];
      BuildBankRecord(slot, record);
      f.bytes.append(reinterpret_cast<const char*>(record), kBankRecordBytes);
      rows.push_back({f.name, s + 1, c, slot.data});
    }
    files.push_back(f);
  }
  std::vector<VoiceData> voices;
  for (const Row& r : rows) voices.push_back(r.voice);
  const std::vector<SoundFeatures> features = MeasureAll(voices);
  MadeFile table{"categories/labels.tsv",
                 "# Written by bench_categories --write: the labelled voices for categories by\n"
                 "# sound. Per voice its file under data/, its slot, its category and its\n"
                 "# features as measured by the engine and measurement versions below.\n"};
  table.bytes += "versions\t" + std::to_string(kFmEngineVersion) + "\t" +
                 std::to_string(kSoundFeaturesVersion) + "\n";
  for (size_t k = 0; k < rows.size(); ++k) {
    table.bytes += rows[k].file + "\t" + std::to_string(rows[k].slot) + "\t" +
                   kVoiceCategoryNames[static_cast<int>(rows[k].category)] + "\t";
    char hex[3];
    for (uint8_t b : features[k].bytes) {
      std::snprintf(hex, sizeof hex, "%02x", b);
      table.bytes += hex;
    }
    table.bytes += "\n";
  }
  files.push_back(table);
  return files;
}

double Percent(int part, int whole) {
  return whole ? 100.0 * part / whole : 0;
}

void PrintConfusion(const int confusion[kVoiceCategoryCount][kVoiceCategoryCount]) {
  if (!std::getenv("TAVREL_BENCH_CONFUSION")) return;
  for (int r = 0; r < kVoiceCategoryCount; ++r) {
    std::printf("  %-12s", kVoiceCategoryNames[r]);
    for (int c = 0; c < kVoiceCategoryCount; ++c) std::printf(" %2d", confusion[r][c]);
    std::printf("\n");
  }
}

int Validate() {
  CategoryModel model;
  if (!MakeCategoryModel(model)) {
    std::printf("categories: the label table cannot be read\n");
    return 1;
  }
  // The drawn voices of another seed, asked of the whole model.
  const Drawn d = DrawLabelledVoices(kHeldOutSeed, kHeldOutPerCategory);
  std::vector<VoiceData> voices;
  for (const VoiceSlot& s : d.voices) voices.push_back(s.data);
  const std::clock_t measuring = std::clock();  // of every core's thread
  const std::vector<SoundFeatures> features = MeasureAll(voices);
  const double measureUs = 1e6 * static_cast<double>(std::clock() - measuring) / CLOCKS_PER_SEC /
                           static_cast<double>(voices.size());
  int confusion[kVoiceCategoryCount][kVoiceCategoryCount] = {};
  int right = 0;
  // Processor time: the machine may be busy with others.
  const std::clock_t asking = std::clock();
  for (size_t k = 0; k < features.size(); ++k) {
    const VoiceCategory given = CategorizeSound(model, features[k]);
    ++confusion[static_cast<int>(d.categories[k])][static_cast<int>(given)];
    right += given == d.categories[k];
  }
  const double perSoundUs = 1e6 * static_cast<double>(std::clock() - asking) / CLOCKS_PER_SEC /
                            static_cast<double>(features.size());
  std::printf("categories by sound (%zu labelled voices):\n", model.features.size());
  std::printf(
      "  voices drawn with another seed (%zu): %.1f %% in their own category (target >= "
      "80 %%)\n",
      features.size(), Percent(right, static_cast<int>(features.size())));
  PrintConfusion(confusion);
  // Each hand-labelled voice held out in turn.
  std::memset(confusion, 0, sizeof confusion);
  right = 0;
  int asked = 0;
  for (size_t k = 0; k < model.features.size(); ++k) {
    if (model.places[k].rfind("categories/", 0) == 0) continue;
    const VoiceCategory given = CategorizeSound(model, model.features[k], static_cast<int>(k));
    ++confusion[static_cast<int>(model.categories[k])][static_cast<int>(given)];
    right += given == model.categories[k];
    ++asked;
  }
  std::printf(
      "  the example and factory voices (%d), each held out: %.1f %% in their own "
      "category (target >= 80 %%)\n",
      asked, Percent(right, asked));
  PrintConfusion(confusion);
  // The same voices asked of the drawn voices alone: how far the
  // archetypes reach by themselves.
  CategoryModel drawn;
  for (size_t k = 0; k < model.features.size(); ++k)
    if (model.places[k].rfind("categories/", 0) == 0) {
      drawn.places.push_back(model.places[k]);
      drawn.features.push_back(model.features[k]);
      drawn.categories.push_back(model.categories[k]);
    }
  std::memset(confusion, 0, sizeof confusion);
  right = 0;
  for (size_t k = 0; k < model.features.size(); ++k) {
    if (model.places[k].rfind("categories/", 0) == 0) continue;
    const VoiceCategory given = CategorizeSound(drawn, model.features[k]);
    ++confusion[static_cast<int>(model.categories[k])][static_cast<int>(given)];
    right += given == model.categories[k];
  }
  std::printf("  the example and factory voices asked of the %zu drawn voices alone: %.1f %%\n",
              drawn.features.size(), Percent(right, asked));
  PrintConfusion(confusion);
  std::printf("  one sound categorized: %.0f us of processor time\n", perSoundUs);
  // The scan categorizes each sound it measures: what that adds to it.
  std::printf(
      "  one sound measured: %.0f us of processor time; categorizing it as well adds %.1f %% "
      "(target: a few)\n",
      measureUs, 100 * perSoundUs / measureUs);
  // --category over a library of 20,000 sounds (the voices drawn with
  // another seed, each byte moved by up to 3), asked twice as the Library
  // screen may: the second finds the library's categories kept.
  LibraryIndex library;
  std::mt19937 jitter(kHeldOutSeed);
  library.files = {{"/library/a.480", VoiceFileKind::Bank}};
  for (int k = 0; k < 20000; ++k) {
    SoundFeatures f = features[static_cast<size_t>(k) % features.size()];
    for (uint8_t& b : f.bytes)
      b = static_cast<uint8_t>(std::clamp(b + static_cast<int>(jitter() % 7) - 3, 0, 255));
    library.features.push_back(f);
    LibraryVoice v{};
    v.slot = static_cast<uint16_t>(k % kSlotCount + 1);
    v.features = k;
    library.voices.push_back(v);
  }
  // Asked of a catalogue from before categories (or not categorized yet),
  // then of one whose scan stored them as it measured the sounds.
  for (const char* ask : {"first", "again"}) {
    const std::clock_t start = std::clock();
    const size_t found = FindVoicesOfCategory(library, Pad).size();
    std::printf(
        "  --category pad over 20,000 sounds, not stored, %s: %.0f ms of processor time (%zu "
        "voices)\n",
        ask, 1e3 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, found);
  }
  const std::clock_t storing = std::clock();
  for (const SoundFeatures& f : library.features)
    library.categories.push_back(static_cast<uint8_t>(CategorizeSound(model, f)));
  std::printf(
      "  their categories made by the scan: %.0f ms of processor time (its workers share it)\n",
      1e3 * static_cast<double>(std::clock() - storing) / CLOCKS_PER_SEC);
  ResetCategories();
  for (const char* ask : {"first", "again"}) {
    const std::clock_t start = std::clock();
    const size_t found = FindVoicesOfCategory(library, Pad).size();
    std::printf(
        "  --category pad over 20,000 sounds, stored, %s: %.1f ms of processor time (%zu "
        "voices)\n",
        ask, 1e3 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, found);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 3 && (std::string(argv[1]) == "--write" || std::string(argv[1]) == "--check")) {
    const bool write = std::string(argv[1]) == "--write";
    const std::string data = argv[2];
    int differ = 0;
    for (const MadeFile& f : MakeLabelledSet(data)) {
      const std::string path = data + "/" + f.name;
      if (write) {
        std::ofstream(path, std::ios::binary) << f.bytes;
      } else if (ReadText(path) != f.bytes) {
        std::fprintf(stderr, "%s is not what bench_categories --write makes\n", path.c_str());
        ++differ;
      }
    }
    return differ ? 1 : 0;
  }
  return Validate();
}
