// The plug-in's LV2 face: ports, the 36 fields also as patch parameters
// (the host is told each one that changed from inside), the bank file as a
// patch property loaded on the host's worker, the state in the host's project. The sound and the
// synthesizer's answers are plugin_core's.
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/log/log.h>
#include <lv2/log/logger.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "plugin/plugin_core.h"
#include "plugin/plugin_uris.h"

namespace {

struct Urids {
  LV2_URID atomPath, atomChunk, atomInt, atomLong, atomFloat, atomDouble, atomBool, atomSequence,
      atomUrid, midiEvent, patchSet, patchGet, patchProperty, patchValue, bank, stateVersion,
      stateBank, stateMemories, statePrograms, stateChannel;
  LV2_URID fields[kVoiceFieldCount];
};

// What one patch:Set of a field takes of the notify buffer: the event's
// time and object header, then two properties with a 4-byte body each.
constexpr uint32_t kPropertyBytes = sizeof(LV2_Atom_Property_Body) + 8;
constexpr uint32_t kFieldSetBytes = sizeof(int64_t) + sizeof(LV2_Atom_Object) + 2 * kPropertyBytes;
constexpr int kNotTold = -1;

// What the worker is handed: a path to load.
struct LoadRequest {
  char path[kPluginPathMax];
};

struct Lv2Plugin {
  std::unique_ptr<PluginCore> core;
  LV2_URID_Map* map = nullptr;
  LV2_Worker_Schedule* schedule = nullptr;
  LV2_Log_Logger logger{};
  Urids urid{};
  LV2_Atom_Forge forge{};
  const LV2_Atom_Sequence* control = nullptr;
  LV2_Atom_Sequence* notify = nullptr;
  float* left = nullptr;
  float* right = nullptr;
  float* latency = nullptr;
  const float* fields[kVoiceFieldCount] = {};
  int seen[kVoiceFieldCount];  // the value each field port had last; -1: not yet
  bool adoptPorts = false;     // after a restore, the ports' values are the host's old ones
  // What the host was last told each parameter holds (kNotTold: tell it);
  // run() tells every one that differs from what sounds, as room allows.
  int told[kVoiceFieldCount];
  uint32_t toldChanges = 0;  // the core's `changes` when they were last compared
  bool tellFields = false;   // compare them even if nothing changed (a Get, a Set, no room)
  // One load at a time: `loading` is the worker's until its response.
  bool loadBusy = false;
  bool loadWaiting = false;
  LoadRequest waiting{};
  PluginBankSet loading;
  bool tellBank = false;
  // The state a host saves, published by run() whenever it changed; save()
  // may come from another thread while run() runs.
  std::atomic_flag published = ATOMIC_FLAG_INIT;
  uint32_t publishedChanges = ~0u;
  PluginState snapshot;
};

void MapUrids(LV2_URID_Map* map, Urids& u) {
  auto m = [map](const char* uri) { return map->map(map->handle, uri); };
  u.atomPath = m(LV2_ATOM__Path);
  u.atomChunk = m(LV2_ATOM__Chunk);
  u.atomInt = m(LV2_ATOM__Int);
  u.atomLong = m(LV2_ATOM__Long);
  u.atomFloat = m(LV2_ATOM__Float);
  u.atomDouble = m(LV2_ATOM__Double);
  u.atomBool = m(LV2_ATOM__Bool);
  u.atomSequence = m(LV2_ATOM__Sequence);
  u.atomUrid = m(LV2_ATOM__URID);
  u.midiEvent = m(LV2_MIDI__MidiEvent);
  u.patchSet = m(LV2_PATCH__Set);
  u.patchGet = m(LV2_PATCH__Get);
  u.patchProperty = m(LV2_PATCH__property);
  u.patchValue = m(LV2_PATCH__value);
  u.bank = m(kPluginBankUri);
  u.stateVersion = m(kPluginStateVersionUri);
  u.stateBank = m(kPluginStateBankUri);
  u.stateMemories = m(kPluginStateMemoriesUri);
  u.statePrograms = m(kPluginStateProgramsUri);
  u.stateChannel = m(kPluginStateChannelUri);
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    char uri[kPluginFieldUriMax];
    PluginFieldUri(static_cast<VoiceFieldId>(i), uri, sizeof uri);
    u.fields[i] = m(uri);
  }
}

// run() publishes without waiting; instantiate and restore, which no run()
// overlaps, always.
void Publish(Lv2Plugin& p, bool always = false) {
  if (!always && p.publishedChanges == p.core->changes) return;
  if (p.published.test_and_set(std::memory_order_acquire)) return;  // save() holds it: next time
  SavePluginState(*p.core, p.snapshot);
  p.publishedChanges = p.core->changes;
  p.published.clear(std::memory_order_release);
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
  auto* p = new (std::nothrow) Lv2Plugin;
  if (!p) return nullptr;
  LV2_Log_Log* log = nullptr;
  const char* missing =
      lv2_features_query(features, LV2_LOG__log, &log, false, LV2_URID__map, &p->map, true,
                         LV2_WORKER__schedule, &p->schedule, false, nullptr);
  lv2_log_logger_init(&p->logger, p->map, log);
  if (missing) {
    lv2_log_error(&p->logger, "Tavrel: the host lacks %s\n", missing);
    delete p;
    return nullptr;
  }
  MapUrids(p->map, p->urid);
  lv2_atom_forge_init(&p->forge, p->map);
  p->core = MakePluginCore(static_cast<int>(std::lround(rate)));
  for (int& s : p->seen) s = -1;
  // The host starts from the description's defaults: the voice at power-on.
  for (int i = 0; i < kVoiceFieldCount; ++i)
    p->told[i] = PluginFieldValue(*p->core, static_cast<VoiceFieldId>(i));
  p->toldChanges = p->core->changes;
  Publish(*p, true);
  return p;
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
  Lv2Plugin& p = *static_cast<Lv2Plugin*>(handle);
  switch (port) {
    case kPortControl:
      p.control = static_cast<const LV2_Atom_Sequence*>(data);
      break;
    case kPortNotify:
      p.notify = static_cast<LV2_Atom_Sequence*>(data);
      break;
    case kPortLeft:
      p.left = static_cast<float*>(data);
      break;
    case kPortRight:
      p.right = static_cast<float*>(data);
      break;
    case kPortLatency:
      p.latency = static_cast<float*>(data);
      break;
    default:
      if (port >= kPortFirstField && port < kPluginPortCount)
        p.fields[port - kPortFirstField] = static_cast<const float*>(data);
  }
}

void ScheduleLoad(Lv2Plugin& p, const char* path, uint32_t size) {
  if (!p.schedule || size == 0 || size >= kPluginPathMax) return;
  LoadRequest& r = p.waiting;
  std::memcpy(r.path, path, size);
  r.path[size] = 0;
  if (p.loadBusy) {
    p.loadWaiting = true;  // the newest path waits for the load under way
    return;
  }
  p.loadBusy = true;
  p.loadWaiting = false;
  LoadRequest request = r;
  // A host whose queue is full refuses it: the next path asked for tries again.
  if (p.schedule->schedule_work(p.schedule->handle, sizeof request, &request) != LV2_WORKER_SUCCESS)
    p.loadBusy = false;
}

uint32_t ForgeRoom(const LV2_Atom_Forge& f) {
  return f.buf && f.size > f.offset ? f.size - f.offset : 0;
}

// False when the notify buffer has no room for it: it is told next time.
bool ForgeBankPath(Lv2Plugin& p, int64_t frame) {
  LV2_Atom_Forge& f = p.forge;
  const char* path = p.core->bank.path;
  const uint32_t need = sizeof(int64_t) + sizeof(LV2_Atom_Object) + kPropertyBytes +
                        sizeof(LV2_Atom_Property_Body) +
                        lv2_atom_pad_size(static_cast<uint32_t>(std::strlen(path)) + 1);
  if (ForgeRoom(f) < need) return false;
  LV2_Atom_Forge_Frame object;
  lv2_atom_forge_frame_time(&f, frame);
  lv2_atom_forge_object(&f, &object, 0, p.urid.patchSet);
  lv2_atom_forge_key(&f, p.urid.patchProperty);
  lv2_atom_forge_urid(&f, p.urid.bank);
  lv2_atom_forge_key(&f, p.urid.patchValue);
  lv2_atom_forge_path(&f, path, static_cast<uint32_t>(std::strlen(path)));
  lv2_atom_forge_pop(&f, &object);
  return true;
}

// Every parameter whose value differs from what the host was told, as a
// patch:Set; those that find no room wait for the next run().
void TellFields(Lv2Plugin& p) {
  if (!p.tellFields && p.toldChanges == p.core->changes) return;
  p.toldChanges = p.core->changes;
  p.tellFields = false;
  LV2_Atom_Forge& f = p.forge;
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const int value = PluginFieldValue(*p.core, static_cast<VoiceFieldId>(i));
    if (value == p.told[i]) continue;
    if (ForgeRoom(f) < kFieldSetBytes) {
      p.tellFields = true;
      return;
    }
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&f, 0);
    lv2_atom_forge_object(&f, &object, 0, p.urid.patchSet);
    lv2_atom_forge_key(&f, p.urid.patchProperty);
    lv2_atom_forge_urid(&f, p.urid.fields[i]);
    lv2_atom_forge_key(&f, p.urid.patchValue);
    lv2_atom_forge_int(&f, value);
    lv2_atom_forge_pop(&f, &object);
    p.told[i] = value;
  }
}

int FieldOfUrid(const Lv2Plugin& p, LV2_URID urid) {
  for (int i = 0; i < kVoiceFieldCount; ++i)
    if (p.urid.fields[i] == urid) return i;
  return -1;
}

// A number of any of the atom types a host may send a parameter's value as.
bool ReadNumber(const Lv2Plugin& p, const LV2_Atom* value, int& out) {
  const void* body = LV2_ATOM_BODY_CONST(value);
  double v;
  if ((value->type == p.urid.atomInt || value->type == p.urid.atomBool) &&
      value->size >= sizeof(int32_t))
    v = *static_cast<const int32_t*>(body);
  else if (value->type == p.urid.atomLong && value->size >= sizeof(int64_t))
    v = static_cast<double>(*static_cast<const int64_t*>(body));
  else if (value->type == p.urid.atomFloat && value->size >= sizeof(float))
    v = *static_cast<const float*>(body);
  else if (value->type == p.urid.atomDouble && value->size >= sizeof(double))
    v = *static_cast<const double*>(body);
  else
    return false;
  if (!std::isfinite(v)) return false;
  out = static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
  return true;
}

// A patch:Get (of one property, or of all) or a patch:Set at its frame of
// the span being rendered.
void TakePatch(Lv2Plugin& p, const LV2_Atom_Object* object, int frame) {
  const LV2_Atom* property = nullptr;
  const LV2_Atom* value = nullptr;
  lv2_atom_object_get(object, p.urid.patchProperty, &property, p.urid.patchValue, &value, 0);
  const LV2_URID key = property && property->type == p.urid.atomUrid
                           ? reinterpret_cast<const LV2_Atom_URID*>(property)->body
                           : 0;
  const int field = key ? FieldOfUrid(p, key) : -1;
  if (object->body.otype == p.urid.patchGet) {
    if (!property || key == p.urid.bank) p.tellBank = true;
    for (int i = 0; i < kVoiceFieldCount; ++i)
      if (!property || i == field) p.told[i] = kNotTold;
    p.tellFields = true;
    return;
  }
  if (object->body.otype != p.urid.patchSet || !key || !value) return;
  if (field >= 0) {
    int shown;
    if (!ReadNumber(p, value, shown)) return;
    SetPluginField(*p.core, static_cast<VoiceFieldId>(field), shown, frame);
    // The host shows what it set; a value clamped or refused is told back.
    p.told[field] = shown;
    p.tellFields = true;
    return;
  }
  if (key != p.urid.bank || value->type != p.urid.atomPath) return;
  const char* path = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
  ScheduleLoad(p, path, static_cast<uint32_t>(strnlen(path, value->size)));
}

void TakeFieldPorts(Lv2Plugin& p) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    if (!p.fields[i]) continue;
    const float v = *p.fields[i];
    const int value = std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
    if (value == p.seen[i]) continue;
    p.seen[i] = value;
    if (!p.adoptPorts) SetPluginField(*p.core, static_cast<VoiceFieldId>(i), value, 0);
  }
  p.adoptPorts = false;
}

void Run(LV2_Handle handle, uint32_t frames) {
  Lv2Plugin& p = *static_cast<Lv2Plugin*>(handle);
  PluginCore& core = *p.core;
  if (p.latency) *p.latency = static_cast<float>(PluginLatencyFrames(core));
  const uint32_t capacity = p.notify ? p.notify->atom.size : 0;
  LV2_Atom_Forge_Frame sequence;
  if (p.notify) {
    lv2_atom_forge_set_buffer(&p.forge, reinterpret_cast<uint8_t*>(p.notify), capacity);
    lv2_atom_forge_sequence_head(&p.forge, &sequence, 0);
  }
  TakeFieldPorts(p);
  // The engine renders at most kPluginRenderFrames at once; each event is
  // posted at its frame of the span it falls in.
  uint32_t done = 0;
  auto renderTo = [&](uint32_t end) {
    while (done < end) {
      const uint32_t n = std::min<uint32_t>(end - done, kPluginRenderFrames);
      RenderPlugin(core, p.left + done, p.right + done, static_cast<int>(n));
      done += n;
    }
  };
  if (p.control) {
    LV2_ATOM_SEQUENCE_FOREACH(p.control, ev) {
      const uint32_t at = static_cast<uint32_t>(std::clamp<int64_t>(ev->time.frames, 0, frames));
      // Events beyond the current span: render up to the span they fall in.
      if (at >= done + kPluginRenderFrames) renderTo(at - (at - done) % kPluginRenderFrames);
      if (ev->body.type == p.urid.midiEvent) {
        PlayPluginMidi(core, static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body)),
                       static_cast<int>(ev->body.size), static_cast<int>(at - done));
      } else if (lv2_atom_forge_is_object_type(&p.forge, ev->body.type)) {
        TakePatch(p, reinterpret_cast<const LV2_Atom_Object*>(&ev->body),
                  static_cast<int>(at - done));
      }
    }
  }
  renderTo(frames);
  if (p.notify) {
    if (p.tellBank) p.tellBank = !ForgeBankPath(p, 0);
    TellFields(p);
    lv2_atom_forge_pop(&p.forge, &sequence);
  }
  Publish(p);
}

LV2_Worker_Status Work(LV2_Handle handle, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle respondHandle, uint32_t size, const void* data) {
  Lv2Plugin& p = *static_cast<Lv2Plugin*>(handle);
  if (size != sizeof(LoadRequest)) return LV2_WORKER_ERR_UNKNOWN;
  const LoadRequest& request = *static_cast<const LoadRequest*>(data);
  char message[kPluginPathMax + 128];
  const bool ok = ReadPluginBankFile(request.path, p.loading, message, sizeof message);
  if (ok)
    lv2_log_note(&p.logger, "Tavrel: %s\n", message);
  else
    lv2_log_error(&p.logger, "Tavrel: %s; the voices stay as they were\n", message);
  const uint8_t answer = ok ? 1 : 0;
  respond(respondHandle, sizeof answer, &answer);
  return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status WorkResponse(LV2_Handle handle, uint32_t size, const void* body) {
  Lv2Plugin& p = *static_cast<Lv2Plugin*>(handle);
  if (size == 1 && *static_cast<const uint8_t*>(body) == 1) UsePluginBankSet(*p.core, p.loading);
  // Either way the host hears which file is loaded now.
  p.tellBank = true;
  p.loadBusy = false;
  if (p.loadWaiting) {
    p.loadWaiting = false;
    ScheduleLoad(p, p.waiting.path, static_cast<uint32_t>(std::strlen(p.waiting.path)));
  }
  return LV2_WORKER_SUCCESS;
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                      uint32_t, const LV2_Feature* const* features) {
  Lv2Plugin& p = *static_cast<Lv2Plugin*>(handle);
  PluginState copy;
  while (p.published.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  copy = p.snapshot;
  p.published.clear(std::memory_order_release);
  const Urids& u = p.urid;
  const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  const int32_t version = kPluginStateVersion;
  const int32_t channel = copy.currentChannel;
  store(state, u.stateVersion, &version, sizeof version, u.atomInt, flags);
  store(state, u.stateBank, copy.bankRecords,
        static_cast<size_t>(copy.bankCount) * kBankRecordBytes, u.atomChunk, flags);
  store(state, u.stateMemories, copy.memories, sizeof copy.memories, u.atomChunk, flags);
  store(state, u.statePrograms, copy.programs, sizeof copy.programs, u.atomChunk, flags);
  store(state, u.stateChannel, &channel, sizeof channel, u.atomInt, flags);
  if (copy.bankPath[0]) {
    // The host may keep the path relative to its project.
    LV2_State_Map_Path* mapPath = nullptr;
    LV2_State_Free_Path* freePath = nullptr;
    lv2_features_query(features, LV2_STATE__mapPath, &mapPath, false, LV2_STATE__freePath,
                       &freePath, false, nullptr);
    char* abstract = mapPath ? mapPath->abstract_path(mapPath->handle, copy.bankPath) : nullptr;
    const char* path = abstract ? abstract : copy.bankPath;
    store(state, u.bank, path, std::strlen(path) + 1, u.atomPath, LV2_STATE_IS_POD);
    if (abstract) freePath ? freePath->free_path(freePath->handle, abstract) : std::free(abstract);
  }
  return LV2_STATE_SUCCESS;
}

LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle state, uint32_t, const LV2_Feature* const* features) {
  Lv2Plugin& p = *static_cast<Lv2Plugin*>(handle);
  const Urids& u = p.urid;
  PluginState in;
  std::memset(&in, 0, sizeof in);
  PluginStateParts parts{};
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  // Every key is read when present and of its type; a later version adds
  // keys and never changes one.
  if (const void* v = retrieve(state, u.stateBank, &size, &type, &flags);
      v && type == u.atomChunk && size % kBankRecordBytes == 0 && size <= sizeof in.bankRecords) {
    std::memcpy(in.bankRecords, v, size);
    in.bankCount = static_cast<int>(size / kBankRecordBytes);
    parts.bank = in.bankCount > 0;
  }
  if (const void* v = retrieve(state, u.bank, &size, &type, &flags);
      v && type == u.atomPath && size < sizeof in.bankPath) {
    std::memcpy(in.bankPath, v, size);
    LV2_State_Map_Path* mapPath = nullptr;
    LV2_State_Free_Path* freePath = nullptr;
    lv2_features_query(features, LV2_STATE__mapPath, &mapPath, false, LV2_STATE__freePath,
                       &freePath, false, nullptr);
    if (char* absolute = mapPath ? mapPath->absolute_path(mapPath->handle, in.bankPath) : nullptr) {
      std::snprintf(in.bankPath, sizeof in.bankPath, "%s", absolute);
      freePath ? freePath->free_path(freePath->handle, absolute) : std::free(absolute);
    }
  }
  if (const void* v = retrieve(state, u.stateMemories, &size, &type, &flags);
      v && type == u.atomChunk && size == sizeof in.memories) {
    std::memcpy(in.memories, v, size);
    parts.memories = true;
  }
  if (const void* v = retrieve(state, u.statePrograms, &size, &type, &flags);
      v && type == u.atomChunk && size == sizeof in.programs) {
    std::memcpy(in.programs, v, size);
    parts.programs = true;
  }
  if (const void* v = retrieve(state, u.stateChannel, &size, &type, &flags);
      v && type == u.atomInt && size == sizeof(int32_t)) {
    int32_t channel;
    std::memcpy(&channel, v, sizeof channel);
    in.currentChannel = channel;
    parts.currentChannel = true;
  }
  // A preset holds only the ports' values: they are the voice's fields, to
  // be taken. A project's state holds the voice itself, and the ports'
  // values saved beside it may be older than a program change since.
  if (!parts.bank && !parts.memories && !parts.programs && !parts.currentChannel)
    return LV2_STATE_SUCCESS;
  RestorePluginState(*p.core, in, parts);
  Publish(p, true);
  p.adoptPorts = true;
  p.tellBank = true;
  return LV2_STATE_SUCCESS;
}

const void* ExtensionData(const char* uri) {
  static const LV2_Worker_Interface worker = {Work, WorkResponse, nullptr};
  static const LV2_State_Interface state = {Save, Restore};
  if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
  return nullptr;
}

void Cleanup(LV2_Handle handle) {
  delete static_cast<Lv2Plugin*>(handle);
}

void Activate(LV2_Handle) {}
void Deactivate(LV2_Handle) {}

const LV2_Descriptor kDescriptor = {kPluginUri, Instantiate, ConnectPort, Activate,
                                    Run,        Deactivate,  Cleanup,     ExtensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
