/*
 * Runs the MPU port routines against a scripted port that logs each access and decides when the
 * interface looks ready. A test queues input or edits the script, calls a routine, then compares
 * the log, the bytes written and the link state. The fixture turns the end of the program into an
 * exit status, so the fatal path of a time-out can be checked like a return value. Without the
 * screen a time-out ends the program; with it, the link is marked failed and recovers when the
 * interface answers.
 */
#include "midi/mpu.h"

#include <gtest/gtest.h>

#include "core/fatal.h"
#include "midi/port_fixture.h"
#include "midi/split_thru.h"
#include "platform/keyboard.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kFatalStatus = 3;
constexpr char kTimeoutText[] = "Error 3 - Timeout error, problems with your MPU\n\n";

std::vector<PortAccess> Accesses() {
  std::vector<PortAccess> kinds;
  // The loop reads a member of the returned copy directly, which keeps that copy alive until the
  // loop ends.
  for (const PortEvent& e : ScriptedPortSnapshot().log) kinds.push_back(e.access);
  return kinds;
}

using MpuPort = PortTest;

// Each waiting byte costs a status read and a data read, and one last status read finds the port
// empty, so n bytes make 2n + 1 accesses: three bytes give seven. The 0xFF in the last case must
// not stop the flush.
TEST_F(MpuPort, FlushInputReadsUntilTheFirstEmptyStatusAndResetsTheThru) {
  using A = PortAccess;
  struct Case {
    Bytes input;
    std::vector<PortAccess> accesses;
  };
  const Case cases[] = {
      {{}, {A::kStatus}},
      {{0x90}, {A::kStatus, A::kReadData, A::kStatus}},
      {{0x90, 0x3C, 0xFF},
       {A::kStatus, A::kReadData, A::kStatus, A::kReadData, A::kStatus, A::kReadData, A::kStatus}},
  };
  for (const Case& c : cases) {
    // This clears the scripted port when it is done, so the input has to be queued after it, and
    // the log then holds the flush alone.
    BringThruTo(kThruVelocityDue);
    ScriptInput(c.input);
    MpuFlushInput();
    EXPECT_EQ(Accesses(), c.accesses) << c.input.size() << " bytes waiting";
    EXPECT_EQ(SplitThruState(), kThruPass);
  }
}

TEST_F(MpuPort, FlushInputHasNoLimit) {
  // 70,000 bytes is more than the 60,000 status reads at which a wait gives up, so a flush
  // counting against that limit would leave some behind.
  EditScriptedPort([](ScriptedPortState& s) { s.input.assign(70000, 0xF8); });
  MpuFlushInput();
  EXPECT_TRUE(ScriptedPortSnapshot().input.empty());
}

TEST_F(MpuPort, PollByteReadsTheDataPortOnlyWhenAByteWaits) {
  EXPECT_EQ(MpuPollByte(), kMpuNothing);
  EXPECT_EQ(Accesses(), std::vector<PortAccess>{PortAccess::kStatus});
  ScriptInput({0x94, 0xFF});
  EXPECT_EQ(MpuPollByte(), 0x94);
  EXPECT_EQ(MpuPollByte(), kMpuNothing);  // a received 255 looks like nothing
  // One status read per poll: the empty one, the 0x94 and the 0xFF.
  EXPECT_EQ(ScriptedStatusReads(), 3);
}

TEST_F(MpuPort, ReadByteReturnsAReceived255AsAByte) {
  ScriptInput({0xFF});
  EXPECT_EQ(MpuReadByte(), 0xFF);
}

// Each wait tolerates 59,999 status reads that show the interface not ready;
// the 60,000th read ends the program whatever it shows.
TEST_F(MpuPort, EveryWaitGivesUpOnItsSixtyThousandthStatusRead) {
  struct Case {
    const char* operation;
    void (*run)();
  };
  const Case operations[] = {
      {"MpuReadByte", [] { MpuReadByte(); }},
      {"MpuWriteData", [] { MpuWriteData(0x42); }},
      {"MpuWriteCommand(0xFF)", [] { MpuWriteCommand(kMpuReset); }},
  };
  struct Boundary {
    int readyOnRead;
    bool fails;
  };
  const Boundary boundaries[] = {{1, false}, {59999, false}, {60000, true}};
  for (const Case& op : operations)
    for (const Boundary& b : boundaries) {
      ResetScriptedPort();
      ScriptInput({0x42});
      // Busy is shown on one read fewer than the row says. 59,999 means 59,998 busy reads and then
      // a ready one in time; 60,000 puts the ready status on the very read that gives up.
      EditScriptedPort([&](ScriptedPortState& s) { s.busyReads = b.readyOnRead - 1; });
      testing::internal::CaptureStdout();
      const int status = ExitStatusOf(op.run);
      const std::string out = testing::internal::GetCapturedStdout();
      const ScriptedPortState after = ScriptedPortSnapshot();
      SCOPED_TRACE(std::string(op.operation) + " ready on read " + std::to_string(b.readyOnRead));
      EXPECT_EQ(ScriptedStatusReads(), b.readyOnRead);
      if (b.fails) {
        EXPECT_EQ(status, kFatalStatus);
        EXPECT_EQ(out, kTimeoutText);
        EXPECT_EQ(after.log.back().access, PortAccess::kStatus);  // nothing read or written
      } else {
        // -1 means the operation returned instead of ending the program.
        EXPECT_EQ(status, -1);
        EXPECT_NE(after.log.back().access, PortAccess::kStatus);
      }
    }
}

TEST_F(MpuPort, WriteDataWaitsForBit6AndIgnoresBit7) {
  MpuWriteData(0xC1);  // nothing waiting (bit 7 is 1): written at once
  ScriptInput({0x11});
  MpuWriteData(0x65);  // a byte waiting changes nothing
  EXPECT_EQ(ScriptedWrites(), (Bytes{0xC1, 0x65}));
  EXPECT_EQ(ScriptedStatusReads(), 2);
}

TEST_F(MpuPort, EnterUartDiscardsEveryByteBeforeTheAcknowledge) {
  ScriptInput({0x90, 0x3C, 0x64, 0xF8});
  // The scripted port queues its 0xFE behind the four waiting bytes, so an empty queue afterwards
  // shows that they were dropped and the acknowledge was taken too.
  MpuWriteCommand(kMpuEnterUart);
  EXPECT_EQ(ScriptedCommands(), Bytes{kMpuEnterUart});
  EXPECT_TRUE(ScriptedPortSnapshot().input.empty());
}

TEST_F(MpuPort, EachReadOfTheAcknowledgeWaitCountsAfresh) {
  // 59,998 busy reads before every byte: far more than 60,000 in all.
  EditScriptedPort([](ScriptedPortState& s) {
    s.input = {0x11, 0x22, 0x33};
    s.busyAfterAccess = 59998;
  });
  EXPECT_EQ(ExitStatusOf([] { MpuWriteCommand(kMpuEnterUart); }), -1);
  // Four bytes are read, the three scripted ones and the acknowledge, each behind its own 59,998
  // busy reads. A count shared between them would run out during the second.
  EXPECT_GT(ScriptedStatusReads(), 4 * 59998);
}

TEST_F(MpuPort, ResetCommandReadsNoInput) {
  ScriptInput({0x55});
  MpuWriteCommand(kMpuReset);
  // Unlike entering UART mode, a reset waits for no acknowledge, so the byte stays queued.
  EXPECT_EQ(ScriptedPortSnapshot().input.size(), 1u);
  for (PortAccess a : Accesses()) EXPECT_NE(a, PortAccess::kReadData);
}

TEST_F(MpuPort, SilentInputAfterEnterUartIsFatalBeforeTheScreenIsUp) {
  // The command itself is written; it is the wait for its answer that times out.
  EditScriptedPort([](ScriptedPortState& s) { s.acknowledge = false; });
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExitStatusOf([] { MpuWriteCommand(kMpuEnterUart); }), kFatalStatus);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kTimeoutText);
}

TEST_F(MpuPort, WithTheScreenUpATimeoutMarksTheLinkFailedAndOutputIsDropped) {
  OpenScreen();
  EditScriptedPort([](ScriptedPortState& s) { s.outputDead = true; });
  EXPECT_EQ(ExitStatusOf([] { MpuWriteData(0xF0); }), -1);
  EXPECT_TRUE(MpuLinkFailed());
  // The first byte pays for the whole wait before the link counts as failed.
  EXPECT_EQ(ScriptedStatusReads(), kMpuTimeoutCount);

  // While failed, each byte costs one status read and is dropped.
  for (uint8_t b : {0x43, 0x76, 0x00}) MpuWriteData(b);
  EXPECT_EQ(ScriptedStatusReads(), kMpuTimeoutCount + 3);
  EXPECT_TRUE(ScriptedWrites().empty());
  EXPECT_TRUE(MpuTakeTimeoutReport());
  EXPECT_FALSE(MpuTakeTimeoutReport());  // told once

  // The interface answers again: the link comes back by itself.
  EditScriptedPort([](ScriptedPortState& s) { s.outputDead = false; });
  // The write that finds the port ready again also sends its own byte, so 0xC0 is not lost.
  MpuWriteData(0xC0);
  MpuWriteData(0x64);
  EXPECT_FALSE(MpuLinkFailed());
  EXPECT_EQ(ScriptedWrites(), (Bytes{0xC0, 0x64}));
  EXPECT_FALSE(MpuTakeTimeoutReport());
}

TEST_F(MpuPort, WithTheScreenUpASilentReadReturnsNothingInsteadOfEnding) {
  OpenScreen();
  EXPECT_EQ(ExitStatusOf([] { EXPECT_EQ(MpuReadByte(), kMpuNothing); }), -1);
  EXPECT_TRUE(MpuLinkFailed());
  // A read that finds a byte clears the failed state, just as a write does.
  ScriptInput({0x12});
  EXPECT_EQ(MpuReadByte(), 0x12);
  EXPECT_FALSE(MpuLinkFailed());
}

}  // namespace
