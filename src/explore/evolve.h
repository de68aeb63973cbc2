#pragma once
// Evolve: children of one voice (mutations) or of several (crossovers by
// group, then mutation). A child that is silent, or has the same fields as a
// parent or an earlier child, is drawn again.
#include <cstddef>
#include <string_view>

#include "core/voice_bank.h"
#include "explore/explore_random.h"
#include "explore/voice_ops.h"

constexpr int kEvolveChildren = kSlotCount;
// Draws of one child before its mutation is widened, and in all.
constexpr int kEvolveDrawsPerWidening = 8;
constexpr int kEvolveDrawsMax = 256;

struct EvolveRequest {
  const VoiceSlot* parents;
  int parentCount;  // 1..kSlotCount * kBankCount
  double amount = kDefaultMutateAmount;
  FieldLocks locks;
  int count = kEvolveChildren;  // 1..kEvolveChildren
};

// Writes request.count children into children. False, with none written,
// when every group is locked (no child could differ from its parent). A
// child still silent or the same as a parent or an earlier one after
// kEvolveDrawsMax draws is written as it is, and counted in unmet.
bool EvolveChildren(const EvolveRequest& request, ExploreRng& rng, VoiceSlot* children,
                    int* unmet = nullptr);

// The lineage a name tells: "Brass 3.07" is child 7 of generation 3 of
// "Brass"; a name without it is generation 0, and so is one whose
// generation has more than kLineageDigitsMax digits (a new lineage).
constexpr size_t kLineageDigitsMax = 8;
struct Lineage {
  std::string_view base;
  int generation;
};
Lineage ReadLineage(std::string_view name);
// Child index (1..) of the generation after the parents' latest, named from
// the first parent, the base cut so that the whole fits 16 characters.
VoiceName ChildName(const VoiceSlot* parents, int parentCount, int index);
