#pragma once
// The pure operations of exploring voices: a neutral voice, randomize,
// mutate, morph, crossover, and the operator swap and copies. Each walks the
// 36 fields through the field table and leaves every field inside its
// range; the bits of a voice byte that hold no field are kept from the voice
// worked on.
#include <string_view>

#include "core/voice_bank.h"
#include "core/voice_fields.h"
#include "explore/explore_random.h"

// Groups kept unchanged by Randomize, Mutate and Evolve.
struct FieldLocks {
  bool group[kFieldGroupCount] = {};
};
bool FieldLocked(const FieldLocks& locks, VoiceFieldId id);
bool AllGroupsLocked(const FieldLocks& locks);

// A plain sine at full level: the modulator silent, instant attack, held at
// full level while the key is down, a release of 40 ms, no LFO.
VoiceData InitVoice();
constexpr char kInitVoiceName[] = "Init";

// Every field brought into its range as it sounds: a LEVEL becomes the level
// it plays (PlayedLevel); any other field is clamped.
void BringFieldsIntoRange(VoiceData& voice);

// Every field not locked drawn anew within its range.
void RandomizeVoice(VoiceData& voice, const FieldLocks& locks, ExploreRng& rng);
// How far Mutate and Evolve move the fields unless told otherwise (the Voice
// menu's popups, --mutate and --evolve).
constexpr double kDefaultMutateAmount = 0.10;
// Every field not locked moved by a random step of up to amount (0..1) of
// its range, reflected at its ends; a choice field switches to another value
// with the chance amount.
void MutateVoice(VoiceData& voice, double amount, const FieldLocks& locks, ExploreRng& rng);
// A voice part of the way (0..1) from a to b: each scale field interpolated
// and rounded to its step, each choice field (and the bits outside the
// fields) from a below the midpoint and from b from it on.
VoiceData MorphVoices(const VoiceData& a, const VoiceData& b, double t);
// Each group of fields taken whole from one of the parents, drawn at random;
// the locked groups, and the bits outside the fields, from the first.
VoiceData CrossVoices(const VoiceData* parents, int count, const FieldLocks& locks,
                      ExploreRng& rng);

void SwapOperators(VoiceData& voice);
// Every field of the operator from set on the other operator as well.
void CopyOperator(VoiceData& voice, FieldOperator from);

// Whether the 36 fields are the same (the bits outside them do not sound).
bool SameFields(const VoiceData& a, const VoiceData& b);

// Names, at most 16 characters: a mutation is the name with a ' after it
// ("Brass'", the last character given up when full); a morph names both ends
// and the share ("Brass/Organ 40%").
VoiceName MutatedName(std::string_view name);
VoiceName MorphName(std::string_view a, std::string_view b, int percent);
