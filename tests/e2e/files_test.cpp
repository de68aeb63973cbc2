// The File menu in a real window: banks opened, named and saved, voices
// exported and imported, a file erased, the shell, Quit. Files are compared
// byte for byte with their layout.
#include <sys/stat.h>

#include "e2e/user.h"

namespace {

using Files = User;

// A bank file whose second record's name field holds 41 42 00 43 44: the
// program skips the 0x00 and reads "ABCD".
std::vector<uint8_t> StartBank() {
  std::vector<uint8_t> bytes = BankFileBytes(
      {{"Alpha", PatternVoice(1)}, {"AB", PatternVoice(2)}, {"Gamma sixteen ch", PatternVoice(3)}});
  bytes[48 + 3] = 'C';
  bytes[48 + 4] = 'D';
  return bytes;
}

const std::vector<BankVoice> kStartVoices = {
    {"Alpha", PatternVoice(1)}, {"ABCD", PatternVoice(2)}, {"Gamma sixteen ch", PatternVoice(3)}};

void ExpectBankShown(const ScreenImage& s, int bank, const std::vector<BankVoice>& voices) {
  for (size_t i = 0; i < voices.size(); ++i)
    EXPECT_TRUE(s.TextAt(162 * (bank - 1) + 12, 16 * static_cast<int>(i + 1) + 41, voices[i].name))
        << "bank " << bank << " slot " << i + 1 << ": " << voices[i].name;
}

TEST_F(Files, OpenNameAndSaveABank) {
  WriteBytes("START.480", StartBank());
  Launch();
  OpenBank("START.480");
  Park();
  ScreenImage s = WaitForText(RowX(1), RowY(3), "Gamma sixteen ch");
  ExpectBankShown(s, 1, kStartVoices);
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "START.480"));

  // Name: the header is edited in place.
  ChooseFromFileMenu(FileItem::kName);
  WaitForText(HeaderX(1), 37, "START.480\xDB");
  Key("Escape");
  Type("MYBANK.480");
  Key("Return");
  Park();
  WaitForText(HeaderX(1), 37, "MYBANK.480*");  // named, not yet saved

  // Save proposes the new name; the file holds the three records.
  ChooseFromFileMenu(FileItem::kSave);
  WaitForSelector("Save");
  WaitForText(148, 126, "MYBANK.480");
  AcceptSelector();
  Park();
  WaitForText(HeaderX(1), 37, "MYBANK.480 ");  // saved: the mark is gone
  const std::vector<uint8_t> saved = BankFileBytes(kStartVoices);
  EXPECT_EQ(ReadBytes("MYBANK.480"), saved);

  // Saving over it asks first; Cancel writes nothing.
  struct stat before;
  ASSERT_EQ(stat(PathOf("MYBANK.480").c_str(), &before), 0);
  ChooseFromFileMenu(FileItem::kSave);
  WaitForSelector("Save");
  AcceptSelector();
  ConfirmCancel("Overwrite old MYBANK.480 ?");
  struct stat after;
  ASSERT_EQ(stat(PathOf("MYBANK.480").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";

  // Opened into bank 2, the saved file gives the same voices.
  Click(238, 40);
  OpenBank("MYBANK.480");
  Park();
  s = WaitForText(RowX(2), RowY(3), "Gamma sixteen ch");
  ExpectBankShown(s, 2, kStartVoices);
}

TEST_F(Files, ExportAndImportVoices) {
  WriteBytes("START.480", StartBank());
  Launch();
  OpenBank("START.480");
  SelectVoice(1, 2);
  ChooseFromFileMenu(FileItem::kExport);
  SelectorChoose("Export", "ONE.SYX");
  SelectVoice(1, 3);
  ChooseFromFileMenu(FileItem::kExport);
  SelectorChoose("Export", "TWO.SYX");
  Park();
  WaitUntil([&] { return ReadBytes("TWO.SYX").size() == 72; }, "TWO.SYX");
  const std::vector<uint8_t> one = VoiceMessage(PatternVoice(2), 1);
  const std::vector<uint8_t> two = VoiceMessage(PatternVoice(3), 1);
  EXPECT_EQ(ReadBytes("ONE.SYX"), one);
  EXPECT_EQ(ReadBytes("TWO.SYX"), two);

  // Both messages among other bytes, imported into bank 2.
  std::vector<uint8_t> joined = {0x00, 0xF0, 0x43, 0x12, 0xF7, 0x41};
  joined.insert(joined.end(), one.begin(), one.end());
  joined.insert(joined.end(), {0xF0, 0x43, 0x76, 0xF7, 0x0D, 0x0A});
  joined.insert(joined.end(), two.begin(), two.end());
  joined.insert(joined.end(), {0xF0, 0x7E, 0x00});
  WriteBytes("JOINED.SYX", joined);
  Click(238, 40);
  ChooseFromFileMenu(FileItem::kImport);
  WaitForMessage("Import from ?");
  Click(236, 268);  // File
  SelectorChoose("Import", "JOINED.SYX");
  Park();
  WaitForText(RowX(2), RowY(2), "Inported Sound !");

  // Saved, bank 2 holds the two voices under the import's name.
  Click(238, 40);
  ChooseFromFileMenu(FileItem::kSave);
  SelectorChoose("Save", "IMPORTED.480");
  Park();
  WaitUntil([&] { return Exists("IMPORTED.480"); }, "IMPORTED.480");
  EXPECT_EQ(ReadBytes("IMPORTED.480"), BankFileBytes({{"Inported Sound !", PatternVoice(2)},
                                                      {"Inported Sound !", PatternVoice(3)}}));
}

TEST_F(Files, EraseAsksAndDeletesOnlyOnOk) {
  WriteBytes("JUNK.480", {1, 2, 3});
  Launch();
  ChooseFromFileMenu(FileItem::kErase);
  SelectorChoose("Erase", "JUNK.480");
  ConfirmCancel("Delete JUNK.480 ?");
  EXPECT_TRUE(Exists("JUNK.480"));

  ChooseFromFileMenu(FileItem::kErase);
  SelectorChoose("Erase", "JUNK.480");
  ConfirmOk("Delete JUNK.480 ?");
  EXPECT_FALSE(Exists("JUNK.480"));

  ChooseFromFileMenu(FileItem::kErase);
  SelectorChoose("Erase", "NOPE.480");
  AcknowledgeMessage("Cannot delete NOPE.480 !");
}

TEST_F(Files, QuitSaysCiaoAndEndsWithStatus0) {
  Launch();
  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_NE(StandardOutput().find("Ciao !!!"), std::string::npos) << StandardOutput();
}

// The shell runs in the terminal the program was started from, with the
// window closed; the window comes back with every bank as it was, whatever
// the shell's exit status.
TEST_F(Files, ShellRunsInTheTerminalAndTheBanksSurvive) {
  for (int status : {0, 1}) {
    SCOPED_TRACE("shell exit status " + std::to_string(status));
    const std::string marker = "shell-ran-" + std::to_string(status);
    const std::string stub = PathOf("stub-shell-" + std::to_string(status));
    {
      const std::string script = "#!/bin/sh\necho \"$$\" > " + PathOf(marker) +
                                 "\necho stub shell here\nexit " + std::to_string(status) + "\n";
      WriteBytes("stub-shell-" + std::to_string(status), {script.begin(), script.end()});
      chmod(stub.c_str(), 0755);
    }
    WriteBytes("START.480", StartBank());
    LaunchOptions options;
    options.terminal = true;
    options.env = {"COMSPEC=" + stub, "SHELL=/bin/false"};
    Launch(options);
    OpenBank("START.480");
    Click(238, 40);  // bank 2 current: after the shell bank 1 is current again
    ChooseFromFileMenu(FileItem::kShell);
    WaitUntil([&] { return Exists(marker); }, "the stub shell to run");
    ASSERT_TRUE(FindWindowAgain());
    Park();
    const ScreenImage s = WaitForText(RowX(1), RowY(3), "Gamma sixteen ch");
    ExpectBankShown(s, 1, kStartVoices);
    EXPECT_EQ(s.Colour(2, 32), 15) << "bank 1 is the current bank";
    EXPECT_EQ(s.Colour(164, 32), 0);
    EXPECT_TRUE(Running());
    ChooseFromFileMenu(FileItem::kQuit);
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_NE(StandardOutput().find("stub shell here"), std::string::npos) << StandardOutput();
  }
}

}  // namespace
