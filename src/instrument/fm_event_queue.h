#pragma once
// What the program's thread hands the FM engine, and the queue that carries
// it to the audio thread: one producer, one consumer, fixed slots, no locks.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "instrument/fm_voice_params.h"
#include "midi/voice_memories.h"

constexpr int kFmChannels = 16;  // MIDI channels, 0 to 15 here
constexpr uint8_t kFmAllChannels = 0xFF;
constexpr int kFmMemories = kVoiceMemoryCount;
constexpr uint32_t kFmQueueSlots = 512;  // a power of two

// The engine knows memories, not programs: the instrument in front of it
// turns a program change into the memory a channel plays.
enum class FmEventType : uint8_t {
  kNoteOn,
  kNoteOff,
  kChannelMemory,
  kStoreVoice,
  kAllNotesOff,
  kController,  // a control change the engine knows (fm_engine.h lists them)
  kPitchBend,
};

struct FmEvent {
  FmEventType type;
  uint8_t channel;   // 0 to 15; kFmAllChannels for all notes off everywhere
  uint8_t note;      // note on, note off
  uint8_t velocity;  // note on; 0 is a note off
  uint8_t memory;    // channel memory (beyond the memories: none), store voice
  uint16_t frame;    // when, in frames after the start of the next buffer rendered
  uint8_t voice[kFmVoiceBytes];
  uint8_t controller;  // control change: its number
  uint16_t value;      // control change 0 to 127; pitch bend 0 to 16383, 8192 the centre
};

// The event at a frame of the next buffer (0 by default: its start). Later
// frames than the buffer holds fall on its last frame; an event never takes
// effect before one posted earlier.
inline FmEvent FmAtFrame(FmEvent e, int frame) {
  e.frame = static_cast<uint16_t>(frame < 0 ? 0 : frame > 0xFFFF ? 0xFFFF : frame);
  return e;
}

inline FmEvent MakeFmNoteOn(int channel, int note, int velocity) {
  FmEvent e{};
  e.type = FmEventType::kNoteOn;
  e.channel = static_cast<uint8_t>(channel);
  e.note = static_cast<uint8_t>(note);
  e.velocity = static_cast<uint8_t>(velocity);
  return e;
}

inline FmEvent MakeFmNoteOff(int channel, int note) {
  FmEvent e{};
  e.type = FmEventType::kNoteOff;
  e.channel = static_cast<uint8_t>(channel);
  e.note = static_cast<uint8_t>(note);
  return e;
}

// The channel plays the memory from then on; kNoMemory (or any other number
// that is no memory) silences it.
inline FmEvent MakeFmChannelMemory(int channel, int memory) {
  FmEvent e{};
  e.type = FmEventType::kChannelMemory;
  e.channel = static_cast<uint8_t>(channel);
  e.memory = static_cast<uint8_t>(memory < 0 || memory >= kFmMemories ? kFmMemories : memory);
  return e;
}

inline FmEvent MakeFmStoreVoice(int memory, const uint8_t bytes[kFmVoiceBytes]) {
  FmEvent e{};
  e.type = FmEventType::kStoreVoice;
  e.memory = static_cast<uint8_t>(memory);
  std::memcpy(e.voice, bytes, kFmVoiceBytes);
  return e;
}

inline FmEvent MakeFmAllNotesOff(int channel = kFmAllChannels) {
  FmEvent e{};
  e.type = FmEventType::kAllNotesOff;
  e.channel = static_cast<uint8_t>(channel);
  return e;
}

// Control change `controller` (0 to 127) to value (0 to 127).
inline FmEvent MakeFmController(int channel, int controller, int value) {
  FmEvent e{};
  e.type = FmEventType::kController;
  e.channel = static_cast<uint8_t>(channel);
  e.controller = static_cast<uint8_t>(controller & 0x7F);
  e.value = static_cast<uint16_t>(value < 0 ? 0 : value > 127 ? 127 : value);
  return e;
}

// The wheel's 14 bits, 8192 at rest.
inline FmEvent MakeFmPitchBend(int channel, int value) {
  FmEvent e{};
  e.type = FmEventType::kPitchBend;
  e.channel = static_cast<uint8_t>(channel);
  e.value = static_cast<uint16_t>(value < 0 ? 0 : value > 16383 ? 16383 : value);
  return e;
}

struct FmEventQueue {
  std::atomic<uint32_t> head{0};  // next to take; written by the consumer only
  std::atomic<uint32_t> tail{0};  // next to fill; written by the producer only
  FmEvent slots[kFmQueueSlots];
};

// Producer side. False when the queue is full: the event is dropped.
inline bool PushFmEvent(FmEventQueue& q, const FmEvent& event) {
  const uint32_t tail = q.tail.load(std::memory_order_relaxed);
  if (tail - q.head.load(std::memory_order_acquire) == kFmQueueSlots) return false;
  q.slots[tail & (kFmQueueSlots - 1)] = event;
  q.tail.store(tail + 1, std::memory_order_release);
  return true;
}

// Consumer side: only events posted before `end` (a tail read earlier).
inline bool PopFmEventBefore(FmEventQueue& q, uint32_t end, FmEvent& event) {
  const uint32_t head = q.head.load(std::memory_order_relaxed);
  if (head == end) return false;
  event = q.slots[head & (kFmQueueSlots - 1)];
  q.head.store(head + 1, std::memory_order_release);
  return true;
}

inline uint32_t FmEventsPostedEnd(const FmEventQueue& q) {
  return q.tail.load(std::memory_order_acquire);
}

// Either side, as a hint.
inline bool FmEventsWaiting(const FmEventQueue& q) {
  return q.head.load(std::memory_order_acquire) != q.tail.load(std::memory_order_acquire);
}
