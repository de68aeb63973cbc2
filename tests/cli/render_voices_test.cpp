// tavrel --render: one WAV per voice, named by slot and name, holding the
// voice's note for the time asked and then its release; the exit statuses
// with their one line; the options that belong to it.
#include "cli/render_voices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/run_tavrel.h"
#include "driver/sine_voice.h"
#include "driver/sound_checks.h"
#include "driver/temp_dir.h"
#include "platform/wav_file.h"

namespace {

// Almost all the tests write small input files into a temporary folder, pass a command line to
// RunTavrel and judge the Outcome by its status, its error text and the files left behind. Sound
// is checked by reading a WAV back and measuring the pitch of its held part, which tells the
// voices apart because each sine voice sounds at its own multiple of the note. The last test calls
// RenderFileName directly.
int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Uses EXPECT because an ASSERT can't return from a function that yields a value; a failed read is
// reported with its path and reason, and the caller goes on.
WavSound ReadWav(const std::string& path) {
  WavSound sound;
  std::string reason;
  EXPECT_TRUE(WavRead(path.c_str(), sound, &reason)) << path << ": " << reason;
  return sound;
}

TEST(RenderVoices, ABankGivesOneFilePerVoiceAtItsNoteHeldThenReleased) {
  TempDir dir;
  WriteFileBytes("two.480",
                 BankRecord("Electric Piano", SineVoice()) + BankRecord("Bass/Low*", SineVoice(2)));
  std::filesystem::create_directory("out");
  const Outcome o =
      RunTavrel({"--render", "two.480", "--out", "out", "--note", "69", "--seconds", "0.5"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::vector<std::string> names = DirectoryNames("out");
  // ASSERT, since the loop below indexes names and pairs each entry with its frequency by
  // position.
  ASSERT_EQ(names, (std::vector<std::string>{"01 Electric Piano.wav", "02 Bass_Low_.wav"}));
  const int freqs[] = {1, 2};
  for (int i = 0; i < 2; ++i) {
    const WavSound s = ReadWav("out/" + names[i]);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.bitsPerSample, 16);
    // Samples are interleaved, so two of them make one frame; half a second at 48000 Hz is 24000
    // frames of hold.
    const size_t frames = s.samples.size() / 2;
    EXPECT_GE(frames, 24000u) << "the hold";
    EXPECT_LT(frames, 48000u) << "a fast release ends the file";
    // Offsets count samples, not frames: 4800 skips the first 2400 frames (50 ms) of attack, and 2
    // * 24000 stops where the hold ends, so the release can't disturb the measured pitch.
    std::vector<float> held(s.samples.begin() + 4800, s.samples.begin() + 2 * 24000);
    EXPECT_NEAR(CrossingFrequency(held, 2, 0, 48000), 440.0 * freqs[i], 1.0) << names[i];
    // Released after half a second: silent at the end.
    EXPECT_LT(std::fabs(s.samples[s.samples.size() - 2]), 1e-3f);
  }
}

TEST(RenderVoices, SysExMessagesAmongOtherBytesAreRenderedAsVoices) {
  TempDir dir;
  // Stray bytes stand before and between the two messages; they must neither hide a message nor
  // use up a number, so the files are still 01 and 02.
  WriteFileBytes("v.syx", Bytes{0x12, 0xF8} + Message(SineVoice(), 1) + Bytes{0x00} +
                              Message(SineVoice(3), 4));
  const Outcome o = RunTavrel({"--render", "v.syx", "--out", ".", "--seconds", "0.2"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(PathExists("01 Voice.wav"));
  ASSERT_TRUE(PathExists("02 Voice.wav"));
  const WavSound s = ReadWav("02 Voice.wav");
  // Frames 1000 to 9000, inside the 9600 that 0.2 seconds hold. With no --note given, the pitch
  // expected is three times that of note 60.
  std::vector<float> held(s.samples.begin() + 2000, s.samples.begin() + 2 * 9000);
  EXPECT_NEAR(CrossingFrequency(held, 2, 0, 48000), 3 * NoteHz(60), 1.5);
}

TEST(RenderVoices, FailuresExitWithTheirStatusAndOneLine) {
  TempDir dir;
  WriteFileBytes("empty.480", Bytes(47, 'x'));  // a record cut short
  WriteFileBytes("noise.syx", Bytes(500, 0x42));
  WriteFileBytes("one.480", BankRecord("One", SineVoice()));
  // A plain file, so it can serve neither as the output folder nor as the parent of one.
  WriteFileBytes("notadir", {});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* named;
  };
  // The statuses are those of sysexits.h: 66 for input that can't be opened, 65 for input holding
  // no usable voice, 73 for output that can't be created.
  const Case cases[] = {
      {{"--render", "missing.480", "--out", "."}, 66, "missing.480"},
      {{"--render", ".", "--out", "."}, 66, "."},
      {{"--render", "empty.480", "--out", "."}, 65, "empty.480"},
      {{"--render", "noise.syx", "--out", "."}, 65, "noise.syx"},
      {{"--render", "one.480", "--out", "notadir"}, 73, "notadir"},
      {{"--render", "one.480", "--out", "notadir/sub"}, 73, "notadir/sub"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTavrel(c.args);
    EXPECT_EQ(o.status, c.status) << c.args[1] << " " << c.args[3];
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_EQ(o.err.rfind("tavrel: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
    // First and last match coincide only if the name occurs once. In the row named "." this allows
    // a single dot in the whole line, so a closing full stop would fail it.
    EXPECT_EQ(o.err.find(c.named), o.err.rfind(c.named)) << "the name once: " << o.err;
  }
}

struct BankSizeCase {
  int records;
  size_t files;
  const char* said;  // the line on standard error, "" for none
};

TEST(RenderVoices, ABankFileGivesTheVoicesOpenLoadsAndSaysHowManyAreLeftOut) {
  const BankSizeCase cases[] = {
      {16, 16, ""},
      {17, 16, "tavrel: many.480 holds 17 voices; a bank takes 16, 1 were left out\n"},
      {100, 16, "tavrel: many.480 holds 100 voices; a bank takes 16, 84 were left out\n"},
  };
  for (const BankSizeCase& c : cases) {
    TempDir dir;
    Bytes bank;
    for (int r = 1; r <= c.records; ++r)
      bank = bank + BankRecord("V" + std::to_string(r), SineVoice());
    WriteFileBytes("many.480", bank);
    // Nothing made "out" beforehand, so the run has to create it. Zero seconds is a valid hold and
    // keeps the files short.
    const Outcome o = RunTavrel({"--render", "many.480", "--out", "out", "--seconds", "0"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, c.said) << c.records;
    const std::vector<std::string> names = DirectoryNames("out");
    EXPECT_EQ(names.size(), c.files) << c.records;
    // The two-digit prefix sorts 16 last, and V16 shows that the first sixteen records are kept,
    // not the last.
    EXPECT_EQ(names.back(), "16 V16.wav") << c.records;
  }
}

TEST(RenderVoices, ItsOptionsAreCheckedAsAnyOthers) {
  TempDir dir;
  // No a.480 exists here, so status 64 rather than 66 shows that the options are judged before the
  // input is opened.
  const std::vector<std::string> usage[] = {
      {"--render", "a.480"},  // no --out
      {"--out", "."},         // no --render
      {"--render", "a.480", "--out", ".", "--note", "128"},
      {"--render", "a.480", "--out", ".", "--note", "x"},
      {"--render", "a.480", "--out", ".", "--seconds", "-1"},
      {"--render", "a.480", "--out", ".", "--seconds", "11"},
      {"--record-audio", "x.wav", "--midi-out", "Some Synth"},
  };
  for (const auto& args : usage) {
    const Outcome o = RunTavrel(args);
    EXPECT_EQ(o.status, 64) << args[0] << " " << args.back();
    EXPECT_NE(o.err.find("Usage: tavrel"), std::string::npos);
  }
  // The last row names a recording; the refusal has to come before that file is created.
  EXPECT_FALSE(PathExists("x.wav"));
}

struct NameCase {
  int slot;
  std::string name, file;
};

TEST(RenderVoices, FileNamesAreTheSlotAndTheNameMadeSafe) {
  // Outer spaces are dropped, and separators, wildcards and the bytes \x81 and \x82 each become an
  // underscore. A name of dots alone leaves just the number, which is padded to two digits but may
  // grow to three.
  const NameCase cases[] = {
      {1, "Electric Piano", "01 Electric Piano.wav"},
      {12, "  Brass 2  ", "12 Brass 2.wav"},
      {3, "a/b\\c:d*e?", "03 a_b_c_d_e_.wav"},
      {4, "..", "04.wav"},
      {5, "", "05.wav"},
      {6, "\x81l\x82", "06 _l_.wav"},
      {100, "X", "100 X.wav"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(RenderFileName(c.slot, c.name), c.file) << c.name;
}

}  // namespace
