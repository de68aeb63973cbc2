// Files dropped on the window, as a file manager drops them: a bank file
// opens in the bank under the pointer, a voice file's voices go into it, a
// folder goes into the voice library, and a drop while a notice waits waits
// too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/library_waits.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "library/catalogue.h"
#include "library/library.h"
#include "library/scan_job.h"
#include "midi/voice_dump_codec.h"

namespace {

constexpr int kButtonY = 336, kUndoX = 478;

Bytes VoiceFile(const VoiceData& voice) {
  uint8_t message[kVoiceDumpBytes];
  BuildVoiceDump(voice, 0, message);
  return Bytes(message, message + kVoiceDumpBytes);
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Here(const std::string& name) {
  return (std::filesystem::current_path() / name).string();
}

TEST(Drops, ABankFileOpensInTheBankUnderThePointer) {
  TempDir dir;
  WriteFileBytes("two.480", BankRecord("Drop A", VoiceData{}) + BankRecord("Drop B", VoiceData{}));
  Session s;
  ShowBanks(s, {{"Piano"}, {}, {"Organ"}});
  s.Drop(Here("two.480"), RowX(3), RowY(5));
  s.Park();
  EXPECT_EQ(BankAt(3).count, 2);
  EXPECT_EQ(SlotAt(3, 1).name.View(), "Drop A");
  EXPECT_EQ(CurrentBank(), 3);
  EXPECT_EQ(HeaderShown(3), "two.480") << "the bank is its file's, unchanged";
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Piano");
}

TEST(Drops, AVoiceFilesVoicesGoIntoTheBankUnderThePointer) {
  TempDir dir;
  VoiceData voice{};
  voice.bytes[0] = 0x23;
  WriteFileBytes("one.syx", VoiceFile(voice));
  Session s;
  ShowBanks(s, {{"Piano"}, {"Organ"}});
  s.Drop(Here("one.syx"), RowX(2), RowY(10));
  s.Park();
  ASSERT_EQ(BankAt(2).count, 2);
  EXPECT_EQ(SlotAt(2, 2).data.bytes[0], 0x23);
  EXPECT_EQ(BankAt(1).count, 1);
  WriteFileBytes("none.txt", {'h', 'i'});
  s.Drop(Here("none.txt"), RowX(2), RowY(10));
  EXPECT_TRUE(ShowsMessage("No voices in none.txt !"));
  s.Enter();
}

// A folder goes into the voice library as Library > Folders puts one there:
// scanned, its voices found, the Folders page shown until Esc.
TEST(Drops, AFolderIsAddedToTheLibraryAndScanned) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", (dir.path() + "/data").c_str());
  std::filesystem::create_directory("voices");
  WriteFileBytes("voices/found.480", BankRecord("Zq Dropped", VoiceData{}));
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Drop(Here("voices"), RowX(1), RowY(1));
  EXPECT_EQ(Trimmed(ReadTextAt(10, 8, 30)), "Library: Folders");
  // The Folders page lists the example folder and the dropped one, in the
  // order of their paths.
  const std::string listed[] = {Trimmed(ReadTextAt(16, 62, 74)), Trimmed(ReadTextAt(16, 78, 74))};
  EXPECT_TRUE(listed[0] == Here("voices") || listed[1] == Here("voices"))
      << listed[0] << " / " << listed[1];
  // The first open of the library scans its folders first; the dropped one
  // is scanned next.
  EXPECT_TRUE(WaitForCataloguedVoice(s, "Zq Dropped")) << ReadTextAt(16, 404, 60);
  EXPECT_EQ(Trimmed(ReadTextAt(16, 404, 60)).rfind("Scanned ", 0), 0u) << ReadTextAt(16, 404, 60);
  s.Key(27);
  s.Park();
  EXPECT_EQ(BankAt(1).count, 1) << "the banks untouched";
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Piano");
  Library library;
  ASSERT_TRUE(OpenLibrary(CataloguePath(), library));
  const std::vector<DiskPath> folders = ListCatalogueFolders(*library.catalogue);
  EXPECT_TRUE(std::any_of(folders.begin(), folders.end(),
                          [](const DiskPath& f) { return f.bytes == Here("voices"); }));
}

// A drop while a notice waits is taken once the main screen is back; over a
// bank with changes it asks first.
TEST(Drops, ADropWaitsForTheNoticeAndAsksOverAChangedBank) {
  TempDir dir;
  WriteFileBytes("one.480", BankRecord("Dropped", VoiceData{}));
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Click(kUndoX, kButtonY);  // "Nothing to undo !"
  s.Drop(Here("one.480"), RowX(1), RowY(1));
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Piano") << "not while the notice waits";
  s.Enter();
  s.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Dropped");
  s.Run([] {
    RenameVoice(1, 1, "Mine");
    MarkBankUnsaved(1);
  });
  s.Drop(Here("one.480"), RowX(1), RowY(1));
  ASSERT_TRUE(ShowsMessage("Replace changed bank 1 ?"));
  ConfirmCancel(s);
  s.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Mine");
}

}  // namespace
