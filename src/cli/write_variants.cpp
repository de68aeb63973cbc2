/*
 * Makes a new bank file out of voices picked from an existing one. The source text is first split
 * into a file and slot numbers; those voices are then read and copied as parents, and variants are
 * either mutated from the first parent or evolved from all of them. Everything is built in memory
 * before the output is created, so a bad slot or unmet children leave no file.
 */
#include "cli/write_variants.h"

#include <cstdio>

#include "cli/render_voices.h"
#include "core/voice_bank.h"
#include "explore/evolve.h"
#include "explore/explore_random.h"
#include "explore/voice_ops.h"
#include "files/bank_records.h"
#include "platform/file_services.h"

namespace {

// Five digits reach 99999 at most, so the number built from them cannot overflow an int.
constexpr int kSlotDigitsMax = 5;

}  // namespace

bool WriteBankRecords(const std::string& path, const VoiceSlot* slots, int count) {
  ByteFileHandle file = CreateByteFile(DiskPath{path});
  if (!file) return false;
  for (int s = 0; s < count; ++s) {
    uint8_t record[kBankRecordBytes];
    BuildBankRecord(slots[s], record);
    for (const uint8_t byte : record) WriteByteToFile(file.get(), byte);
  }
  return FinishByteFile(std::move(file));
}

// On false, the request may already hold a part of the list and should not be used.
bool ParseVariantSource(const std::string& text, VariantRequest& request) {
  request.slots.clear();
  const size_t colon = text.rfind(':');
  const std::string list = colon == std::string::npos ? "" : text.substr(colon + 1);
  // A colon counts as a separator only when digits and commas follow: "take:1.480" has a dot after
  // it, so the whole text is the file and the slot is 1.
  const bool isList = !list.empty() && list.find_first_not_of("0123456789,") == std::string::npos;
  if (!isList) {
    request.file = text;
    request.slots.push_back(1);
    return !text.empty();
  }
  request.file = text.substr(0, colon);
  // Any slot number: whether the file holds it is told when it is read.
  int value = -1, digits = 0;
  // The added comma closes the last number. A value of -1 means no digit since the last comma, so
  // "F:1,,4" and "F:1," are refused, while "F:1,4" gives 1 and 4.
  for (const char c : list + ",") {
    if (c == ',') {
      if (value < 0) return false;
      request.slots.push_back(value);
      value = -1;
      digits = 0;
    } else {
      // Leading zeros count as digits too: "00001" passes, "000001" does not.
      if (++digits > kSlotDigitsMax) return false;
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
  }
  return !request.file.empty();
}

int WriteVoiceVariants(const VariantRequest& request) {
  std::vector<NamedVoice> voices;
  if (const int status = ReadVoicesOfFile(request.file, voices); status != kRenderDone)
    return status;
  std::vector<VoiceSlot> parents;
  for (const int slot : request.slots) {
    // Slot 0 gets through the parser and is stopped here, before it could index voices at -1.
    if (slot < 1 || slot > static_cast<int>(voices.size())) {
      std::fprintf(stderr, "tavrel: %s holds no voice %d\n", request.file.c_str(), slot);
      return kRenderNoVoice;
    }
    VoiceSlot parent{};
    parent.data = voices[slot - 1].data;
    parent.name.Assign(voices[slot - 1].name);
    parents.push_back(parent);
  }
  // The request's count must lie within kSlotCount, as it decides how many of these are filled and
  // written.
  VoiceSlot variants[kSlotCount];
  if (request.kind == VariantKind::Mutate) {
    const double amount = request.amount < 0 ? kDefaultMutateAmount : request.amount;
    for (int i = 0; i < request.count; ++i) {
      // Each variant starts again from the first parent, so mutations do not pile up from one to
      // the next; further slots are not used.
      variants[i].data = parents[0].data;
      MutateVoice(variants[i].data, amount, FieldLocks{}, ExploreRandom());
      variants[i].name = MutatedName(parents[0].name.View());
    }
  } else {
    // Children that neither sound nor differ from their parents are no
    // children: a request that cannot give them writes nothing.
    if (request.amount == 0) {
      std::fprintf(stderr, "tavrel: --amount 0 leaves every child the same as its parent\n");
      return kRenderNoVoice;
    }
    EvolveRequest evolve;
    evolve.parents = parents.data();
    evolve.parentCount = static_cast<int>(parents.size());
    // A negative amount leaves the default of EvolveRequest in place.
    if (request.amount >= 0) evolve.amount = request.amount;
    evolve.count = request.count;
    int unmet = 0;
    EvolveChildren(evolve, ExploreRandom(), variants, &unmet);
    // One unmet child is enough to give up the whole bank.
    if (unmet > 0) {
      std::fprintf(stderr,
                   "tavrel: %s: %d of %d children stay silent or the same as a parent; "
                   "nothing is written\n",
                   request.file.c_str(), unmet, request.count);
      return kRenderNoVoice;
    }
  }
  if (!WriteBankRecords(request.out, variants, request.count)) {
    std::fprintf(stderr, "tavrel: cannot write %s\n", request.out.c_str());
    return kRenderCannotWrite;
  }
  return kRenderDone;
}
