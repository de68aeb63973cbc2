/*
 * Feeds raw MIDI streams byte by byte to the assembler and compares the messages its callback
 * hands out with the expected ones. Each Assemble call starts from a freshly reset assembler, so
 * no running status or half message passes from one stream to the next.
 */
#include "platform/midi_assembler.h"

#include <gtest/gtest.h>

#include <vector>

#include "midi/voice_dump_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

// Keeps one vector per callback, so the result shows where the stream was cut as well as its
// bytes. They are copied inside the callback, so the pointer need not stay good afterwards.
Messages Assemble(const Bytes& stream) {
  MidiAssembler a;
  ResetMidiAssembler(a);
  Messages out;
  for (uint8_t b : stream)
    AssembleMidiByte(
        a, b,
        [](const uint8_t* bytes, int count, void* context) {
          static_cast<Messages*>(context)->emplace_back(bytes, bytes + count);
        },
        &out);
  return out;
}

struct Case {
  const char* what;
  Bytes stream;
  Messages messages;
};

TEST(MidiAssembler, TurnsTheWireIntoWholeMessages) {
  // In the first row 0x3E 0x50 come without a status byte, so 0x90 is put in front of them again.
  // A system exclusive cut short goes out as collected, with no 0xF7 added.
  const Case cases[] = {
      {"running status", {0x90, 0x3C, 0x64, 0x3E, 0x50}, {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x50}}},
      {"one data byte in running status", {0xC0, 0x05, 0x06}, {{0xC0, 0x05}, {0xC0, 0x06}}},
      {"channel pressure takes one", {0xD3, 0x40}, {{0xD3, 0x40}}},
      {"real-time inside a message", {0x90, 0xF8, 0x3C, 0x64}, {{0xF8}, {0x90, 0x3C, 0x64}}},
      {"real-time inside a system exclusive",
       {0xF0, 0x43, 0xF8, 0x76, 0xFE, 0x00, 0xF7},
       {{0xF8}, {0xFE}, {0xF0, 0x43, 0x76, 0x00, 0xF7}}},
      {"a status byte ends a system exclusive cut short",
       {0xF0, 0x43, 0x76, 0x90, 0x3C, 0x64},
       {{0xF0, 0x43, 0x76}, {0x90, 0x3C, 0x64}}},
      {"data with no status is dropped", {0x3C, 0x64, 0xC1, 0x65}, {{0xC1, 0x65}}},
      {"system common has no running status",
       {0xF2, 0x01, 0x02, 0x03, 0xF3, 0x04, 0xF6},
       {{0xF2, 0x01, 0x02}, {0xF3, 0x04}, {0xF6}}},
      {"a system exclusive ends running status",
       {0x90, 0x3C, 0x64, 0xF0, 0xF7, 0x3E, 0x50},
       {{0x90, 0x3C, 0x64}, {0xF0, 0xF7}}},
      {"a stray end of exclusive is nothing", {0xF7, 0xC0, 0x64}, {{0xC0, 0x64}}},
      {"the thru's split output",
       {0xFE, 0x92, 0x3C, 0x64, 0x91, 0x34, 0x5A, 0x92, 0x3C, 0x00, 0x91, 0x34, 0x00},
       {{0xFE}, {0x92, 0x3C, 0x64}, {0x91, 0x34, 0x5A}, {0x92, 0x3C, 0x00}, {0x91, 0x34, 0x00}}},
      {"the start-up program changes", {0xC1, 0x65, 0xC2, 0x66}, {{0xC1, 0x65}, {0xC2, 0x66}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Assemble(c.stream), c.messages) << c.what;
}

TEST(MidiAssembler, AnAuditionIsOneSystemExclusiveAndAProgramChange) {
  VoiceData v{};
  Bytes dump(kVoiceDumpBytes);
  BuildVoiceDump(v, 0, dump.data());
  Bytes stream = dump;
  stream.push_back(0xC0);
  stream.push_back(0x64);
  EXPECT_EQ(Assemble(stream), (Messages{dump, {0xC0, 0x64}}));
}

TEST(MidiAssembler, ALongSystemExclusiveGoesOutInPiecesWithNothingLost) {
  Bytes stream = {0xF0};
  stream.insert(stream.end(), 3000, 0x55);
  stream.push_back(0xF7);
  const Messages pieces = Assemble(stream);
  // The stream is 3002 bytes; without a second piece the test would show nothing about splitting.
  ASSERT_GT(pieces.size(), 1u);
  Bytes joined;
  for (const Bytes& p : pieces) {
    EXPECT_LE(p.size(), size_t{kMidiAssemblerSysexMax});
    joined.insert(joined.end(), p.begin(), p.end());
  }
  // Equality also means that no piece carries an extra 0xF0 or 0xF7 of its own.
  EXPECT_EQ(joined, stream);
}

}  // namespace
