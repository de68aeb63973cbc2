/*
 * Turns a voice's bytes into a fingerprint, a set of sounding fields and a point to measure
 * distances from. Distance is taken in two ways over the same played values and weights:
 * FieldDistance compares two placed voices outright, while PrepareFieldTerms tabulates one voice's
 * squared differences so that FieldDistanceBeyond can reject others by lookup. The tables behind
 * this are built once at start-up from kVoiceFields.
 */
#include "library/voice_prints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "instrument/fm_voice_params.h"
#include "platform/cp437.h"

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t Bit(VoiceFieldId id) {
  return uint64_t{1} << id;
}

// The field count must stay below 64, or this shift is undefined.
constexpr uint64_t kAllFields = (uint64_t{1} << kVoiceFieldCount) - 1;

// The modulator's rows are kModFreq..kModLevel and kModAr..kModSrr.
bool IsModulatorField(VoiceFieldId id) {
  return kVoiceFields[id].op == FieldOperator::Modulator;
}

// The screen's case folding as a table: --find folds every name it reads.
struct FoldTable {
  uint8_t to[256];
};

FoldTable MakeFoldTable() {
  FoldTable t{};
  for (int c = 0; c < 256; ++c) t.to[c] = LowerCp437(static_cast<uint8_t>(c));
  return t;
}
const FoldTable kFold = MakeFoldTable();

}  // namespace

// FNV-1a over one byte per field, in table order. Reordering, adding or removing a field changes
// the results, so fingerprints already kept in a file would no longer match.
VoiceFingerprint FingerprintVoice(const VoiceData& voice) {
  uint64_t hash = kFnvOffset;
  for (int f = 0; f < kVoiceFieldCount; ++f) {
    hash ^= static_cast<uint8_t>(ReadVoiceField(voice, static_cast<VoiceFieldId>(f)));
    hash *= kFnvPrime;
  }
  return hash;
}

std::string FormatFingerprint(VoiceFingerprint fingerprint) {
  // Sixteen digits and the closing null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
  return text;
}

// Starts from all fields and takes out those without effect. The LEVEL that silences an operator
// stays in, so the distance to a voice where that operator is heard still counts it.
uint64_t SoundingFields(const VoiceData& voice) {
  const FmVoiceFields fm = DecodeFmVoice(voice.bytes);
  if (LevelIsSilent(fm.op[kFmCarrier].level)) return Bit(kCarLevel);
  uint64_t sounding = kAllFields;
  if (LevelIsSilent(fm.op[kFmModulator].level)) {
    for (int f = 0; f < kVoiceFieldCount; ++f)
      if (IsModulatorField(static_cast<VoiceFieldId>(f)))
        sounding &= ~Bit(static_cast<VoiceFieldId>(f));
    sounding &= ~Bit(kFeedback);
    sounding |= Bit(kModLevel);  // what makes it silent
  }
  if (!fm.vibrato) sounding &= ~Bit(kDelay);
  // Taken before the next line clears the AMPMOD bits: with AMPMOD on and TREMOLO 0, TREMOLO stays
  // in the set and the AMPMODs leave it. A silent modulator's bit is already gone here, so its
  // AMPMOD cannot keep TREMOLO in.
  const bool modTremolo = fm.op[kFmModulator].ampmod && (sounding & Bit(kModAmpmod));
  if (fm.tremolo == 0) sounding &= ~(Bit(kModAmpmod) | Bit(kCarAmpmod));
  if (!modTremolo && !fm.op[kFmCarrier].ampmod) sounding &= ~Bit(kTremolo);
  return sounding;
}

namespace {

// The field table as the distance reads it for every voice of the library:
// where each field's bits are, and what a value beyond its range plays as.
struct FieldRead {
  uint8_t byteIndex, shift, mask, min, max;
  bool level;
};
struct FieldReads {
  FieldRead at[kVoiceFieldCount];
};

FieldReads MakeFieldReads() {
  FieldReads r{};
  for (int f = 0; f < kVoiceFieldCount; ++f) {
    const VoiceField& field = kVoiceFields[f];
    // The field table counts bytes from 1. A width of 3 gives the mask 7.
    r.at[f] = {static_cast<uint8_t>(field.byte - 1),
               field.shift,
               static_cast<uint8_t>((1 << field.width) - 1),
               field.min,
               field.max,
               field.group == FieldGroup::Levels && field.op != FieldOperator::Global};
  }
  return r;
}
const FieldReads kReads = MakeFieldReads();

}  // namespace

namespace {

// Values outside the field's range are brought into what is played: below min gives min, above max
// gives max, except that an operator's LEVEL goes through PlayedLevel.
uint8_t ReadPlayedValue(const VoiceData& voice, int f) {
  const FieldRead& r = kReads.at[f];
  const int value = (voice.bytes[r.byteIndex] >> r.shift) & r.mask;
  if (value <= r.max) return static_cast<uint8_t>(value < r.min ? r.min : value);
  return static_cast<uint8_t>(r.level ? PlayedLevel(value) : r.max);
}

}  // namespace

void ReadPlayedValues(const VoiceData& voice, uint8_t values[kVoiceFieldCount]) {
  for (int f = 0; f < kVoiceFieldCount; ++f) values[f] = ReadPlayedValue(voice, f);
}

FieldPoint PlaceVoice(const VoiceData& voice) {
  FieldPoint p;
  ReadPlayedValues(voice, p.values);
  p.sounding = SoundingFields(voice);
  return p;
}

namespace {

struct FieldWeights {
  float perStep[kVoiceFieldCount];  // 1 / range
};

FieldWeights MakeFieldWeights() {
  FieldWeights w{};
  for (int f = 0; f < kVoiceFieldCount; ++f) {
    const int range = kVoiceFields[f].max - kVoiceFields[f].min;
    // A field with a single possible value weighs 0, which avoids dividing by zero.
    w.perStep[f] = range > 0 ? 1.0f / static_cast<float>(range) : 0.0f;
  }
  return w;
}
const FieldWeights kWeights = MakeFieldWeights();

// The fields by their weight, heaviest first (a switch, then a FORM...).
struct FieldOrder {
  int8_t field[kVoiceFieldCount];
};

FieldOrder MakeFieldOrder() {
  FieldOrder o{};
  for (int f = 0; f < kVoiceFieldCount; ++f) o.field[f] = static_cast<int8_t>(f);
  std::stable_sort(o.field, o.field + kVoiceFieldCount,
                   [](int8_t a, int8_t b) { return kWeights.perStep[a] > kWeights.perStep[b]; });
  return o;
}
// Must stay below kWeights, which its sort reads: these constants are initialised in the order
// they are defined.
const FieldOrder kHeaviestFirst = MakeFieldOrder();

}  // namespace

// A field running from 0 to 3 with values 1 and 3 differs by 2/3 and adds about 0.44 to the sum.
float FieldDistance(const FieldPoint& a, const FieldPoint& b) {
  const uint64_t counted = a.sounding | b.sounding;
  float sum = 0;
  for (int f = 0; f < kVoiceFieldCount; ++f) {
    if (!(counted >> f & 1)) continue;
    const float d = static_cast<float>(a.values[f] - b.values[f]) * kWeights.perStep[f];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// Rows follow kHeaviestFirst, not field ids, so FieldDistanceBeyond must walk the same order.
void PrepareFieldTerms(const FieldPoint& a, FieldTerms& terms) {
  terms.sounding = a.sounding;
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const int f = kHeaviestFirst.field[i];
    VoiceData one{};
    for (int byte = 0; byte < 256; ++byte) {
      // A field lies within one byte, so the other bytes can stay 0; its neighbours' bits in that
      // byte are masked off by ReadPlayedValue.
      one.bytes[kReads.at[f].byteIndex] = static_cast<uint8_t>(byte);
      const float d =
          static_cast<float>(a.values[f] - ReadPlayedValue(one, f)) * kWeights.perStep[f];
      terms.term[i][byte] = d * d;
    }
  }
}

// The bound is a squared distance: for a nearest voice at 0.5, pass 0.25 plus the room for
// rounding. The sounding argument must be SoundingFields of this same voice.
bool FieldDistanceBeyond(const FieldTerms& a, const VoiceData& voice, uint64_t sounding,
                         float bound) {
  const uint64_t counted = a.sounding | sounding;
  float sum = 0;
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const int f = kHeaviestFirst.field[i];
    if (!(counted >> f & 1)) continue;
    sum += a.term[i][voice.bytes[kReads.at[f].byteIndex]];
    // No term is negative, so the sum cannot come back under the bound.
    if (sum > bound) return true;
  }
  return false;
}

char FoldChar(char cp437) {
  // Without the cast, a signed char from 128 up would index before the table.
  return static_cast<char>(kFold.to[static_cast<uint8_t>(cp437)]);
}

std::string FoldName(std::string_view cp437) {
  std::string folded(cp437);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}
