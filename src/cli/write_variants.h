#pragma once
// --mutate and --evolve: a bank file of variants of voices of a file,
// written with no window.
#include <string>
#include <vector>

enum class VariantKind { None, Mutate, Evolve };

struct VariantRequest {
  VariantKind kind = VariantKind::None;
  std::string file;        // a bank file or a file of single-voice messages
  std::vector<int> slots;  // the voices used, from 1 (--mutate: one)
  double amount = -1;      // 0..1; below 0: the command's own
  int count = 16;          // 1..16 variants
  std::string out;         // the bank file written
};

struct VoiceSlot;
// A bank file of count records (its name and its 32 bytes each).
bool WriteBankRecords(const std::string& path, const VoiceSlot* slots, int count);

// "FILE", "FILE:3" or (several parents) "FILE:1,4,9": false when a slot
// list is malformed. Without one, slot 1. Any slot number of up to five
// digits: WriteVoiceVariants tells a slot the file does not hold.
bool ParseVariantSource(const std::string& text, VariantRequest& request);

// Exit statuses as --render's (0 done, 65 a slot the file does not hold or
// --evolve children that cannot both sound and differ from their parents,
// 66 the file cannot be read, 73 the bank cannot be written), each failure
// told on standard error. The random draws come from ExploreRandom.
int WriteVoiceVariants(const VariantRequest& request);
