#pragma once
// A small LV2 host on lilv for the plug-in's tests and benchmarks: it loads
// the built bundle (TAVREL_LV2_DIR), maps URIDs, runs the worker between
// blocks as a host's worker thread would, keeps what the plug-in logs, and
// saves and restores state through lilv as a host keeps it in a project.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/voice_data.h"
#include "plugin/plugin_uris.h"

struct HostEvent {
  int frame;
  std::vector<uint8_t> midi;  // one whole message
  std::string bankPath;       // or a patch:Set of the bank file
  int field = -1;             // or a patch:Set of a field's parameter to value
  int value = 0;
  bool get = false;  // or a patch:Get of the field's parameter, of all when field is -1
};
HostEvent FieldSet(int frame, int field, int value);
HostEvent PatchGet(int frame, int field = -1);

struct Lv2Host {
  LilvWorld* world = nullptr;
  const LilvPlugin* plugin = nullptr;
  LilvInstance* instance = nullptr;
  double rate = 48000;
  std::vector<std::string> uris;
  LV2_URID_Map map{};
  LV2_URID_Unmap unmap{};
  LV2_Worker_Schedule schedule{};
  LV2_Log_Log log{};
  LV2_Feature mapFeature{}, unmapFeature{}, scheduleFeature{}, logFeature{};
  const LV2_Feature* features[5] = {};
  // Scheduled, not yet worked: room made at the start, as a host's ring.
  std::vector<uint8_t> requestBytes;
  std::vector<uint32_t> requestSizes;
  std::vector<std::vector<uint8_t>> responses;  // from the worker, for the next block
  std::vector<std::string> messages;            // what the plug-in logged
  bool workInline = true;                       // the worker runs after each block
  std::vector<uint64_t> control, notify;        // atom sequences, 8-byte aligned
  std::vector<float> left, right;
  float latency = -1;
  uint32_t notifyCapacity = 0;  // what the notify buffer offers run(); 0: all of it
  float fields[kVoiceFieldCount] = {};
};

// Loads the bundle and instantiates the plug-in at the rate; the field
// ports hold the defaults of the bundle's description. nullptr when lilv
// does not find it.
struct Lv2HostCloser {
  void operator()(Lv2Host* host) const;
};
using Lv2HostHandle = std::unique_ptr<Lv2Host, Lv2HostCloser>;
Lv2HostHandle MakeLv2Host(double rate = 48000, int maxFrames = 4096);

// One block (longer than the buffers: several): the events at their frames, then run(), then the
// worker's requests worked and their responses delivered (workInline). Returns the block's output
// interleaved, left then right.
std::vector<float> RunLv2Host(Lv2Host& host, int frames, const std::vector<HostEvent>& events = {});
// Only run() on the prepared buffers: what a benchmark times.
void PrepareLv2Block(Lv2Host& host, int frames, const std::vector<HostEvent>& events);
void RunLv2Block(Lv2Host& host, int frames);
void WorkLv2Host(Lv2Host& host);
// The bank paths the plug-in's notify port told in the last block.
std::vector<std::string> NotifiedBankPaths(Lv2Host& host);
// The fields' parameters it told there, in order (value kNotAnInt when not sent as atom:Int).
struct FieldTold {
  int field, value;
  bool operator==(const FieldTold&) const = default;
};
constexpr int kNotAnInt = -1000;
std::vector<FieldTold> NotifiedFields(Lv2Host& host);

// State through lilv's text form, as a host writes it into a project.
std::string SaveLv2State(Lv2Host& host);
void RestoreLv2State(Lv2Host& host, const std::string& state);
// The bundle's preset of program p applied (ports and state) as a host does.
bool ApplyLv2Preset(Lv2Host& host, int program);

int FieldPortIndex(const char* symbol);
std::vector<uint8_t> NoteOn(int channel, int note, int velocity);
std::vector<uint8_t> NoteOff(int channel, int note);
std::vector<uint8_t> ProgramChange(int channel, int program);
std::vector<uint8_t> VoiceMessage(const VoiceData& voice, int memory);
