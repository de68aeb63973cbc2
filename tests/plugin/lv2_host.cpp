/*
 * Drives the plug-in the way a real host would, on buffers and queues that live in one Lv2Host.
 * MakeLv2Host loads the bundle, hands the plug-in callbacks whose handle is the host itself, and
 * connects its ports to the host's vectors and floats. For each block PrepareLv2Block writes the
 * events into the control buffer and resets the notify buffer, RunLv2Block runs the plug-in, and
 * WorkLv2Host then serves what it scheduled. The Notified functions read the notify buffer, so
 * they have to be called before the next block is prepared.
 */
#include "plugin/lv2_host.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "midi/voice_dump_codec.h"
#include "plugin/plugin_core.h"

namespace {

// Bytes in each atom buffer. The vectors hold 8-byte elements, so this stays a multiple of 8:
// 65536 / 8 = 8192 elements.
constexpr size_t kAtomBufferBytes = 64 * 1024;

// A URID is the string's index in uris plus one, because LV2 reserves 0 for no URID. The first URI
// mapped gets 1, and asking again finds the same entry. Entries are not removed or reordered, or
// numbers already handed out would change meaning.
LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
  auto& uris = static_cast<Lv2Host*>(handle)->uris;
  for (size_t i = 0; i < uris.size(); ++i)
    if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
  uris.emplace_back(uri);
  return static_cast<LV2_URID>(uris.size());
}

const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
  auto& uris = static_cast<Lv2Host*>(handle)->uris;
  return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

// Queues a request by joining its bytes to requestBytes and its length to requestSizes; requests
// of 10 and 6 bytes leave 16 bytes and the sizes 10, 6. It refuses when either reserve is used up,
// so a call from run() does not allocate.
LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
  Lv2Host& host = *static_cast<Lv2Host*>(handle);
  if (host.requestBytes.size() + size > host.requestBytes.capacity() ||
      host.requestSizes.size() == host.requestSizes.capacity())
    return LV2_WORKER_ERR_NO_SPACE;
  auto* bytes = static_cast<const uint8_t*>(data);
  host.requestBytes.insert(host.requestBytes.end(), bytes, bytes + size);
  host.requestSizes.push_back(size);
  return LV2_WORKER_SUCCESS;
}

// Copies the answer, since the worker's data need only last for this call. WorkLv2Host delivers it
// once all the queued work is done.
LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
  auto* bytes = static_cast<const uint8_t*>(data);
  static_cast<Lv2Host*>(handle)->responses.emplace_back(bytes, bytes + size);
  return LV2_WORKER_SUCCESS;
}

// A message is cut to 8191 characters and its terminator, while the returned count is that of the
// whole text.
int LogV(LV2_Log_Handle handle, LV2_URID, const char* format, va_list args) {
  char text[8192];
  const int n = std::vsnprintf(text, sizeof text, format, args);
  static_cast<Lv2Host*>(handle)->messages.emplace_back(text);
  return n;
}

int Log(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = LogV(handle, type, format, args);
  va_end(args);
  return n;
}

// Uses the same map the plug-in was given, so both sides' numbers can be compared directly.
LV2_URID U(Lv2Host& host, const char* uri) {
  return host.map.map(host.map.handle, uri);
}

// lilv's callback while saving. A symbol that is no field port gets nullptr, meaning no value to
// save; otherwise lilv reads straight from the host's float.
const void* PortValue(const char* symbol, void* user, uint32_t* size, uint32_t* type) {
  Lv2Host& host = *static_cast<Lv2Host*>(user);
  const int i = FieldPortIndex(symbol);
  if (i < 0) return nullptr;
  *size = sizeof(float);
  *type = host.map.map(host.map.handle, LV2_ATOM__Float);
  return &host.fields[i];
}

// lilv's callback while restoring. Type and size must both match, or the field keeps its old
// value. The field ports are connected to these floats, so the plug-in sees the new value in its
// next run.
void SetPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
  // As hosts take them: a preset's integers come as atom:Int.
  Lv2Host& host = *static_cast<Lv2Host*>(user);
  const int i = FieldPortIndex(symbol);
  if (i < 0) return;
  if (type == U(host, LV2_ATOM__Float) && size == sizeof(float))
    std::memcpy(&host.fields[i], value, sizeof(float));
  else if (type == U(host, LV2_ATOM__Double) && size == sizeof(double))
    host.fields[i] = static_cast<float>(*static_cast<const double*>(value));
  else if (type == U(host, LV2_ATOM__Int) && size == sizeof(int32_t))
    host.fields[i] = static_cast<float>(*static_cast<const int32_t*>(value));
  else if (type == U(host, LV2_ATOM__Long) && size == sizeof(int64_t))
    host.fields[i] = static_cast<float>(*static_cast<const int64_t*>(value));
}

}  // namespace

// The instance goes before the world that holds its plug-in's description, and the host last,
// since the instance has pointers into it. The null checks serve a host that MakeLv2Host gave up
// on halfway.
void Lv2HostCloser::operator()(Lv2Host* host) const {
  if (host->instance) lilv_instance_free(host->instance);
  if (host->world) lilv_world_free(host->world);
  delete host;
}

// The feature structs and the connected ports are addresses inside this one heap object, so it
// must not be copied or moved afterwards. An early return lets the handle free whatever was made
// so far.
Lv2HostHandle MakeLv2Host(double rate, int maxFrames) {
  Lv2HostHandle host(new Lv2Host);
  Lv2Host& h = *host;
  h.rate = rate;
  h.map = {&h, Map};
  h.unmap = {&h, Unmap};
  h.schedule = {&h, Schedule};
  h.log = {&h, Log, LogV};
  h.mapFeature = {LV2_URID__map, &h.map};
  h.unmapFeature = {LV2_URID__unmap, &h.unmap};
  h.scheduleFeature = {LV2_WORKER__schedule, &h.schedule};
  h.logFeature = {LV2_LOG__log, &h.log};
  // Four of the five entries are filled; the last stays null and ends the list.
  h.features[0] = &h.mapFeature;
  h.features[1] = &h.unmapFeature;
  h.features[2] = &h.scheduleFeature;
  h.features[3] = &h.logFeature;
  // These reserves are the limits Schedule checks against.
  h.requestBytes.reserve(1 << 16);
  h.requestSizes.reserve(64);
  h.world = lilv_world_new();
  // lilv needs the closing slash to take the URI as a bundle directory.
  const std::string bundle = std::string(TAVREL_LV2_DIR) + "/tavrel.lv2/";
  LilvNode* bundleUri = lilv_new_file_uri(h.world, nullptr, bundle.c_str());
  lilv_world_load_bundle(h.world, bundleUri);
  lilv_node_free(bundleUri);
  LilvNode* uri = lilv_new_uri(h.world, kPluginUri);
  h.plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(h.world), uri);
  lilv_node_free(uri);
  if (!h.plugin) return nullptr;
  // lilv writes one float for every port, so the array covers them all, and the field ports are
  // picked out from kPortFirstField on.
  float defaults[kPluginPortCount];
  lilv_plugin_get_port_ranges_float(h.plugin, nullptr, nullptr, defaults);
  for (int i = 0; i < kVoiceFieldCount; ++i) h.fields[i] = defaults[kPortFirstField + i];
  h.instance = lilv_plugin_instantiate(h.plugin, rate, h.features);
  if (!h.instance) return nullptr;
  h.control.assign(kAtomBufferBytes / 8, 0);
  h.notify.assign(kAtomBufferBytes / 8, 0);
  // This length is also the longest block RunLv2Host runs at once.
  h.left.assign(maxFrames, 0);
  h.right.assign(maxFrames, 0);
  lilv_instance_connect_port(h.instance, kPortControl, h.control.data());
  lilv_instance_connect_port(h.instance, kPortNotify, h.notify.data());
  lilv_instance_connect_port(h.instance, kPortLeft, h.left.data());
  lilv_instance_connect_port(h.instance, kPortRight, h.right.data());
  lilv_instance_connect_port(h.instance, kPortLatency, &h.latency);
  for (int i = 0; i < kVoiceFieldCount; ++i)
    lilv_instance_connect_port(h.instance, kPortFirstField + i, &h.fields[i]);
  lilv_instance_activate(h.instance);
  return host;
}

// Events are written in the order given, so they should come sorted by frame, counted from the
// block's start. Where several members are set, get wins, then field, then midi; an event with
// none of them is sent as a bank path.
void PrepareLv2Block(Lv2Host& host, int frames, const std::vector<HostEvent>& events) {
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, &host.map);
  lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(host.control.data()),
                            kAtomBufferBytes);
  LV2_Atom_Forge_Frame sequence;
  // Unit 0 means the time stamps count audio frames.
  lv2_atom_forge_sequence_head(&forge, &sequence, 0);
  for (const HostEvent& e : events) {
    lv2_atom_forge_frame_time(&forge, e.frame);
    char uri[kPluginFieldUriMax] = {};
    if (e.field >= 0) PluginFieldUri(static_cast<VoiceFieldId>(e.field), uri, sizeof uri);
    if (e.get) {
      LV2_Atom_Forge_Frame object;
      lv2_atom_forge_object(&forge, &object, 0, U(host, LV2_PATCH__Get));
      if (e.field >= 0) {
        lv2_atom_forge_key(&forge, U(host, LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, U(host, uri));
      }
      // Closing the object here keeps the next event from being counted into its size. Without a
      // property, the Get asks for all fields.
      lv2_atom_forge_pop(&forge, &object);
    } else if (e.field >= 0) {
      LV2_Atom_Forge_Frame object;
      lv2_atom_forge_object(&forge, &object, 0, U(host, LV2_PATCH__Set));
      lv2_atom_forge_key(&forge, U(host, LV2_PATCH__property));
      lv2_atom_forge_urid(&forge, U(host, uri));
      lv2_atom_forge_key(&forge, U(host, LV2_PATCH__value));
      lv2_atom_forge_int(&forge, e.value);
      lv2_atom_forge_pop(&forge, &object);
    } else if (!e.midi.empty()) {
      lv2_atom_forge_atom(&forge, static_cast<uint32_t>(e.midi.size()),
                          U(host, LV2_MIDI__MidiEvent));
      // The write also pads to 8 bytes, which keeps the next event aligned.
      lv2_atom_forge_write(&forge, e.midi.data(), static_cast<uint32_t>(e.midi.size()));
    } else {
      LV2_Atom_Forge_Frame object;
      lv2_atom_forge_object(&forge, &object, 0, U(host, LV2_PATCH__Set));
      lv2_atom_forge_key(&forge, U(host, LV2_PATCH__property));
      lv2_atom_forge_urid(&forge, U(host, kPluginBankUri));
      lv2_atom_forge_key(&forge, U(host, LV2_PATCH__value));
      lv2_atom_forge_path(&forge, e.bankPath.c_str(), static_cast<uint32_t>(e.bankPath.size()));
      lv2_atom_forge_pop(&forge, &object);
    }
  }
  lv2_atom_forge_pop(&forge, &sequence);
  // The output sequence: its capacity, as a host hands it.
  auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(host.notify.data());
  // LV2 has the host mark an output buffer as a Chunk with its room as the size, and the plug-in
  // overwrites both. The full room is 65536 - 8 = 65528 bytes. This must be redone each block, as
  // the plug-in leaves the size of what it wrote.
  notify->atom.type = U(host, LV2_ATOM__Chunk);
  notify->atom.size =
      host.notifyCapacity ? host.notifyCapacity : kAtomBufferBytes - sizeof(LV2_Atom);
  (void)frames;
}

// frames must not exceed the length of left and right. Running again without preparing would play
// the same events again.
void RunLv2Block(Lv2Host& host, int frames) {
  lilv_instance_run(host.instance, static_cast<uint32_t>(frames));
}

// Walks the joined requests by their sizes: with 10 and 6, the second starts at byte 10.
void WorkLv2Host(Lv2Host& host) {
  const auto* worker = static_cast<const LV2_Worker_Interface*>(
      lilv_instance_get_extension_data(host.instance, LV2_WORKER__interface));
  LV2_Handle handle = lilv_instance_get_handle(host.instance);
  size_t at = 0;
  for (uint32_t size : host.requestSizes) {
    worker->work(handle, Respond, &host, size, host.requestBytes.data() + at);
    at += size;
  }
  // Emptied before the answers are delivered, because work_response may schedule a new request,
  // which must stay queued for the next call.
  host.requestBytes.clear();
  host.requestSizes.clear();
  std::vector<std::vector<uint8_t>> responses;
  responses.swap(host.responses);
  for (const auto& r : responses)
    worker->work_response(handle, static_cast<uint32_t>(r.size()), r.data());
}

// With room for 4096, a call for 10000 frames runs 4096, 4096 and 1808. All events go to the first
// block, so their frames must lie below the room, and afterwards the notify buffer holds only the
// last block's messages.
std::vector<float> RunLv2Host(Lv2Host& host, int frames, const std::vector<HostEvent>& events) {
  const int room = static_cast<int>(host.left.size());
  if (frames > room) {  // in blocks the buffers hold, the events in the first
    std::vector<float> out = RunLv2Host(host, room, events);
    const std::vector<float> rest = RunLv2Host(host, frames - room);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }
  PrepareLv2Block(host, frames, events);
  RunLv2Block(host, frames);
  std::vector<float> out(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    out[2 * i] = host.left[i];
    out[2 * i + 1] = host.right[i];
  }
  // With workInline off, requests stay queued until the test calls WorkLv2Host itself.
  if (host.workInline) WorkLv2Host(host);
  return out;
}

namespace {

// Each patch:Set the plug-in told on its notify port: its property and value.
template <typename Take>
void ForEachNotifiedSet(Lv2Host& host, Take take) {
  const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(host.notify.data());
  // Still a Chunk if the plug-in wrote no sequence, so there is nothing to walk.
  if (seq->atom.type != U(host, LV2_ATOM__Sequence)) return;
  LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
    if (ev->body.type != U(host, LV2_ATOM__Object)) continue;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
    if (object->body.otype != U(host, LV2_PATCH__Set)) continue;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    // The final 0 ends the list of keys; a key that is not found leaves its pointer null.
    lv2_atom_object_get(object, U(host, LV2_PATCH__property), &property, U(host, LV2_PATCH__value),
                        &value, 0);
    if (!property || !value || property->type != U(host, LV2_ATOM__URID)) continue;
    take(reinterpret_cast<const LV2_Atom_URID*>(property)->body, *value);
  }
}

}  // namespace

std::vector<std::string> NotifiedBankPaths(Lv2Host& host) {
  std::vector<std::string> paths;
  ForEachNotifiedSet(host, [&](LV2_URID key, const LV2_Atom& value) {
    if (value.type == U(host, LV2_ATOM__Path) && key == U(host, kPluginBankUri))
      paths.emplace_back(static_cast<const char*>(LV2_ATOM_BODY_CONST(&value)));
  });
  return paths;
}

// Fields keep the order and any repeats the plug-in sent. A value of another type is kept as
// kNotAnInt, so a comparison fails instead of missing the entry.
std::vector<FieldTold> NotifiedFields(Lv2Host& host) {
  std::vector<FieldTold> told;
  ForEachNotifiedSet(host, [&](LV2_URID key, const LV2_Atom& value) {
    for (int i = 0; i < kVoiceFieldCount; ++i) {
      char uri[kPluginFieldUriMax];
      PluginFieldUri(static_cast<VoiceFieldId>(i), uri, sizeof uri);
      if (key != U(host, uri)) continue;
      const bool isInt = value.type == U(host, LV2_ATOM__Int) && value.size == sizeof(int32_t);
      told.push_back({i, isInt ? reinterpret_cast<const LV2_Atom_Int*>(&value)->body : kNotAnInt});
    }
  });
  return told;
}

// The field values come through PortValue and the rest from the plug-in's own state interface. The
// result is empty if lilv gives no text.
std::string SaveLv2State(Lv2Host& host) {
  LilvState* state =
      lilv_state_new_from_instance(host.plugin, host.instance, &host.map, nullptr, nullptr, nullptr,
                                   nullptr, PortValue, &host, LV2_STATE_IS_POD, host.features);
  char* text = lilv_state_to_string(host.world, &host.map, &host.unmap, state,
                                    "urn:tavrel:test:state", nullptr);
  std::string out = text ? text : "";
  lilv_free(text);
  lilv_state_free(state);
  return out;
}

// Text that lilv cannot turn into a state changes nothing.
void RestoreLv2State(Lv2Host& host, const std::string& text) {
  LilvState* state = lilv_state_new_from_string(host.world, &host.map, text.c_str());
  if (!state) return;
  lilv_state_restore(state, host.instance, SetPortValue, &host, 0, host.features);
  lilv_state_free(state);
}

// Program 17 is looked up as the plug-in's URI with #preset17 added. False means lilv found no
// such preset.
bool ApplyLv2Preset(Lv2Host& host, int program) {
  const std::string uri = std::string(kPluginUri) + "#preset" + std::to_string(program);
  LilvNode* node = lilv_new_uri(host.world, uri.c_str());
  lilv_world_load_resource(host.world, node);  // its rdfs:seeAlso, as hosts load presets
  LilvState* state = lilv_state_new_from_world(host.world, &host.map, node);
  lilv_node_free(node);
  if (!state) return false;
  lilv_state_restore(state, host.instance, SetPortValue, &host, 0, host.features);
  lilv_state_free(state);
  return true;
}

// Returns the index into fields, not the port number, which is kPortFirstField higher; -1 for any
// other symbol.
int FieldPortIndex(const char* symbol) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    char s[32];
    PluginFieldSymbol(static_cast<VoiceFieldId>(i), s, sizeof s);
    if (std::strcmp(s, symbol) == 0) return i;
  }
  return -1;
}

// The value is not checked here, so a test can send one out of range.
HostEvent FieldSet(int frame, int field, int value) {
  HostEvent e{frame, {}, {}};
  e.field = field;
  e.value = value;
  return e;
}

HostEvent PatchGet(int frame, int field) {
  HostEvent e{frame, {}, {}};
  e.field = field;
  e.get = true;
  return e;
}

// Channels count from 0 and must stay below 16, or they would alter the message kind: channel 1
// gives 0x91.
std::vector<uint8_t> NoteOn(int channel, int note, int velocity) {
  return {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note),
          static_cast<uint8_t>(velocity)};
}

std::vector<uint8_t> NoteOff(int channel, int note) {
  return {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note), 0};
}

std::vector<uint8_t> ProgramChange(int channel, int program) {
  return {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)};
}

// Sized beforehand, as BuildVoiceDump writes through a bare pointer.
std::vector<uint8_t> VoiceMessage(const VoiceData& voice, int memory) {
  std::vector<uint8_t> m(kVoiceDumpBytes);
  BuildVoiceDump(voice, static_cast<uint8_t>(memory), m.data());
  return m;
}
