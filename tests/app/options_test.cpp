/*
 * Checks how the command line is read. ParsePlatformOptions returns kOptionGoOn when the program
 * should start, or else the exit status: 0 after help or version, 64 after a wrong command line.
 * The values it reads are kept in shared state behind ParsedPlatformOptions, so
 * ResetPlatformOptions has to run between parses, or one case would see the options of another.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The last three fields are compared only when status is kOptionGoOn; in the other rows they are
// just filler.
struct OptionCase {
  std::vector<std::string> args;
  int status;  // kOptionGoOn, or the exit status
  bool headless;
  int scale;
  std::string screenshot;
};

// Takes the strings by value because argv needs writable characters: each pointer leads into a
// string of this copy, which lives until the call returns. The program's name comes first and is
// counted, so "--scale 3" gives an argc of 3.
int Parse(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>("tavrel")};
  for (std::string& a : args) argv.push_back(a.data());
  return ParsePlatformOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, Table) {
  const OptionCase cases[] = {
      {{}, kOptionGoOn, false, 0, ""},
      {{"--headless"}, kOptionGoOn, true, 0, ""},
      {{"--scale", "3", "--screenshot", "a.png"}, kOptionGoOn, false, 3, "a.png"},
      {{"--help"}, 0, false, 0, ""},
      {{"--version"}, 0, false, 0, ""},
      {{"--frobnicate"}, 64, false, 0, ""},
      {{"extra"}, 64, false, 0, ""},
      {{"--scale"}, 64, false, 0, ""},
      {{"--scale", "0"}, 64, false, 0, ""},
      {{"--scale", "2x"}, 64, false, 0, ""},
      {{"--screenshot"}, 64, false, 0, ""},
  };
  for (const OptionCase& c : cases) {
    ResetPlatformOptions();
    // Both streams are captured before the parse and collected right after it, so the usage text
    // stays out of the test's own output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = Parse(c.args);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // In each row that fails, the first argument is the one at fault, so it is also the name the
    // error line must contain: "--scale 2x" has to complain about --scale.
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(status, c.status) << name;
    if (status == kOptionGoOn) {
      EXPECT_EQ(ParsedPlatformOptions().headless, c.headless) << name;
      EXPECT_EQ(ParsedPlatformOptions().scale, c.scale) << name;
      EXPECT_EQ(ParsedPlatformOptions().screenshotPath, c.screenshot) << name;
    }
    if (status == 64) {
      // One line naming the option, then the usage.
      EXPECT_EQ(err.find("tavrel: "), 0u) << err;
      EXPECT_NE(err.find(name), std::string::npos) << err;
      EXPECT_NE(err.find("\nUsage: tavrel"), std::string::npos) << err;
    }
  }
  ResetPlatformOptions();
}

TEST(Options, HelpListsEveryOption) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Parse({"--help"}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The operands are part of the searched text, so the help must also show that --screenshot and
  // --scale take a value.
  for (const char* option : {"--headless", "--screenshot FILE", "--scale N", "--help", "--version"})
    EXPECT_NE(out.find(option), std::string::npos) << option;
}

}  // namespace

namespace {

TEST(Options, SoundOptionsAreTaken) {
  ResetPlatformOptions();
  EXPECT_EQ(Parse({"--no-audio", "--record-audio", "take.wav", "--midi-out", "builtin"}),
            kOptionGoOn);
  EXPECT_TRUE(ParsedPlatformOptions().noAudio);
  EXPECT_EQ(ParsedPlatformOptions().recordAudioPath, "take.wav");
  // The word "builtin" is not stored as typed but replaced by the built-in output's name.
  EXPECT_EQ(ParsedPlatformOptions().midiOut, kBuiltinOutputName);
  EXPECT_FALSE(ParsedPlatformOptions().render);
  ResetPlatformOptions();
  EXPECT_EQ(Parse({"--render", "b.480", "--out", "d", "--note", "48", "--seconds", "0.25"}),
            kOptionGoOn);
  EXPECT_TRUE(ParsedPlatformOptions().render);
  EXPECT_EQ(ParsedPlatformOptions().renderRequest.file, "b.480");
  EXPECT_EQ(ParsedPlatformOptions().renderRequest.outDir, "d");
  EXPECT_EQ(ParsedPlatformOptions().renderRequest.note, 48);
  // 0.25 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(ParsedPlatformOptions().renderRequest.seconds, 0.25);
  ResetPlatformOptions();
}

}  // namespace
