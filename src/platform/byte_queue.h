#pragma once
// Bytes handed from one thread to another with neither ever waiting on the
// other: one thread pushes (a MIDI port's own), one takes (the program's).
// Fixed storage, no locks. Both positions sit in one word, so that the
// taker sets them back to the start whenever it empties the queue: in
// steady use only the first bytes of the storage are touched, and what a
// flood filled is left alone afterwards.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr uint32_t kByteQueueCapacity = 1 << 16;  // a power of two

struct ByteQueue {
  std::atomic<uint64_t> ends{0};  // the write position << 32 | the read position
  uint8_t bytes[kByteQueueCapacity];
};

inline uint32_t ByteQueueWriteEnd(uint64_t ends) {
  return static_cast<uint32_t>(ends >> 32);
}
inline uint32_t ByteQueueReadEnd(uint64_t ends) {
  return static_cast<uint32_t>(ends);
}
inline uint64_t ByteQueueEnds(uint32_t write, uint32_t read) {
  return static_cast<uint64_t>(write) << 32 | read;
}

// The pushing thread: as many of the bytes as there is room for, in order;
// returns how many. wasEmpty tells whether the queue held nothing just
// before they went in (the taker may be waiting then, and wants a wake).
inline size_t PushBytes(ByteQueue& q, const uint8_t* bytes, size_t count, bool& wasEmpty) {
  uint64_t ends = q.ends.load();
  for (;;) {
    const uint32_t write = ByteQueueWriteEnd(ends), read = ByteQueueReadEnd(ends);
    const uint32_t room = kByteQueueCapacity - (write - read);
    const uint32_t taken = static_cast<uint32_t>(std::min<size_t>(count, room));
    // Written before they are published; a push that loses the exchange
    // (the taker took bytes, or set the positions back) writes again.
    for (uint32_t i = 0; i < taken; ++i) q.bytes[(write + i) & (kByteQueueCapacity - 1)] = bytes[i];
    if (q.ends.compare_exchange_weak(ends, ByteQueueEnds(write + taken, read))) {
      wasEmpty = write == read;
      return taken;
    }
  }
}

// The taking thread: the oldest byte, if any.
inline bool TakeByte(ByteQueue& q, uint8_t& byte) {
  uint64_t ends = q.ends.load();
  for (;;) {
    const uint32_t write = ByteQueueWriteEnd(ends), read = ByteQueueReadEnd(ends);
    if (write == read) return false;
    byte = q.bytes[read & (kByteQueueCapacity - 1)];
    const uint64_t next = read + 1 == write ? 0 : ByteQueueEnds(write, read + 1);
    if (q.ends.compare_exchange_weak(ends, next)) return true;
  }
}

// The taking thread: throws away what is held; how many bytes that was.
inline size_t ClearBytes(ByteQueue& q) {
  const uint64_t ends = q.ends.exchange(0);
  return ByteQueueWriteEnd(ends) - ByteQueueReadEnd(ends);
}

// Either thread; what the other does meanwhile may change it at once.
inline size_t ByteQueueSize(const ByteQueue& q) {
  const uint64_t ends = q.ends.load();
  return ByteQueueWriteEnd(ends) - ByteQueueReadEnd(ends);
}
