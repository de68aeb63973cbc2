#pragma once
// MIDI learn: control changes bound to the editor's fields. While the editor
// listens, a bound controller's change is kept for it to take (it sets the
// field to the controller's value scaled over the field's range); elsewhere
// nothing here acts and the thru forwards the change as any other.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/voice_fields.h"

struct ControllerMapping {
  uint8_t channel;  // 0 to 15 (written 1 to 16)
  uint8_t number;   // 0 to 127
  VoiceFieldId field;
};

// Every byte the thru takes from MIDI in: control changes are read out of it
// (running status kept, real-time bytes passed over).
void NoteLearnByte(uint8_t byte);

// On while the editor runs; off, the bytes are only followed.
void SetLearnListening(bool on);
// Learning: the next control change, whatever its number, is kept for
// TakeLearnedController and not applied.
void SetLearning(bool on);
bool LearnedControllerWaits();
bool TakeLearnedController(uint8_t& channel, uint8_t& number);
// A bound controller's latest change, one field at a time.
bool TakeMappedControl(VoiceFieldId& field, uint8_t& value);
bool MappedControlWaits();
// The thru's filter while the editor runs: the change is the editor's (it
// is being learnt, or it is bound) and not forwarded.
bool LearnTakesController(uint8_t channel, uint8_t number);

// Binds the controller to the field; an older binding of either goes.
void BindController(uint8_t channel, uint8_t number, VoiceFieldId field);
bool ForgetFieldMapping(VoiceFieldId field);
const ControllerMapping* FieldMapping(VoiceFieldId field);
const std::vector<ControllerMapping>& ControllerMappings();
void SetControllerMappings(const std::vector<ControllerMapping>& mappings);

// The stored value a controller's value 0..127 gives the field: over the
// range the editor shows (a LEVEL's loudest at the top).
int ScaledFieldValue(VoiceFieldId field, uint8_t value);

// "MOD FREQ", "CAR LEVEL", "TREMOLO LEVEL": the table's name, with the
// operator's in front for an operator's field. Read back with any case.
std::string LearnFieldName(VoiceFieldId field);
bool FindLearnField(std::string_view name, VoiceFieldId& field);

void ResetMidiLearn();
