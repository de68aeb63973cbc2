#include "instrument/virtual_instrument.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "instrument/fm_engine.h"
#include "midi/synth_messages.h"
#include "midi/voice_dump_codec.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/mpu_uart.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kByteTime = std::chrono::microseconds(1000000 / kInstrumentBytesPerSecond);
// Entries kept of what it received (bytes, notes), room for them made at
// power-on: the logs grow and shift on the thru's path, where a large
// reallocation or shift stalled the thru for milliseconds.
constexpr size_t kLogMax = 1 << 16;

struct DueByte {
  uint8_t byte;
  Clock::time_point due;
};

struct Instrument {
  std::mutex mutex;
  std::condition_variable arrived;  // a byte was queued for the program
  MpuUart front = {};
  std::deque<DueByte> out;  // to the program's MIDI in
  VoiceData memories[kVoiceMemoryCount];
  uint8_t programs[16];
  std::vector<uint8_t> received;
  std::vector<uint8_t> commands;
  std::vector<PlayedNote> notes;
  void (*receiveHook)(uint8_t) = nullptr;
};

// The synthesizer behind the front. Events are posted under the
// instrument's mutex, so they come from one producer at a time.
// Started when first used, so the audio thread never renders an engine that
// was not; never destroyed, as the audio thread may outlive the statics.
FmEngine& TheEngine() {
  static FmEngine* engine = [] {
    FmEngine* e = MakeFmEngine().release();
    FmStart(*e, kAudioSampleRate);
    return e;
  }();
  return *engine;
}

// When the audio thread began its last buffer, and how long that buffer
// was. An event posted meanwhile falls as far into the next buffer as it
// came after that start, so notes keep the spacing they were played with,
// one buffer later. Long after the last buffer (the device idle or
// stalled) events fall at the start.
struct BufferClock {
  std::atomic<int64_t> startNs{0};
  std::atomic<int> frames{0};
};
BufferClock gBufferClock;
constexpr int kLateBuffers = 4;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

int FrameInNextBuffer() {
  const int frames = gBufferClock.frames.load(std::memory_order_acquire);
  const int64_t since = NowNs() - gBufferClock.startNs.load(std::memory_order_acquire);
  const int64_t frame = since * kAudioSampleRate / 1000000000;
  if (frames <= 0 || since < 0 || frame >= kLateBuffers * frames) return 0;
  return static_cast<int>(std::min<int64_t>(frame, frames - 1));
}

void PostToEngine(const FmEvent& event) {
  FmPost(TheEngine(), FmAtFrame(event, FrameInNextBuffer()));
  AudioWake();
}

void StoreInEngine(int memory, const VoiceData& voice) {
  PostToEngine(MakeFmStoreVoice(memory, voice.bytes));
}

void PowerOn(Instrument& in) {
  FmStart(TheEngine(), kAudioSampleRate);
  ResetMpuUart(in.front);
  in.out.clear();
  for (int n = 0; n < kVoiceMemoryCount; ++n) {
    in.memories[n] = kFactoryVoices[n];
    StoreInEngine(n, in.memories[n]);
  }
  for (uint8_t& program : in.programs) program = ProgramOfMemory(0);
  in.received.clear();
  in.commands.clear();
  in.notes.clear();
  in.received.reserve(kLogMax);
  in.notes.reserve(kLogMax);
  in.receiveHook = nullptr;
}

// Never destroyed: the port waits of other threads (a paired real MIDI in)
// may still look at it while the process ends.
Instrument& TheInstrument() {
  static Instrument* instrument = [] {
    auto* in = new Instrument;
    PowerOn(*in);
    return in;
  }();
  return *instrument;
}

bool FrontDue(const Instrument& in, Clock::time_point now) {
  return !in.out.empty() && in.out.front().due <= now;
}

void Queue(Instrument& in, const uint8_t* bytes, int count, Clock::duration spacing) {
  Clock::time_point due = Clock::now();
  if (!in.out.empty() && in.out.back().due + spacing > due) due = in.out.back().due + spacing;
  for (int i = 0; i < count; ++i) {
    in.out.push_back({bytes[i], due});
    due += spacing;
  }
  in.arrived.notify_all();
}

void Log(std::vector<uint8_t>& log, uint8_t byte) {
  if (log.size() >= kLogMax) log.erase(log.begin(), log.begin() + kLogMax / 2);
  log.push_back(byte);
}

int8_t MemoryOf(const Instrument& in, int channel) {
  return static_cast<int8_t>(MemoryOfProgram(in.programs[channel - 1]));
}

void PlayMessage(const uint8_t* m, int count, void* context) {
  Instrument& in = *static_cast<Instrument*>(context);
  const SynthMessage message = ReadSynthMessage(m, count);
  const int channel = message.channel + 1;
  switch (message.kind) {
    case SynthMessageKind::kStoreVoice:
      in.memories[message.memory] = message.voice;
      StoreInEngine(message.memory, message.voice);
      break;
    case SynthMessageKind::kProgram:
      in.programs[channel - 1] = message.program;
      PostToEngine(MakeFmChannelMemory(channel - 1, MemoryOfProgram(message.program)));
      break;
    case SynthMessageKind::kAllNotesOff:
      PostToEngine(MakeFmAllNotesOff(channel - 1));
      break;
    case SynthMessageKind::kController:
      PostToEngine(MakeFmController(channel - 1, message.controller, message.value));
      break;
    case SynthMessageKind::kPitchBend:
      PostToEngine(MakeFmPitchBend(channel - 1, message.bend));
      break;
    case SynthMessageKind::kNote:
      PostToEngine(message.on ? MakeFmNoteOn(channel - 1, message.note, message.velocity)
                              : MakeFmNoteOff(channel - 1, message.note));
      if (in.notes.size() >= kLogMax)
        in.notes.erase(in.notes.begin(), in.notes.begin() + kLogMax / 2);
      in.notes.push_back({static_cast<uint8_t>(channel), message.note, message.velocity, message.on,
                          MemoryOf(in, channel)});
      break;
    case SynthMessageKind::kIgnored:
      break;
  }
}

// The host's timer for a paced dump: the idle wait sleeps until the next
// byte falls due, then the program takes what is due and the timer is set
// again for the byte after. Set outside the instrument's lock, which the
// host's wait takes to ask whether input is pending.
void WakeAtNextPacedByte() {
  Instrument& in = TheInstrument();
  Clock::time_point next;
  {
    std::lock_guard lock(in.mutex);
    const Clock::time_point now = Clock::now();
    auto it = in.out.begin();
    while (it != in.out.end() && it->due <= now) ++it;
    if (it == in.out.end()) return;
    next = it->due;
  }
  HostSetTimer(kTimerInstrument, next, WakeAtNextPacedByte);
}

uint8_t ReadStatus() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return MpuUartStatus(FrontDue(in, Clock::now()), false);  // never busy
}

uint8_t ReadData() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  if (!FrontDue(in, Clock::now())) return kMpuIdleData;
  const uint8_t byte = in.out.front().byte;
  in.out.pop_front();
  return byte;
}

void WriteData(uint8_t byte) {
  Instrument& in = TheInstrument();
  void (*hook)(uint8_t) = nullptr;
  {
    std::lock_guard lock(in.mutex);
    if (!MpuUartWrite(in.front, byte, PlayMessage, &in)) return;
    Log(in.received, byte);
    hook = in.receiveHook;
  }
  if (hook) hook(byte);
}

void WriteCommand(uint8_t command) {
  Instrument& in = TheInstrument();
  {
    std::lock_guard lock(in.mutex);
    Log(in.commands, command);
    if (command == kMpuReset) PostToEngine(MakeFmAllNotesOff());
    if (!MpuUartCommand(in.front, command)) return;
    Queue(in, &kMpuAcknowledge, 1, Clock::duration::zero());
  }
  HostWake();
}

// Only a byte that is due: one still paced behind it is the timer's.
bool InputPending() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return FrontDue(in, Clock::now());
}

void Await(uint8_t mask, int microseconds) {
  if ((mask & kMpuStatusInputEmpty) == 0) return;  // output is never busy
  Instrument& in = TheInstrument();
  std::unique_lock lock(in.mutex);
  const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(microseconds);
  while (!FrontDue(in, Clock::now())) {
    Clock::time_point until = deadline;
    if (!in.out.empty() && in.out.front().due < until) until = in.out.front().due;
    if (in.arrived.wait_until(lock, until) == std::cv_status::timeout && Clock::now() >= deadline)
      return;
  }
}

}  // namespace

const MpuPortBackend kVirtualInstrumentPort = {
    "virtual instrument", ReadStatus, ReadData, WriteData, WriteCommand, InputPending, Await};

void PowerOnVirtualInstrument() {
  TheInstrument();
}

void InstallVirtualInstrument() {
  TheInstrument();  // powered on now, before the sound starts pulling the engine
  SetMpuPort(&kVirtualInstrumentPort);
  SetHostInstrumentKeyHandler(VirtualInstrumentStartBulkDump);
}

void ResetVirtualInstrument() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  PowerOn(in);
}

void VirtualInstrumentSend(const uint8_t* bytes, int count) {
  Instrument& in = TheInstrument();
  {
    std::lock_guard lock(in.mutex);
    Queue(in, bytes, count, Clock::duration::zero());
  }
  HostWake();
}

void VirtualInstrumentStartBulkDump() {
  Instrument& in = TheInstrument();
  {
    std::lock_guard lock(in.mutex);
    if (!in.out.empty()) return;
    for (int n = 0; n < kVoiceMemoryCount; ++n) {
      uint8_t message[kVoiceDumpBytes];
      BuildVoiceDump(in.memories[n], static_cast<uint8_t>(n), message);
      Queue(in, message, kVoiceDumpBytes, kByteTime);
    }
  }
  HostWake();
  WakeAtNextPacedByte();
}

VoiceData VirtualInstrumentMemory(int memory) {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return in.memories[memory];
}

uint8_t VirtualInstrumentProgram(int channel) {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return in.programs[channel - 1];
}

std::vector<uint8_t> VirtualInstrumentReceived() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return in.received;
}

std::vector<uint8_t> VirtualInstrumentCommands() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return in.commands;
}

std::vector<PlayedNote> VirtualInstrumentNotes() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return in.notes;
}

bool VirtualInstrumentInUartMode() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return in.front.uart;
}

bool VirtualInstrumentSending() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  return !in.out.empty();
}

void ClearVirtualInstrumentLog() {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  in.received.clear();
  in.commands.clear();
  in.notes.clear();
}

void RenderVirtualInstrument(void*, float* stereoInterleaved, int frames) {
  gBufferClock.startNs.store(NowNs(), std::memory_order_release);
  gBufferClock.frames.store(frames, std::memory_order_release);
  FmRender(TheEngine(), stereoInterleaved, frames);
}

void SetVirtualInstrumentReceiveHook(void (*hook)(uint8_t byte)) {
  Instrument& in = TheInstrument();
  std::lock_guard lock(in.mutex);
  in.receiveHook = hook;
}
