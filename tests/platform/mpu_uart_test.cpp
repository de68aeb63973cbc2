/*
 * Checks the two modes of the MPU front: which commands it acknowledges, which mode they leave it
 * in, and when written bytes become MIDI messages. Each front is reset before use, which puts it
 * outside UART mode.
 */
#include "platform/mpu_uart.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(MpuUart, EveryCommandInAndOutOfUartMode) {
  struct Row {
    bool uartBefore;
    uint8_t command;
    bool acknowledged;
    bool uartAfter;
  };
  // The reset goes unacknowledged in both modes; the other two commands are acknowledged only
  // outside UART mode.
  const Row rows[] = {
      {false, kMpuEnterUart, true, true}, {false, kMpuReset, false, false},
      {false, 0x99, true, false},         {true, kMpuEnterUart, false, true},
      {true, kMpuReset, false, false},    {true, 0x99, false, true},
  };
  for (const Row& r : rows) {
    MpuUart front;
    ResetMpuUart(front);
    if (r.uartBefore) MpuUartCommand(front, kMpuEnterUart);
    EXPECT_EQ(MpuUartCommand(front, r.command), r.acknowledged)
        << std::hex << int(r.command) << " in UART mode " << r.uartBefore;
    EXPECT_EQ(front.uart, r.uartAfter) << std::hex << int(r.command);
  }
}

void Collect(const uint8_t* bytes, int count, void* context) {
  static_cast<std::vector<Bytes>*>(context)->emplace_back(bytes, bytes + count);
}

TEST(MpuUart, DataPassesOnlyInUartModeAsWholeMessages) {
  MpuUart front;
  ResetMpuUart(front);
  std::vector<Bytes> sent;
  for (uint8_t b : {0xC0, 0x64}) EXPECT_FALSE(MpuUartWrite(front, b, Collect, &sent));
  MpuUartCommand(front, kMpuEnterUart);
  for (uint8_t b : {0x90, 0x3C, 0x64, 0x3E}) EXPECT_TRUE(MpuUartWrite(front, b, Collect, &sent));
  // The trailing 0x3E is half a message in running status, so it is held back.
  EXPECT_EQ(sent, (std::vector<Bytes>{{0x90, 0x3C, 0x64}}));
  // A reset forgets the half message as power-on does.
  ResetMpuUart(front);
  MpuUartCommand(front, kMpuEnterUart);
  // Had 0x90 0x3E survived the reset, this byte would complete a second message.
  MpuUartWrite(front, 0x40, Collect, &sent);
  EXPECT_EQ(sent.size(), 1u);
}

// The bits are independent: 0x80 is clear when the first argument is true, 0x40 is set when the
// second is.
TEST(MpuUart, TheStatusBits) {
  EXPECT_EQ(MpuUartStatus(false, false), 0x80);
  EXPECT_EQ(MpuUartStatus(true, false), 0x00);
  EXPECT_EQ(MpuUartStatus(false, true), 0xC0);
  EXPECT_EQ(MpuUartStatus(true, true), 0x40);
}

}  // namespace
