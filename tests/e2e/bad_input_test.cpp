// Bad input end to end: a huge bank file, a full disk, a directory the user
// may not read, characters the screen font does not have, a shell that is
// missing or has no terminal. Each time the user is told, and nothing the
// user has is lost.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <set>

#include "e2e/user.h"

namespace {

using BadInput = User;

constexpr int kNobody = 65534;

std::vector<BankVoice> SomeVoices(int n) {
  std::vector<BankVoice> voices;
  for (int i = 1; i <= n; ++i)
    voices.push_back({"Voice " + std::to_string(i), PatternVoice(static_cast<uint8_t>(i))});
  return voices;
}

std::set<std::string> DirectoryNames(const std::string& path) {
  std::set<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST_F(BadInput, ATenMebibyteBankFileLoadsItsFirstSixteenVoicesAndSaysSo) {
  const std::vector<uint8_t> record = BankFileBytes(SomeVoices(16));
  std::vector<uint8_t> big;
  while (big.size() < 10u << 20) big.insert(big.end(), record.begin(), record.end());
  big.resize(10u << 20);
  WriteBytes("BIG.480", big);
  Launch();
  OpenBank("BIG.480");
  AcknowledgeMessage("Only 16 voices were loaded !");
  Park();
  const ScreenImage s = WaitForText(RowX(1), RowY(16), "Voice 16");
  for (int slot = 1; slot <= 16; ++slot)
    EXPECT_TRUE(s.TextAt(RowX(1), RowY(slot), "Voice " + std::to_string(slot))) << slot;
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "BIG.480"));
}

// The file-size limit makes every write past 100 bytes fail, as a full disk
// would. The old file stays as it was and no partial file is left beside it.
TEST_F(BadInput, ASaveThatRunsOutOfSpaceKeepsTheOldFile) {
  const std::vector<uint8_t> old = BankFileBytes(SomeVoices(1));
  WriteBytes("KEEP.480", old);
  WriteBytes("THREE.480", BankFileBytes(SomeVoices(3)));
  LaunchOptions options;
  options.fileSizeLimit = 100;
  Launch(options);
  OpenBank("THREE.480");
  ChooseFromFileMenu(FileItem::kSave);
  SelectorChoose("Save", "KEEP.480");
  ConfirmOk("Overwrite old KEEP.480 ?");
  AcknowledgeMessage("Error writing KEEP.480: File too large !");
  Park();
  const ScreenImage s = WaitForText(HeaderX(1), 37, "THREE.480");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(3), "Voice 3")) << "the bank is still there";
  EXPECT_EQ(ReadBytes("KEEP.480"), old);
  const std::set<std::string> names = DirectoryNames(WorkDir());
  for (const std::string& name : names)
    EXPECT_TRUE(name == "." || name == ".." || name == "KEEP.480" || name == "THREE.480" ||
                name.find(".txt") != std::string::npos || name.find(".log") != std::string::npos ||
                name.find(".png") != std::string::npos)
        << "left behind: " << name;
  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
}

// A directory the user may enter but not list, and one the user may not
// enter: the selector stays usable, and a bank opened afterwards loads.
TEST_F(BadInput, TheFileSelectorInADirectoryItMayNotRead) {
  ASSERT_EQ(mkdir(PathOf("closed").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(PathOf("unlisted").c_str(), 0711), 0);
  WriteBytes("unlisted/HIDDEN.480", BankFileBytes(SomeVoices(2)));
  WriteBytes("TWO.480", BankFileBytes(SomeVoices(2)));
  chmod(PathOf("TWO.480").c_str(), 0666);
  chmod(PathOf("unlisted/HIDDEN.480").c_str(), 0666);
  LaunchOptions options;
  options.uid = kNobody;
  Launch(options);

  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  // Directories in name order after [..]: [closed], [unlisted].
  ScreenImage s = WaitForText(290, 182, "[closed]");
  EXPECT_TRUE(s.TextAt(290, 198, "[unlisted]"));
  Click(330, 185);  // [closed]: cannot be entered
  AcknowledgeMessage("Cannot enter closed !");
  WaitForText(290, 198, "[unlisted]");
  Click(330, 201);  // [unlisted]: entered, but its names cannot be read
  // A name typed whole still opens the file in there.
  TypeSelectorName("HIDDEN.480");
  AcceptSelector();
  Park();
  s = WaitForText(RowX(1), RowY(2), "Voice 2");
  EXPECT_TRUE(Running());
}

// Characters the code page has no code for are not taken; the rest of the
// name is.
TEST_F(BadInput, CharactersOutsideTheCodePageAreLeftOutOfANameAndTold) {
  WriteBytes("ONE.480", BankFileBytes(SomeVoices(1)));
  Launch();
  OpenBank("ONE.480");
  SelectVoice(1, 1);
  Click(350, 336);  // NAME
  WaitForText(RowX(1), RowY(1), "Voice 1\xDB");
  Key("Escape");
  // The euro sign and a Cyrillic letter have no code; é is 0x82.
  Type("A\u20ac\u0416B\u00e9", 250);
  Key("Return");
  AcknowledgeMessage("Character not in code page 437 !");
  Park();
  WaitForText(RowX(1), RowY(1), "AB\x82 ");
  ChooseFromFileMenu(FileItem::kSave);
  WaitForSelector("Save");
  AcceptSelector();
  ConfirmOk("Overwrite old ONE.480 ?");
  Park();
  std::vector<BankVoice> expected = SomeVoices(1);
  expected[0].name = "AB\x82";
  WaitUntil([&] { return ReadBytes("ONE.480") == BankFileBytes(expected); },
            "ONE.480 with the name AB\\x82");
}

TEST_F(BadInput, AShellWithoutATerminalOrThatCannotBeFoundIsAMessage) {
  WriteBytes("ONE.480", BankFileBytes(SomeVoices(1)));
  LaunchOptions options;
  options.env = {"COMSPEC=/bin/sh"};
  Launch(options);  // standard input is not a terminal
  OpenBank("ONE.480");
  ChooseFromFileMenu(FileItem::kShell);
  AcknowledgeMessage("No terminal to run a shell in !");
  WaitExit(100);
  ASSERT_TRUE(Running());
  Signal(SIGTERM);
  EXPECT_EQ(WaitExit(), 0);

  options.env = {"COMSPEC=" + PathOf("no-such-shell")};
  options.terminal = true;
  Launch(options);
  OpenBank("ONE.480");
  ChooseFromFileMenu(FileItem::kShell);
  ASSERT_TRUE(FindWindowAgain());
  // The shell tried is named; a path longer than the line shows its end.
  const std::string tried = PathOf("no-such-shell");
  AcknowledgeMessage("Error 2 - Cannot find " +
                     (tried.size() <= 31 ? tried : "~" + tried.substr(tried.size() - 30)));
  Park();
  WaitForText(RowX(1), RowY(1), "Voice 1");
  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
}

// Started with a standard stream closed, the program must not let the X
// connection take its place: its own messages would go into the connection
// and freeze the window.
TEST_F(BadInput, WithStandardOutputClosedQuitEnds) {
  LaunchOptions options;
  options.closedStreams = {1};
  Launch(options);
  ChooseFromFileMenu(FileItem::kQuit);  // says goodbye on standard output
  EXPECT_EQ(WaitExit(), 0);
}

TEST_F(BadInput, WithStandardErrorClosedAMessageThereLeavesTheWindowWorking) {
  LaunchOptions options;
  options.closedStreams = {2};
  options.args = {"--screenshot", PathOf("missing/shot.png")};
  Launch(options);
  Signal(SIGUSR1);  // the screenshot cannot be written: a line on standard error
  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  CancelSelector();
  Signal(SIGTERM);
  EXPECT_EQ(WaitExit(), 0);
}

// "tavrel | head -c 0": the goodbye on standard output finds no reader. The
// write fails, and the program still ends as asked, with status 0.
TEST_F(BadInput, WithOutputToAPipeNobodyReadsQuitAndSigtermEndWithStatusZero) {
  LaunchOptions options;
  options.outputToBrokenPipe = true;
  Launch(options);
  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0) << "Quit";
  Launch(options);
  Signal(SIGTERM);
  EXPECT_EQ(WaitExit(), 0) << "SIGTERM";
}

// File names are UTF-8 on disk and code page 437 on screen. A name with
// characters the code page lacks shows "?" for them and still opens when
// picked; a typed "é" is written as UTF-8.
TEST_F(BadInput, FileNamesAreUtf8OnDiskAndOpenWhenPicked) {
  const std::vector<uint8_t> bank = BankFileBytes(SomeVoices(2));
  WriteBytes("\u0414\u043e\u043c.480", bank);  // Cyrillic
  Launch();
  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  WaitForText(150, 166, "???.480");  // the first file row
  Click(200, 169);
  WaitForText(148, 126, "???.480");
  AcceptSelector();
  Park();
  WaitForText(RowX(1), RowY(2), "Voice 2");

  ChooseFromFileMenu(FileItem::kSave);
  WaitForSelector("Save");
  Click(280, 130);
  WaitFor([](const ScreenImage& s) { return s.CountColour(148, 126, 412, 133, 15) > 0; },
          "the line editor in the name field");
  Key("Escape");
  WaitForText(148, 126, "\xDB");
  Type("\u00e9t\u00e9.480", 250);
  WaitForText(148, 126, "\x82t\x82.480\xDB");
  Key("Return");
  Park();
  AcceptSelector();
  Park();
  WaitUntil([&] { return Exists("\u00e9t\u00e9.480"); }, "\u00e9t\u00e9.480 in UTF-8");
  EXPECT_EQ(ReadBytes("\u00e9t\u00e9.480"), bank);
  EXPECT_FALSE(Exists("\x82t\x82.480"));
}

}  // namespace
