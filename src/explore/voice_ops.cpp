/*
 * Makes and compares voices by reading and writing their fields through kVoiceFields, which
 * supplies the ranges, steps, kinds and groups. Operations that alter or blend voices first pass
 * them through BringFieldsIntoRange, since the later arithmetic counts on values inside min..max.
 * In mutation and morphing, scale fields move by arithmetic and land on a step through
 * ReflectIntoRange, while choice fields are switched whole.
 */
#include "explore/voice_ops.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "explore/explore_draws.h"

namespace {

// The neutral voice, field by field; every field not named is 0: no decay,
// so it holds at full level, and the SUSTAIN switch off.
struct FieldValue {
  VoiceFieldId id;
  uint8_t value;
};
// clang-format off
constexpr FieldValue kInitFields[] = {
    {kModFreq, 1}, {kModLevel, 99}, {kModAr, 63}, {kModRr, 12},
    {kCarFreq, 1}, {kCarLevel, 0},  {kCarAr, 63}, {kCarRr, 12},
    {kGlobalLevel, 7},
};
// clang-format on

constexpr char kMutationMark = '\'';
constexpr size_t kMorphEndChars = 5;

// Counts the steps from min to max; there is one more value than steps, so 0..7 by 1 has 7 steps
// and 8 values.
int Steps(const VoiceField& f) {
  return (f.max - f.min) / f.step;
}

// A value reflected back into min..max, then onto the field's steps.
int ReflectIntoRange(const VoiceField& f, double value) {
  const double span = f.max - f.min;
  double v = value - f.min;
  if (span <= 0) return f.min;
  // Reflection repeats every two spans. For 0..99 the period is 198: 105 folds to 93, and -3
  // becomes 195, then 3.
  const double period = 2 * span;
  v = std::fmod(v, period);
  if (v < 0) v += period;
  if (v > span) v = period - v;
  const int steps = static_cast<int>(std::lround(v / f.step));
  // Rounding can pass the last step when step does not divide the span: a span of 5 by 2 rounds up
  // to step 3, while Steps gives 2.
  const int clamped = steps < 0 ? 0 : steps > Steps(f) ? Steps(f) : steps;
  return f.min + clamped * f.step;
}

// Another value of a choice field than the one it holds.
int OtherChoice(const VoiceField& f, int now, ExploreRng& rng) {
  const int steps = Steps(f);
  if (steps == 0) return f.min;
  const int at = (now - f.min) / f.step;
  // With 4 values and at = 1, the picks 0, 1, 2 become 0, 2, 3: the held value is jumped over and
  // the others stay equally likely.
  const int pick = DrawIndex(rng, steps);  // one of the others
  return f.min + ((pick >= at ? pick + 1 : pick) * f.step);
}

}  // namespace

bool FieldLocked(const FieldLocks& locks, VoiceFieldId id) {
  return locks.group[static_cast<int>(kVoiceFields[id].group)];
}

bool AllGroupsLocked(const FieldLocks& locks) {
  for (const bool locked : locks.group)
    if (!locked) return false;
  return true;
}

VoiceData InitVoice() {
  VoiceData voice{};
  for (const FieldValue& f : kInitFields) WriteVoiceField(voice, f.id, f.value);
  return voice;
}

void BringFieldsIntoRange(VoiceData& voice) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    const VoiceField& f = kVoiceFields[id];
    int value = ReadVoiceField(voice, id);
    // PlayedLevel has to see the level as stored, so it comes before the clamp.
    if (f.display == FieldDisplay::LevelInverse) value = PlayedLevel(value);
    WriteVoiceField(voice, id, ClampVoiceField(id, value));
  }
}

void RandomizeVoice(VoiceData& voice, const FieldLocks& locks, ExploreRng& rng) {
  BringFieldsIntoRange(voice);
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (FieldLocked(locks, id)) continue;
    const VoiceField& f = kVoiceFields[id];
    // The + 1 lets max itself be drawn, since DrawIndex ends at n - 1.
    WriteVoiceField(voice, id, f.min + DrawIndex(rng, Steps(f) + 1) * f.step);
  }
}

void MutateVoice(VoiceData& voice, double amount, const FieldLocks& locks, ExploreRng& rng) {
  BringFieldsIntoRange(voice);
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (FieldLocked(locks, id)) continue;
    const VoiceField& f = kVoiceFields[id];
    const int now = ReadVoiceField(voice, id);
    if (f.kind == FieldKind::Choice) {
      if (DrawUnit(rng) < amount) WriteVoiceField(voice, id, OtherChoice(f, now, rng));
      continue;
    }
    // A triangular step: small moves often, moves of the whole amount seldom.
    const double step = amount * (f.max - f.min) * (DrawUnit(rng) + DrawUnit(rng) - 1);
    // The two draws less 1 lie in [-1, 1), so amount 0.10 on 0..99 moves a value by at most 9.9. A
    // small move can round back to the value it started from.
    WriteVoiceField(voice, id, ReflectIntoRange(f, now + step));
  }
}

VoiceData MorphVoices(const VoiceData& a, const VoiceData& b, double t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  VoiceData from = a, to = b;
  BringFieldsIntoRange(from);
  BringFieldsIntoRange(to);
  VoiceData voice = t < 0.5 ? from : to;
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    const VoiceField& f = kVoiceFields[id];
    if (f.kind == FieldKind::Choice) continue;  // already from the nearer end
    const double x =
        ReadVoiceField(from, id) + t * (ReadVoiceField(to, id) - ReadVoiceField(from, id));
    // x lies between two values in range, so this call only rounds: from 10 to 20 at t = 0.4 gives
    // 14.
    WriteVoiceField(voice, id, ReflectIntoRange(f, x));
  }
  return voice;
}

VoiceData CrossVoices(const VoiceData* parents, int count, const FieldLocks& locks,
                      ExploreRng& rng) {
  VoiceData voice = parents[0];
  BringFieldsIntoRange(voice);
  int donor[kFieldGroupCount];
  // Locked groups get a donor too, so locking a group does not shift the draws that follow.
  // DrawIndex needs count to be at least 1.
  for (int& d : donor) d = DrawIndex(rng, count);
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (FieldLocked(locks, id)) continue;
    VoiceData other = parents[donor[static_cast<int>(kVoiceFields[id].group)]];
    BringFieldsIntoRange(other);
    WriteVoiceField(voice, id, ReadVoiceField(other, id));
  }
  return voice;
}

void SwapOperators(VoiceData& voice) {
  BringFieldsIntoRange(voice);
  // The loop reads from this copy; in place, the second field of a pair would get back the value
  // just written to the first.
  const VoiceData was = voice;
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    WriteVoiceField(voice, id, ReadVoiceField(was, OtherOperatorField(id)));
  }
}

void CopyOperator(VoiceData& voice, FieldOperator from) {
  BringFieldsIntoRange(voice);
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (kVoiceFields[id].op != from) continue;
    WriteVoiceField(voice, OtherOperatorField(id), ReadVoiceField(voice, id));
  }
}

bool SameFields(const VoiceData& a, const VoiceData& b) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (ReadVoiceField(a, id) != ReadVoiceField(b, id)) return false;
  }
  return true;
}

VoiceName MutatedName(std::string_view name) {
  std::string text(name.substr(0, kVoiceNameMax - 1));
  text += kMutationMark;
  VoiceName out;
  out.Assign(text);
  return out;
}

// Two ends of 5, the slash and " 100%" make 5 + 1 + 5 + 5 = 16, the longest name allowed.
VoiceName MorphName(std::string_view a, std::string_view b, int percent) {
  auto end = [](std::string_view s) {
    std::string t(s.substr(0, kMorphEndChars));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  char share[8];
  std::snprintf(share, sizeof share, " %d%%", percent);
  VoiceName out;
  out.Assign(end(a) + "/" + end(b) + share);
  return out;
}
