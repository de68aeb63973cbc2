/*
 * Plays the part of a program talking to the virtual instrument through its port: command 0x3F
 * enters UART mode, the answer 0xFE is read, then MIDI goes out byte by byte. The first tests look
 * at what those bytes leave behind (voice memories, programs, logged notes and commands) and at
 * the bulk dump read back. The later ones render audio and measure its pitch, peaks and timing.
 * The instrument is one global shared by the tests, so each starts from a reset.
 */
#include "instrument/virtual_instrument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "driver/sine_voice.h"
#include "driver/sound_checks.h"
#include "driver/voices.h"
#include "instrument/fm_engine.h"
#include "midi/voice_dump_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

class VirtualInstrument : public testing::Test {
 protected:
  // The 0xFE must be read off here, or it would be the first byte a test finds waiting. If it does
  // not come, the fatal assertion keeps the test body from running.
  void SetUp() override {
    ResetVirtualInstrument();
    kVirtualInstrumentPort.writeCommand(0x3F);
    ASSERT_EQ(Read(), 0xFE);
  }
  void Write(const Bytes& bytes) {
    for (uint8_t b : bytes) kVirtualInstrumentPort.writeData(b);
  }
  // Returns 0 when nothing waits, so a waiting 0 byte looks the same as no answer.
  static uint8_t Read() {
    if (kVirtualInstrumentPort.readStatus() & kMpuStatusInputEmpty) return 0;
    return kVirtualInstrumentPort.readData();
  }
};

Bytes Message(const VoiceData& v, uint8_t number) {
  Bytes m(kVoiceDumpBytes);
  BuildVoiceDump(v, number, m.data());
  return m;
}

// The seeds 0 to 4 give 1, 14, 27, 40 and 53, so each memory is sent a pattern of its own.
VoiceData Pattern(uint8_t seed) {
  return CountingVoice(seed * 13 + 1);
}

bool Same(const VoiceData& a, const VoiceData& b) {
  return std::equal(a.bytes, a.bytes + kVoiceBytes, b.bytes);
}

TEST_F(VirtualInstrument, TakesEachValidVoiceDumpIntoItsMemory) {
  // All dumps are written before any memory is read, so a later dump that spills into an earlier
  // memory shows.
  for (uint8_t n = 0; n < kVoiceMemoryCount; ++n) Write(Message(Pattern(n), n));
  for (int n = 0; n < kVoiceMemoryCount; ++n)
    EXPECT_TRUE(Same(VirtualInstrumentMemory(n), Pattern(static_cast<uint8_t>(n)))) << n;
}

TEST_F(VirtualInstrument, IgnoresEveryOtherSystemExclusive) {
  Bytes badChecksum = Message(Pattern(1), 1);
  badChecksum[70] ^= 0x01;
  Bytes otherModel = Message(Pattern(1), 1);
  otherModel[2] = 0x77;
  Bytes cutShort = Message(Pattern(1), 1);
  // The cut takes the checksum at byte 70 away too; the 0xF7 added next still ends the message
  // properly, so only its length is wrong.
  cutShort.resize(60);
  cutShort.push_back(0xF7);
  Bytes number256 = Message(Pattern(1), 0);  // nibble bytes 10 00: no memory 0
  number256[4] = 0x10;
  // Byte 4 rose by 0x10, so the checksum falls by 0x10 within 7 bits (0x05 would become 0x75). It
  // still matches, which leaves the voice number as the only reason to refuse the message.
  number256[70] = static_cast<uint8_t>((number256[70] - 0x10) & 0x7F);
  struct Case {
    const char* what;
    Bytes message;
  };
  const Case cases[] = {
      {"a checksum that does not match", badChecksum},
      {"another model", otherModel},
      {"voice number 5", Message(Pattern(1), 5)},
      {"a message cut short", cutShort},
      {"voice number 256", number256},
  };
  // There is no reset between cases: each message must leave all the memories at their factory
  // voices for the next one.
  for (const Case& c : cases) {
    Write(c.message);
    for (int n = 0; n < kVoiceMemoryCount; ++n)
      EXPECT_TRUE(Same(VirtualInstrumentMemory(n), kFactoryVoices[n])) << c.what;
  }
}

TEST_F(VirtualInstrument, RealTimeBytesInsideAVoiceDumpDoNotSpoilIt) {
  Bytes m = Message(Pattern(3), 2);
  m.insert(m.begin() + 20, 0xF8);
  // Index 40 already counts the byte put in above, so this one lands before the dump's original
  // byte 39.
  m.insert(m.begin() + 40, 0xFE);
  Write(m);
  EXPECT_TRUE(Same(VirtualInstrumentMemory(2), Pattern(3)));
}

TEST_F(VirtualInstrument, KeepsTheProgramOfEachChannelAndWhatItIsPlayed) {
  // The low nibble of a status byte is the channel less one: 0xC1 0x65 sets channel 2 to program
  // 101, and 0xC9 0x05 sets channel 10 to program 5.
  Write({0xC1, 0x65, 0xC2, 0x66, 0xC9, 0x05});
  Write({0x91, 0x30, 0x40, 0x92, 0x48, 0x50, 0x48, 0x00, 0x89, 0x30, 0x00});
  EXPECT_EQ(VirtualInstrumentProgram(1), 100);  // as it was switched on
  EXPECT_EQ(VirtualInstrumentProgram(2), 101);
  EXPECT_EQ(VirtualInstrumentProgram(3), 102);
  EXPECT_EQ(VirtualInstrumentProgram(10), 5);
  // The log takes note-offs as well as note-ons, also on a channel whose program has no memory;
  // the 0x48 0x00 pair without a status byte is an entry of its own.
  const std::vector<PlayedNote> notes = VirtualInstrumentNotes();
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0].memory, 1);   // channel 2 plays memory 1
  EXPECT_EQ(notes[1].memory, 2);   // channel 3 plays memory 2
  EXPECT_FALSE(notes[2].on);       // velocity 0 in running status
  EXPECT_EQ(notes[3].memory, -1);  // program 5 is no memory of its
  EXPECT_FALSE(notes[3].on);
}

TEST_F(VirtualInstrument, ResetLeavesUartModeAndThenNothingIsTaken) {
  kVirtualInstrumentPort.writeCommand(0xFF);
  EXPECT_EQ(Read(), 0);  // no answer to the reset
  EXPECT_FALSE(VirtualInstrumentInUartMode());
  Write(Message(Pattern(7), 0));
  EXPECT_TRUE(Same(VirtualInstrumentMemory(0), kFactoryVoices[0]));
  kVirtualInstrumentPort.writeCommand(0x3F);
  EXPECT_EQ(Read(), 0xFE);
  // The first 0x3F is the one SetUp sent.
  EXPECT_EQ(VirtualInstrumentCommands(), (Bytes{0x3F, 0xFF, 0x3F}));
}

TEST_F(VirtualInstrument, TheBulkDumpIsFiveMessagesInOrderPacedAtMidiRate) {
  ClearVirtualInstrumentLog();
  const auto start = std::chrono::steady_clock::now();
  VirtualInstrumentStartBulkDump();
  Bytes got;
  int pacedAhead = 0;  // looks that found the next byte not yet due
  while (got.size() < 5u * kVoiceDumpBytes) {
    // Pending means a byte is there to read: one still paced is not, or the
    // program's idle wait would spin until it came.
    const bool pending = kVirtualInstrumentPort.inputPending();
    // Read after the pending question, since a byte may come due between the two. So only one
    // direction can be checked: pending must mean not empty, while not pending proves nothing
    // about the status.
    const uint8_t status = kVirtualInstrumentPort.readStatus();
    if (pending) {
      EXPECT_EQ(status & kMpuStatusInputEmpty, 0);
    } else {
      ++pacedAhead;
    }
    // Asked before the byte is taken, so it must hold up to and including the last one.
    EXPECT_TRUE(VirtualInstrumentSending());
    if (status & kMpuStatusInputEmpty)
      kVirtualInstrumentPort.await(kMpuStatusInputEmpty, 10000);
    else
      got.push_back(kVirtualInstrumentPort.readData());
  }
  // Without at least one such look the loop would never have tested a byte that is still paced.
  EXPECT_GT(pacedAhead, 0);
  EXPECT_FALSE(VirtualInstrumentSending());
  // 359 * 320 us is about 115 ms. Only this lower bound is checked, as a busy machine can make the
  // dump slower but not faster.
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(kVirtualInstrumentPort.inputPending());
  Bytes want;
  for (uint8_t n = 0; n < kVoiceMemoryCount; ++n) {
    const Bytes m = Message(kFactoryVoices[n], n);
    want.insert(want.end(), m.begin(), m.end());
  }
  EXPECT_EQ(got, want);
  // 359 byte times of 320 us lie between the first byte and the last.
  EXPECT_GE(took, std::chrono::microseconds(359 * 320));
}

TEST(FactoryVoices, AreFiveDistinctVoicesWithLevelsInRange) {
  std::set<Bytes> distinct;
  for (const VoiceData& v : kFactoryVoices) {
    // The set drops duplicates, so two equal voices would leave it smaller than the memory count.
    distinct.insert(Bytes(v.bytes, v.bytes + kVoiceBytes));
    EXPECT_LE(VoiceByte(v, 3), 99);               // modulator level
    EXPECT_LE(VoiceByte(v, 4), 99);               // carrier level
    EXPECT_LT(VoiceByte(v, 4), VoiceByte(v, 3));  // the carrier sounds, the modulator colours
    for (int k : {17, 18, 19, 23, 25, 26, 27, 28, 29, 30, 31, 32}) EXPECT_EQ(VoiceByte(v, k), 0);
  }
  EXPECT_EQ(distinct.size(), size_t{kVoiceMemoryCount});
}

}  // namespace

// What it is played reaches its synthesizer: the sound rendered after the
// bytes, as the audio thread would pull it.
class InstrumentSound : public VirtualInstrument {
 protected:
  // Gives interleaved stereo, pulled 256 frames at a time with a shorter last call: 0.5 s is 24000
  // frames, 93 full buffers and one of 192.
  std::vector<float> Render(double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kSampleRate) * 2);
    for (size_t at = 0; at < out.size(); at += 2 * 256)
      RenderVirtualInstrument(nullptr, out.data() + at,
                              static_cast<int>(std::min<size_t>(256, (out.size() - at) / 2)));
    return out;
  }
  // RenderVirtualInstrument is passed no rate, so this must be the one it renders at, or every
  // measured frequency and duration would be off in proportion.
  static constexpr int kSampleRate = 48000;
};

TEST_F(InstrumentSound, AVoiceDumpAndItsProgramPlayTheNoteAtItsPitch) {
  struct Case {
    int memory, channel, note, freq;
  };
  const Case cases[] = {{0, 1, 69, 1}, {3, 5, 60, 1}, {4, 16, 57, 2}};
  for (const Case& c : cases) {
    // The note of the case before was never released and would sound into this one.
    ResetVirtualInstrument();
    kVirtualInstrumentPort.writeCommand(0x3F);
    Read();
    Write(Message(SineVoice(c.freq), static_cast<uint8_t>(c.memory)));
    const auto ch = static_cast<uint8_t>(c.channel - 1);
    Write({static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(100 + c.memory)});
    Write({static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(c.note), 100});
    const std::vector<float> sound = Render(0.5);
    const double want = NoteHz(c.note) * c.freq;
    // 0.2 percent of 440 Hz is 0.88 Hz, far less than a semitone. Pitch is taken from the left
    // side and the peak below from the right, so both must sound.
    EXPECT_NEAR(CrossingFrequency(sound, 2, 0, kSampleRate), want, want * 0.002)
        << "memory " << c.memory << " channel " << c.channel;
    EXPECT_GT(PeakOf(sound, 2, 1), 0.05) << c.memory;
  }
}

TEST_F(InstrumentSound, EveryWayOfEndingNotesEndsThem) {
  struct Case {
    Bytes end;
    bool command;  // the MPU's reset command instead of bytes
    const char* what;
  };
  const Case cases[] = {
      {{0x80, 60, 64, 0x80, 67, 0}, false, "note-offs"},
      {{0x90, 60, 0, 67, 0}, false, "velocity 0 in running status"},
      {{0xB0, 0x7B, 0}, false, "all notes off"},
      {{0xB0, 0x78, 0}, false, "all sound off"},
      {{}, true, "the interface's reset"},
  };
  for (const Case& c : cases) {
    ResetVirtualInstrument();
    kVirtualInstrumentPort.writeCommand(0x3F);
    Read();
    Write(Message(SineVoice(), 0));
    // Two notes, so that a way of ending that stops just one of them fails.
    Write({0x90, 60, 100, 0x90, 67, 100});
    // Shows that the notes did sound; without it the silence checked later would prove nothing.
    EXPECT_GT(PeakOf(Render(0.2), 2, 0), 0.05) << c.what;
    if (c.command)
      kVirtualInstrumentPort.writeCommand(0xFF);
    else
      Write(c.end);
    Render(0.5);  // the release
    EXPECT_LT(PeakOf(Render(0.1), 2, 0), 1e-4) << c.what;
  }
}

TEST_F(InstrumentSound, AChannelOnAProgramWithNoMemoryIsSilent) {
  Write(Message(SineVoice(), 0));
  Write({0xC1, 0x05, 0x91, 60, 100});  // program 5: no memory
  // Exactly 0 can be asked because nothing has sounded since the reset; the audible note has to
  // come after this.
  EXPECT_EQ(PeakOf(Render(0.2), 2, 0), 0);
  Write({0x90, 60, 100});  // channel 1 still plays memory 0
  EXPECT_GT(PeakOf(Render(0.2), 2, 0), 0.05);
}

TEST_F(InstrumentSound, ANotePlayedBetweenBuffersFallsAsFarIntoTheNextOne) {
  using Clock = std::chrono::steady_clock;
  constexpr int kFrames = 256;
  // 256 frames last about 5.33 ms, so each wait below ends before the buffer's time is over.
  constexpr double kBufferMs = 1000.0 * kFrames / kSampleRate;
  auto framesOf = [](Clock::duration d) {
    return std::chrono::duration<double>(d).count() * kSampleRate;
  };
  Write(Message(SineVoice(), 0));
  // Room for two stereo buffers of kFrames each.
  std::vector<float> buffer(4 * kFrames);
  FmEngineHandle engine = MakeFmEngine();
  FmStart(*engine, kSampleRate);
  const int latency = FmLatencyFrames(*engine);
  for (const double waitMs : {0.0, 1.5, 3.0, 4.5}) {
    SCOPED_TRACE("played " + std::to_string(waitMs) + " ms after a buffer began");
    Render(0.3);  // the last note and the output's tail gone: silence is exact zeros
    // The instant at which the render call starts its timing is hidden, so it is bracketed by
    // before and after, as the note is by played and written. The shortest possible gap (played -
    // after) bounds the first sample from below, the longest (written - before) from above.
    const Clock::time_point before = Clock::now();
    RenderVirtualInstrument(nullptr, buffer.data(), kFrames);  // silent: begins the timing
    const Clock::time_point after = Clock::now();
    // Sleeps to a point counted from before, so the time the render call took is not added to the
    // wait.
    std::this_thread::sleep_until(before + std::chrono::microseconds(int(waitMs * 1000)));
    const Clock::time_point played = Clock::now();
    Write({0x90, 69, 127});
    const Clock::time_point written = Clock::now();
    RenderVirtualInstrument(nullptr, buffer.data(), kFrames);
    RenderVirtualInstrument(nullptr, buffer.data() + 2 * kFrames, kFrames);  // the latency
    Write({0x80, 69, 0});
    Render(0.1);
    // Skipped only after the note-off and the render above, so the next case does not start with
    // this note still held.
    if (framesOf(written - before) >= kFrames) continue;  // a loaded machine overslept
    // If no sample sounds this stays -1 and fails the lower bound, which is at least 1.
    int first = -1;
    for (int i = 0; i < 2 * kFrames && first < 0; ++i)
      if (buffer[2 * i] != 0.0f) first = i - latency;
    // The note's first sample is phase 0: the sound begins one sample later.
    EXPECT_GE(first, std::floor(framesOf(played - after)) + 1);
    EXPECT_LE(first, std::ceil(framesOf(written - before)) + 1);
    EXPECT_LT(waitMs, kBufferMs);
  }
}

// The controllers a keyboard sends, as bytes on the wire, reach the sound.
TEST_F(InstrumentSound, PitchBendPanAndTheSustainPedalArriveAsMidi) {
  struct Case {
    const char* what;
    Bytes controls;      // on channel 1, before the note on and its note off
    double cents;        // of the note heard
    double left, right;  // its peaks against a plain note's
    bool sustained;      // still heard after its note off
  };
  // A centred voice has 1/sqrt(2) of full level on each side under equal-power panning, so hard
  // over it peaks at sqrt(2) times the plain note.
  const double hard = std::sqrt(2.0);
  // Full up is 16383, or 8191 of 8192 steps above the centre: 199.98 cents at a range of 2
  // semitones, within the 1 cent allowed. Full down is 0, the whole range: 12 semitones make -1200
  // cents, 220 Hz for note 69.
  const Case cases[] = {
      {"nothing", {}, 0, 1, 1, false},
      {"bend full up", {0xE0, 0x7F, 0x7F}, 200, 1, 1, false},
      {"bend range 12 by RPN 0, full down",
       {0xB0, 101, 0, 0xB0, 100, 0, 0xB0, 6, 12, 0xE0, 0x00, 0x00},
       -1200,
       1,
       1,
       false},
      {"pan hard right", {0xB0, 10, 127}, 0, 0, hard, false},
      {"sustain pedal down", {0xB0, 64, 127}, 0, 1, 1, true},
  };
  Write(Message(SineVoice(), 0));
  Write({0x90, 69, 100});
  // The reference for the peaks, taken before any controller has been sent.
  const std::vector<float> plain = Render(0.3);
  Write({0x80, 69, 0});
  Render(0.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.controls);
    Write({0x90, 69, 100});
    const std::vector<float> sound = Render(0.3);
    Write({0x80, 69, 0});
    Render(0.3);  // the release, if it was let go
    const std::vector<float> after = Render(0.1);
    // Panned hard right the left side is silent and has no frequency to measure, so the louder
    // side is used.
    const int loud = PeakOf(sound, 2, 0) > PeakOf(sound, 2, 1) ? 0 : 1;
    EXPECT_NEAR(1200 * std::log2(CrossingFrequency(sound, 2, loud, kSampleRate) / 440), c.cents, 1);
    EXPECT_NEAR(PeakOf(sound, 2, 0), c.left * PeakOf(plain, 2, 0), 0.01);
    EXPECT_NEAR(PeakOf(sound, 2, 1), c.right * PeakOf(plain, 2, 1), 0.01);
    EXPECT_EQ(PeakOf(after, 2, loud) > 0.5 * PeakOf(plain, 2, 0), c.sustained);
    // Controller 121 lets go of the pedal and the bend; pan and bend range are put back by their
    // own messages, to 64 and 2 semitones. The render after it lets a note the pedal held die away
    // before the next case.
    Write({0xB0, 121, 0, 0xB0, 10, 64, 0xB0, 101, 0, 0xB0, 100, 0, 0xB0, 6, 2});
    Render(1.0);
  }
}
