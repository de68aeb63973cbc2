// tavrel --render: one WAV per voice, named by slot and name, holding the
// voice's note for the time asked and then its release; the exit statuses
// with their one line; the options that belong to it.
#include "cli/render_voices.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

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
  ASSERT_EQ(names, (std::vector<std::string>{"01 Electric Piano.wav", "02 Bass_Low_.wav"}));
  const int freqs[] = {1, 2};
  for (int i = 0; i < 2; ++i) {
    const WavSound s = ReadWav("out/" + names[i]);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.bitsPerSample, 16);
    const size_t frames = s.samples.size() / 2;
    EXPECT_GE(frames, 24000u) << "the hold";
    EXPECT_LT(frames, 48000u) << "a fast release ends the file";
    std::vector<float> held(s.samples.begin() + 4800, s.samples.begin() + 2 * 24000);
    EXPECT_NEAR(CrossingFrequency(held, 2, 0, 48000), 440.0 * freqs[i], 1.0) << names[i];
    // Released after half a second: silent at the end.
    EXPECT_LT(std::fabs(s.samples[s.samples.size() - 2]), 1e-3f);
  }
}

TEST(RenderVoices, SysExMessagesAmongOtherBytesAreRenderedAsVoices) {
  TempDir dir;
  WriteFileBytes("v.syx", Bytes{0x12, 0xF8} + Message(SineVoice(), 1) + Bytes{0x00} +
                              Message(SineVoice(3), 4));
  const Outcome o = RunTavrel({"--render", "v.syx", "--out", ".", "--seconds", "0.2"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(PathExists("01 Voice.wav"));
  ASSERT_TRUE(PathExists("02 Voice.wav"));
  const WavSound s = ReadWav("02 Voice.wav");
  std::vector<float> held(s.samples.begin() + 2000, s.samples.begin() + 2 * 9000);
  EXPECT_NEAR(CrossingFrequency(held, 2, 0, 48000), 3 * NoteHz(60), 1.5);
}

TEST(RenderVoices, FailuresExitWithTheirStatusAndOneLine) {
  TempDir dir;
  WriteFileBytes("empty.480", Bytes(47, 'x'));  // a record cut short
  WriteFileBytes("noise.syx", Bytes(500, 0x42));
  WriteFileBytes("one.480", BankRecord("One", SineVoice()));
  WriteFileBytes("notadir", {});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* named;
  };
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
    EXPECT_EQ(o.err.find(c.named), o.err.rfind(c.named)) << "the name once: " << o.err;
  }
}

TEST(RenderVoices, TheOutputDirectoryIsMadeWithItsParentsAsMkdirDoes) {
  TempDir dir;
  WriteFileBytes("one.480", BankRecord("One", SineVoice()));
  const mode_t saved = umask(022);
  const Outcome o = RunTavrel({"--render", "one.480", "--out", "a/b/c", "--seconds", "0.1"});
  umask(saved);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(DirectoryNames("a/b/c"), (std::vector<std::string>{"01 One.wav"}));
  for (const char* made : {"a", "a/b", "a/b/c"}) {
    struct stat st = {};
    ASSERT_EQ(stat(made, &st), 0) << made;
    EXPECT_EQ(st.st_mode & 07777, 0755u) << made << ": the modes the umask leaves";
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
    const Outcome o = RunTavrel({"--render", "many.480", "--out", "out", "--seconds", "0"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, c.said) << c.records;
    const std::vector<std::string> names = DirectoryNames("out");
    EXPECT_EQ(names.size(), c.files) << c.records;
    EXPECT_EQ(names.back(), "16 V16.wav") << c.records;
  }
}

// --render run in a child process, which a hang or a signal cannot take the
// test with it. The child may mount a small file system of its own, and may
// have a limit on the size of the files it writes; it lists the output
// directory before it ends.
struct ChildRun {
  std::string out;                // --out
  const char* tmpfsAt = nullptr;  // a 256 KiB tmpfs mounted there
  long fileSizeLimit = 0;         // bytes; 0: none
};

constexpr int kNoNamespace = 77;
constexpr int kChildHung = -1;

struct ChildOutcome {
  int status;  // the exit status, 128 + a signal, or kChildHung
  std::string err;
  std::vector<std::string> left;  // the output directory's names afterwards
};

[[noreturn]] void RunInChild(const ChildRun& run, const std::string& errPath,
                             const std::string& listPath) {
  if (run.tmpfsAt) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", run.tmpfsAt, "tmpfs", 0, "size=256k") != 0)
      _exit(kNoNamespace);
  }
  if (run.fileSizeLimit > 0) {
    const rlimit limit = {static_cast<rlim_t>(run.fileSizeLimit),
                          static_cast<rlim_t>(run.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kNoNamespace);
  }
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  std::vector<std::string> args = {"tavrel", "--render",  "one.480", "--out",
                                   run.out,  "--seconds", "10"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const int status = RunFromCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string names;
  for (const std::string& name : DirectoryNames(run.out)) names += name + "\n";
  rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &none);
  WriteFileBytes(listPath, Bytes(names.begin(), names.end()));
  _exit(status);
}

ChildOutcome RenderInChild(const ChildRun& run) {
  const std::string errPath = std::filesystem::absolute("child.err").string();
  const std::string listPath = std::filesystem::absolute("child.list").string();
  const pid_t child = fork();
  if (child == 0) RunInChild(run, errPath, listPath);
  ChildOutcome o{kChildHung, "", {}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (PathExists(errPath)) o.err = ReadFileText(errPath);
  if (PathExists(listPath)) {
    std::string list = ReadFileText(listPath);
    for (size_t at; (at = list.find('\n')) != std::string::npos; list.erase(0, at + 1))
      o.left.push_back(list.substr(0, at));
  }
  return o;
}

struct UnwritableCase {
  const char* what;
  ChildRun run;
  const char* reason;
  std::vector<std::string> left;
};

// Whatever stops a WAV file, the program says so in one line and exits 73
// at once; the file is not there in part, and a file it was to replace
// stays as it was. The voice is held for 10 s, which fits in no case.
TEST(RenderVoices, AFileThatCannotBeWrittenWholeIsNotLeftInPart) {
  const UnwritableCase cases[] = {
      {"a pipe where the file goes", {"pipe"}, "not a regular file", {"01 One.wav"}},
      {"the file size limit", {"old", nullptr, 100000}, "File too large", {"01 One.wav"}},
      {"a full disk", {"full", "full"}, "No space left on device", {}},
  };
  for (const UnwritableCase& c : cases) {
    TempDir dir;
    WriteFileBytes("one.480", BankRecord("One", SineVoice()));
    std::filesystem::create_directory("pipe");
    ASSERT_EQ(mkfifo("pipe/01 One.wav", 0666), 0);
    std::filesystem::create_directory("old");
    WriteFileBytes("old/01 One.wav", {1, 2, 3});
    std::filesystem::create_directory("full");
    const ChildOutcome o = RenderInChild(c.run);
    if (o.status == kNoNamespace) {
      std::printf("%s: not tried (no mount namespace here)\n", c.what);
      continue;
    }
    EXPECT_EQ(o.status, 73) << c.what << ": " << o.err;
    EXPECT_EQ(Lines(o.err), 1) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find("01 One.wav: "), std::string::npos) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(o.left, c.left) << c.what;
    EXPECT_EQ(ReadFileBytes("old/01 One.wav"), (Bytes{1, 2, 3})) << c.what;
  }
}

TEST(RenderVoices, ItsOptionsAreCheckedAsAnyOthers) {
  TempDir dir;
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
  EXPECT_FALSE(PathExists("x.wav"));
}

struct NameCase {
  int slot;
  std::string name, file;
};

TEST(RenderVoices, FileNamesAreTheSlotAndTheNameMadeSafe) {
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
