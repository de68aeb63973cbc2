#pragma once
// The edits on a sounding note after which the engine must alias no more than
// a fresh note of the edited voice: one table for the engine's tests and the
// sound benchmark, each of which measures the alias its own way.
#include <vector>

#include "core/voice_fields.h"
#include "instrument/fm_engine.h"

struct Timed {
  int frame;
  FmEvent event;
};

struct EditAliasCase {
  const char* what;
  int note;
  std::vector<Timed> events;
  VoiceData last;  // the voice sounding at the end, for the fresh note
};

inline VoiceData WithField(VoiceData v, VoiceFieldId id, int value) {
  WriteVoiceField(v, id, value);
  return v;
}

// sine: a voice whose modulator is silent. storeAt: when the full modulator is
// stored on the held sine; stepFrames: the time between editor steps.
inline std::vector<EditAliasCase> MakeEditAliasCases(const VoiceData& sine, int storeAt,
                                                     int stepFrames) {
  const VoiceData bright = WithField(sine, kModLevel, 0);
  std::vector<EditAliasCase> cases;
  cases.push_back({"a full modulator stored on a sine held at note 96",
                   96,
                   {{0, MakeFmStoreVoice(0, sine.bytes)},
                    {0, MakeFmNoteOn(0, 96, 127)},
                    {storeAt, MakeFmStoreVoice(0, bright.bytes)}},
                   bright});
  EditAliasCase steps{"editor steps of modulator FREQ 1 to 7 on key 60", 60, {}, {}};
  EditAliasCase stores{
      "key 72 held, modulator FREQ 1 to 5 stored", 72, {{0, MakeFmNoteOn(0, 72, 127)}}, {}};
  for (int f = 1; f <= 7; ++f) {
    const VoiceData v = WithField(bright, kModFreq, f);
    const int at = stepFrames * (f - 1);
    steps.events.push_back({at, MakeFmNoteOff(0, 60)});
    steps.events.push_back({at, MakeFmStoreVoice(0, v.bytes)});
    steps.events.push_back({at, MakeFmNoteOn(0, 60, 127)});
    steps.last = v;
    if (f <= 5) {
      stores.events.insert(stores.events.begin() + (f - 1), {at, MakeFmStoreVoice(0, v.bytes)});
      stores.last = v;
    }
  }
  cases.push_back(steps);
  cases.push_back(stores);
  return cases;
}
