#include "platform/byte_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<ByteQueue> NewQueue() {
  return std::make_unique<ByteQueue>();
}

std::vector<uint8_t> TakeAll(ByteQueue& q) {
  std::vector<uint8_t> taken;
  uint8_t byte;
  while (TakeByte(q, byte)) taken.push_back(byte);
  return taken;
}

TEST(ByteQueue, OnlyAPushIntoAnEmptyQueueSaysItWasEmpty) {
  auto q = NewQueue();
  const uint8_t a[] = {0x90, 0x3C, 0x64}, b[] = {0xFE};
  bool wasEmpty = false;
  EXPECT_EQ(PushBytes(*q, a, 3, wasEmpty), 3u);
  EXPECT_TRUE(wasEmpty);
  EXPECT_EQ(PushBytes(*q, b, 1, wasEmpty), 1u);
  EXPECT_FALSE(wasEmpty);
  EXPECT_EQ(TakeAll(*q), (std::vector<uint8_t>{0x90, 0x3C, 0x64, 0xFE}));
  EXPECT_EQ(PushBytes(*q, b, 1, wasEmpty), 1u);
  EXPECT_TRUE(wasEmpty);
}

// A full queue takes what it has room for; the rest is the caller's to count.
TEST(ByteQueue, AFullQueueTakesWhatFitsAndKeepsTheOrder) {
  auto q = NewQueue();
  std::vector<uint8_t> flood(kByteQueueCapacity + 10);
  for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<uint8_t>(i * 7);
  bool wasEmpty;
  EXPECT_EQ(PushBytes(*q, flood.data(), 100, wasEmpty), 100u);
  EXPECT_EQ(PushBytes(*q, flood.data() + 100, flood.size() - 100, wasEmpty),
            kByteQueueCapacity - 100);
  EXPECT_EQ(ByteQueueSize(*q), kByteQueueCapacity);
  const std::vector<uint8_t> taken = TakeAll(*q);
  EXPECT_EQ(taken, std::vector<uint8_t>(flood.begin(), flood.begin() + kByteQueueCapacity));
}

// Emptied, the queue starts over at its first byte, however far it got: a
// flood's bytes are not walked over again in steady use.
TEST(ByteQueue, AnEmptiedQueueStartsAgainAtItsFirstByte) {
  auto q = NewQueue();
  std::vector<uint8_t> bytes(3000, 0x40);
  bool wasEmpty;
  PushBytes(*q, bytes.data(), bytes.size(), wasEmpty);
  uint8_t byte;
  for (int i = 0; i < 2999; ++i) TakeByte(*q, byte);
  EXPECT_EQ(ByteQueueWriteEnd(q->ends.load()), 3000u);
  TakeByte(*q, byte);
  EXPECT_EQ(q->ends.load(), 0u);
  PushBytes(*q, bytes.data(), 5, wasEmpty);
  EXPECT_EQ(ClearBytes(*q), 5u);
  EXPECT_EQ(q->ends.load(), 0u);
}

// One thread pushes messages of one to three bytes, another takes them as
// they come, emptying the queue again and again: every byte comes out, in
// order.
TEST(ByteQueue, EveryByteCrossesBetweenThreadsInOrder) {
  auto q = NewQueue();
  constexpr int kBytes = 2000000;
  std::thread pusher([&q] {
    int next = 0;
    while (next < kBytes) {
      uint8_t message[3];
      const int count = std::min(1 + next % 3, kBytes - next);
      for (int i = 0; i < count; ++i) message[i] = static_cast<uint8_t>((next + i) % 251);
      bool wasEmpty;
      next += static_cast<int>(PushBytes(*q, message, static_cast<size_t>(count), wasEmpty));
    }
  });
  int taken = 0;
  bool inOrder = true;
  while (taken < kBytes) {
    uint8_t byte;
    if (!TakeByte(*q, byte)) continue;
    inOrder = inOrder && byte == taken % 251;
    ++taken;
  }
  pusher.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(ByteQueueSize(*q), 0u);
}

}  // namespace
