/*
 * Breeds children from one or more parent voices, drawing candidates until one can be heard and
 * differs from the parents and the earlier children. EvolveChildren runs the loop: DrawChild
 * crosses and mutates, SameAsAny rejects repeats, and VoiceSounds plays what is left on one shared
 * engine. ChildName then numbers each result through ReadLineage, so breeding from a child
 * continues its line.
 */
#include "explore/evolve.h"

#include <cstdio>
#include <memory>
#include <string>

#include "explore/voice_sound.h"
#include "instrument/fm_engine.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool SameAsAny(const VoiceData& voice, const VoiceSlot* slots, int count) {
  for (int i = 0; i < count; ++i)
    if (SameFields(voice, slots[i].data)) return true;
  return false;
}

// A single parent skips CrossVoices, so no donors are drawn from rng and MutateVoice works on a
// plain copy.
VoiceData DrawChild(const EvolveRequest& r, double amount, ExploreRng& rng) {
  VoiceData parents[kBankCount * kSlotCount];
  const int count =
      r.parentCount < kBankCount * kSlotCount ? r.parentCount : kBankCount * kSlotCount;
  for (int i = 0; i < count; ++i) parents[i] = r.parents[i].data;
  VoiceData child = count == 1 ? parents[0] : CrossVoices(parents, count, r.locks, rng);
  MutateVoice(child, amount, r.locks, rng);
  return child;
}

}  // namespace

bool EvolveChildren(const EvolveRequest& request, ExploreRng& rng, VoiceSlot* children,
                    int* unmet) {
  if (unmet) *unmet = 0;
  if (AllGroupsLocked(request.locks) || request.parentCount < 1) return false;
  FmEngineHandle engine = MakeFmEngine();
  for (int c = 0; c < request.count; ++c) {
    VoiceData child{};
    bool met = false;
    for (int draw = 0; draw < kEvolveDrawsMax && !met; ++draw) {
      // A parent that mutates into silence or itself again and again is
      // moved further each time.
      double amount = request.amount * (1 + draw / kEvolveDrawsPerWidening);
      // With amount 0.10, draws 0 to 7 use 0.10, draws 8 to 15 use 0.20, and from draw 72 on it
      // stays at 1.
      if (amount > 1) amount = 1;
      child = DrawChild(request, amount, rng);
      // Only children[0] to children[c - 1] are filled so far. Comparing first spares rendering a
      // child that would be dropped anyway.
      if (SameAsAny(child, request.parents, request.parentCount) || SameAsAny(child, children, c))
        continue;
      met = VoiceSounds(*engine, child);
    }
    if (!met && unmet) ++*unmet;
    children[c].data = child;
    children[c].name = ChildName(request.parents, request.parentCount, c + 1);
  }
  return true;
}

Lineage ReadLineage(std::string_view name) {
  // " G.NN" at the end: a space, digits, a point, two digits; or the whole
  // name "G.NN" (the children of a voice without a name).
  const size_t n = name.size();
  if (n >= 4 && IsDigit(name[n - 1]) && IsDigit(name[n - 2]) && name[n - 3] == '.') {
    size_t at = n - 3;
    while (at > 0 && IsDigit(name[at - 1])) --at;
    // For "Brass 3.07", at stops on the 3 and digits is 1, which gives the base "Brass" and
    // generation 3.
    const size_t digits = n - 3 - at;
    if (digits > 0 && (at == 0 || name[at - 1] == ' ')) {
      const std::string_view base = at == 0 ? name.substr(0, 0) : name.substr(0, at - 1);
      // A generation too long to count on starts a new lineage.
      if (digits > kLineageDigitsMax) return {base, 0};
      int generation = 0;
      for (size_t i = at; i < n - 3; ++i) generation = generation * 10 + (name[i] - '0');
      return {base, generation};
    }
  }
  return {name, 0};
}

VoiceName ChildName(const VoiceSlot* parents, int parentCount, int index) {
  int generation = 0;
  for (int i = 0; i < parentCount; ++i) {
    const int g = ReadLineage(parents[i].name.View()).generation;
    if (g > generation) generation = g;
  }
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, " %d.%02d", generation + 1, index % 100);
  std::string base(ReadLineage(parents[0].name.View()).base);
  // The suffix stays whole and the base gives way: " 3.07" takes 5 of the 16 characters and leaves
  // 11.
  const size_t room = kVoiceNameMax - std::string_view(suffix).size();
  if (base.size() > room) base.resize(room);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  VoiceName out;
  out.Assign(base.empty() ? std::string(suffix + 1) : base + suffix);  // no name: "1.01"
  return out;
}
