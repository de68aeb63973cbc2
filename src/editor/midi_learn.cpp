/*
 * Follows the raw MIDI byte stream and turns completed control changes into either a learned
 * controller or a new value for a bound field. NoteLearnByte assembles the messages and passes
 * them to NoteControl, which files the result in the shared gLearn. The Take functions later empty
 * what was filed, so a newer change replaces one not yet taken. The binding list changes through
 * BindController and ForgetFieldMapping, or in one go on a reset.
 */
#include "editor/midi_learn.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kRealTimeFirst = 0xF8;
constexpr int kControllerTop = 127;
constexpr const char* kOperatorPrefixes[] = {"MOD ", "CAR ", ""};  // by FieldOperator

struct MidiLearn {
  // The control change being read: its channel while a status 0xBn holds
  // (running status), the number once it came.
  bool inControl;
  uint8_t channel;
  int number;  // -1: the number is due
  bool listening, learning;
  bool learned;
  uint8_t learnedChannel, learnedNumber;
  int pending[kVoiceFieldCount];  // a bound controller's latest value; -1 none
  std::vector<ControllerMapping> mappings;
};
MidiLearn FreshLearn() {
  MidiLearn fresh{};
  // Zero is a valid controller number and value, so the zeroed fields that mean "none" must be set
  // to -1.
  fresh.number = -1;
  std::fill(std::begin(fresh.pending), std::end(fresh.pending), -1);
  return fresh;
}
MidiLearn gLearn = FreshLearn();

void ClearPending() {
  std::fill(std::begin(gLearn.pending), std::end(gLearn.pending), -1);
}

void NoteControl(uint8_t channel, uint8_t number, uint8_t value) {
  // Learning comes first and works even when not listening; a bound controller moved meanwhile
  // does not change its field.
  if (gLearn.learning) {
    gLearn.learned = true;
    gLearn.learnedChannel = channel;
    gLearn.learnedNumber = number;
    return;
  }
  if (!gLearn.listening) return;
  for (const ControllerMapping& m : gLearn.mappings)
    if (m.channel == channel && m.number == number) gLearn.pending[m.field] = value;
}

}  // namespace

void NoteLearnByte(uint8_t byte) {
  // Real-time bytes may fall between a message's bytes, so they leave the half-read state
  // untouched.
  if (byte >= kRealTimeFirst) return;
  if (byte >= 0x80) {
    gLearn.inControl = (byte & 0xF0) == kControlChange;
    gLearn.channel = byte & 0x0F;
    gLearn.number = -1;
    return;
  }
  if (!gLearn.inControl) return;
  if (gLearn.number < 0) {
    gLearn.number = byte;
    return;
  }
  NoteControl(gLearn.channel, static_cast<uint8_t>(gLearn.number), byte);
  // Keeps inControl set, so B0 07 40 07 41 gives two changes of controller 7, values 64 and 65.
  gLearn.number = -1;
}

void SetLearnListening(bool on) {
  gLearn.listening = on;
  // Values left from before the switch are dropped, whichever way it goes.
  ClearPending();
}

void SetLearning(bool on) {
  gLearn.learning = on;
  gLearn.learned = false;
}

bool LearnedControllerWaits() {
  return gLearn.learned;
}

bool TakeLearnedController(uint8_t& channel, uint8_t& number) {
  if (!gLearn.learned) return false;
  gLearn.learned = false;
  channel = gLearn.learnedChannel;
  number = gLearn.learnedNumber;
  return true;
}

bool TakeMappedControl(VoiceFieldId& field, uint8_t& value) {
  // Goes by field order, not by arrival; callers repeat until false to drain everything.
  for (int f = 0; f < kVoiceFieldCount; ++f) {
    if (gLearn.pending[f] < 0) continue;
    field = static_cast<VoiceFieldId>(f);
    value = static_cast<uint8_t>(gLearn.pending[f]);
    gLearn.pending[f] = -1;
    return true;
  }
  return false;
}

bool MappedControlWaits() {
  return std::any_of(std::begin(gLearn.pending), std::end(gLearn.pending),
                     [](int v) { return v >= 0; });
}

bool LearnTakesController(uint8_t channel, uint8_t number) {
  if (gLearn.learning) return true;
  return std::any_of(
      gLearn.mappings.begin(), gLearn.mappings.end(),
      [&](const ControllerMapping& m) { return m.channel == channel && m.number == number; });
}

void BindController(uint8_t channel, uint8_t number, VoiceFieldId field) {
  auto& m = gLearn.mappings;
  // Keeps the list one to one: binding a controller to a new field removes both that controller's
  // old field and that field's old controller.
  m.erase(std::remove_if(m.begin(), m.end(),
                         [&](const ControllerMapping& x) {
                           return x.field == field || (x.channel == channel && x.number == number);
                         }),
          m.end());
  m.push_back({channel, number, field});
}

bool ForgetFieldMapping(VoiceFieldId field) {
  auto& m = gLearn.mappings;
  const auto end = std::remove_if(m.begin(), m.end(),
                                  [&](const ControllerMapping& x) { return x.field == field; });
  // Must be read before the erase, which invalidates the iterator.
  const bool found = end != m.end();
  m.erase(end, m.end());
  // A change already received must not reach the field once it is unbound.
  gLearn.pending[field] = -1;
  return found;
}

const ControllerMapping* FieldMapping(VoiceFieldId field) {
  for (const ControllerMapping& m : gLearn.mappings)
    if (m.field == field) return &m;
  return nullptr;
}

const std::vector<ControllerMapping>& ControllerMappings() {
  return gLearn.mappings;
}

void SetControllerMappings(const std::vector<ControllerMapping>& mappings) {
  gLearn.mappings.clear();
  // Going through BindController lets a later entry win over an earlier one that shares its field
  // or controller.
  for (const ControllerMapping& m : mappings) BindController(m.channel, m.number, m.field);
  ClearPending();
}

int ScaledFieldValue(VoiceFieldId id, uint8_t value) {
  const VoiceField& f = kVoiceFields[id];
  const int span = f.max - f.min;
  // Adding half the divisor rounds to nearest: over a range of 0 to 63, value 64 gives 4095 / 127
  // = 32, and 127 gives exactly 63.
  const int shown = f.min + (value * span + kControllerTop / 2) / kControllerTop;
  return f.display == FieldDisplay::LevelInverse ? f.max + f.min - shown : shown;
}

std::string LearnFieldName(VoiceFieldId id) {
  const VoiceField& f = kVoiceFields[id];
  return std::string(kOperatorPrefixes[static_cast<int>(f.op)]) + f.name;
}

bool FindLearnField(std::string_view name, VoiceFieldId& field) {
  for (int id = 0; id < kVoiceFieldCount; ++id) {
    const std::string own = LearnFieldName(static_cast<VoiceFieldId>(id));
    // Sizes are compared first because std::equal reads as many characters from name as own has.
    if (own.size() == name.size() &&
        std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      field = static_cast<VoiceFieldId>(id);
      return true;
    }
  }
  return false;
}

void ResetMidiLearn() {
  // Drops the bindings too, and turns listening and learning off.
  gLearn = FreshLearn();
}
