#pragma once
// The voices tests build: data with some fields set, data with a byte
// pattern, and a slot with a name.
#include <cstdint>
#include <initializer_list>

#include "core/voice_bank.h"
#include "core/voice_fields.h"

struct FieldValue {
  VoiceFieldId id;
  int value;
};

// base (all zero unless given) with the fields written in order.
inline VoiceData VoiceWith(std::initializer_list<FieldValue> fields, VoiceData base = {}) {
  for (const FieldValue& f : fields) WriteVoiceField(base, f.id, f.value);
  return base;
}

// v with one field changed.
inline VoiceData With(VoiceData v, VoiceFieldId id, int value) {
  WriteVoiceField(v, id, value);
  return v;
}

// Byte k (1-based) is first + (k - 1) * step, modulo 256.
inline VoiceData CountingVoice(int first, int step = 1) {
  VoiceData v;
  for (int k = 1; k <= kVoiceBytes; ++k)
    VoiceByte(v, k) = static_cast<uint8_t>(first + (k - 1) * step);
  return v;
}

// Every byte the same.
inline VoiceData FilledVoice(uint8_t value) {
  return CountingVoice(value, 0);
}

inline VoiceSlot NamedSlot(const char* name, const VoiceData& data) {
  VoiceSlot s{};
  s.name.Assign(name);
  s.data = data;
  return s;
}
