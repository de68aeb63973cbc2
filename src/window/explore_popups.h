#pragma once
// The popups of the Voice menu: Mutate's amount and locks, Evolve's bank,
// amount and locks, and Morph's share between the two KEEP voices.
#include "explore/voice_ops.h"

constexpr int kAmountChoices = 4;
constexpr int kDefaultAmountChoice = 1;
constexpr double kAmounts[kAmountChoices] = {0.05, kDefaultMutateAmount, 0.25, 0.50};
static_assert(kAmounts[kDefaultAmountChoice] == kDefaultMutateAmount);

// What the popups last had chosen, offered again the next time. The locks
// are shared: Randomize keeps the groups Mutate and Evolve keep.
struct ExploreChoices {
  int amount = kDefaultAmountChoice;  // index into kAmounts
  FieldLocks locks;
  int evolveBank = 1;
};
ExploreChoices& CurrentExploreChoices();
void ResetExploreChoices();

// Each false when Cancel was pressed (the choices stay as they were).
bool RunMutatePopup();
bool RunEvolvePopup();
// The share (0 to 100) toward KEEP 2, in steps of 10; every step pressed
// calls heard(percent) while the popup stays open.
bool RunMorphPopup(int& percent, void (*heard)(int percent));
