// The Library screen as a user works it: Library > Find..., a name typed, a
// click on a result plays it (the bytes at the port), TAKE appends it to
// the current bank as one step that UNDO takes back, OPEN opens its file as
// the current bank, and Esc comes back to the main screen as it was.
#include "window/library_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/bank_history.h"
#include "core/session_text.h"
#include "core/voice_bank.h"
#include "core/voice_fields.h"
#include "driver/banks.h"
#include "driver/catalogue_damage.h"
#include "driver/library_waits.h"
#include "driver/midi_bytes.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "driver/voices.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "library/catalogue.h"
#include "library/categories.h"
#include "library/library.h"
#include "library/scan.h"
#include "library/scan_job.h"
#include "library/voice_prints.h"
#include "platform/file_locks.h"
#include "platform/keyboard.h"
#include "platform/screenshot.h"
#include "platform/surface.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLibraryTitleX = 330, kTitleY = 10;
constexpr int kSearchX = 300, kSearchY = 38;
constexpr int kResultX = 100;
constexpr int kTakeX = 56, kOpenX = 144, kRescanX = 232, kBackX = 584, kButtonY = 452;
constexpr int kFavX = 320, kTagX = 408, kSaveX = 496;
constexpr int kStatusX = 16, kStatusY = 404, kStatusClickX = 320;
constexpr int kRowTextX = 16, kRowTextY = 62;
constexpr int kOkX = 317, kOkY = 268;  // the message box's button
constexpr int kUndoX = 478, kMainButtonY = 336;

int ResultY(int row) {
  return 64 + 16 * (row - 1);
}

int MenuRowY(int row) {
  return 33 + 16 * (row - 1);
}

VoiceData Voice(int freq) {
  return VoiceWith({{kModFreq, freq}, {kCarLevel, 0}, {kCarAr, 63}});
}

// A library of its own holding one bank file, scanned before the program
// starts.
struct ScreenLibrary {
  TempDir dir;
  ScopedEnv data{"XDG_DATA_HOME", (dir.path() + "/data").c_str()};
  std::string tree = dir.path() + "/voices";
  VoiceData warm = Voice(3), cold = Voice(5), other = Voice(9);
  explicit ScreenLibrary(const char* names[3] = nullptr) {
    static const char* kNames[3] = {"Zq Warm", "Zq Cold", "Other"};
    if (!names) names = kNames;
    fs::create_directories(tree);
    WriteFileBytes(tree + "/pads.480", BankRecord(names[0], warm) + BankRecord(names[1], cold) +
                                           BankRecord(names[2], other));
    ScanTree(false);
  }
  // A file the scan cannot read: a bank file without one whole record.
  std::string AddUnreadable(const std::string& name) {
    const std::string path = tree + "/" + name;
    WriteFileBytes(path, Bytes(10, 0x41));
    return path;
  }
  // Scans the tree again, one of the library's folders from now on (a
  // RESCAN on the screen scans it too).
  void Rescan() { ScanTree(true); }

 private:
  void ScanTree(bool keepFolder) {
    Library library;
    EXPECT_TRUE(OpenLibrary(CataloguePath(), library));
    if (keepFolder) AddCatalogueFolder(*library.catalogue, {tree});
    ScanRequest request;
    request.folders = {{tree}};
    request.features = false;
    ScanProgress progress;
    ScanFolders(*library.catalogue, request, progress);
  }
};

std::string TitleText() {
  return ReadTextAt(10, 8, 30);
}

std::string StatusText() {
  return ReadTextAt(kStatusX, kStatusY, 60);
}

std::string RowText(int row, int length = 74) {
  return ReadTextAt(kRowTextX, kRowTextY + 16 * (row - 1), length);
}

// A voice row's name, after the favourite's star.
std::string NameText(int row) {
  return ReadTextAt(kRowTextX + 8, kRowTextY + 16 * (row - 1), 17);
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// An unreadable file's row: the end of its path (all of it that fits in 50
// characters), and at column 52 why it could not be read.
void ExpectUnreadableRow(int row, const std::string& path, const std::string& why) {
  const std::string shown = path.size() <= 50 ? path : "~" + path.substr(path.size() - 49);
  EXPECT_EQ(Trimmed(RowText(row, 50)), shown) << "row " << row;
  EXPECT_EQ(Trimmed(ReadTextAt(kRowTextX + 8 * 52, kRowTextY + 16 * (row - 1), 22)), why)
      << "row " << row;
}

void ChooseLibraryItem(Session& s, int row) {
  s.MoveTo(kLibraryTitleX, kTitleY);
  s.Press(kLibraryTitleX, kTitleY);
  s.WaitIdle();
  s.Press(kLibraryTitleX, MenuRowY(row));
  s.Release(kLibraryTitleX, MenuRowY(row));
  s.Park();
}

void Find(Session& s, const std::string& text) {
  ChooseLibraryItem(s, 1);
  s.Click(kSearchX, kSearchY);
  s.Type(text);
  s.Enter();
  s.WaitIdle();
}

std::vector<uint8_t> Screen() {
  const uint8_t* p = SurfacePixels();
  return std::vector<uint8_t>(p, p + 640 * 480);
}

TEST(LibraryScreen, AClickOnAResultPlaysItAndTakeLandsInTheCurrentBankOneUndoStep) {
  ScreenLibrary lib;
  Session s;
  ShowBanks(s, {{"a"}, {"b", "c"}, {}, {}});
  Find(s, "zq");
  if (const char* png = std::getenv("LIBRARY_PNG")) WriteSurfacePng(png, nullptr);
  s.ClearMidiOut();
  s.Click(kResultX, ResultY(2));  // "Zq Warm" after "Zq Cold": word order, then by name
  EXPECT_EQ(Hex(s.MidiOut()), Hex(Message(lib.warm, 0) + Bytes{0xC0, 0x64}));
  s.Click(kTakeX, kButtonY);
  s.Key(27);
  s.WaitIdle();
  ASSERT_EQ(BankAt(1).count, 2);
  EXPECT_EQ(BankAt(1).slots[1].name.View(), "Zq Warm");
  EXPECT_TRUE(SameVoice(BankAt(1).slots[1].data, lib.warm));
  s.Click(kUndoX, kMainButtonY);
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(BankAt(1).slots[0].name.View(), "a");
}

// Keys typed right after Library > Find... go to the search line without a
// click into it.
TEST(LibraryScreen, FindTakesTypedKeysAtOnce) {
  const char* names[3] = {"Warm Pad", "Bass", "Glass Pad"};
  ScreenLibrary lib(names);
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  ChooseLibraryItem(s, 1);
  s.Type("pad");
  s.Enter();
  s.WaitIdle();
  // Two rows, the pads (by name), and nothing below them.
  const struct {
    int row;
    Bytes heard;
  } kRows[] = {
      {1, Message(lib.other, 0) + Bytes{0xC0, 0x64}},  // Glass Pad
      {2, Message(lib.warm, 0) + Bytes{0xC0, 0x64}},   // Warm Pad
      {3, {}},
  };
  for (const auto& r : kRows) {
    SCOPED_TRACE(r.row);
    s.ClearMidiOut();
    s.Click(kResultX, ResultY(r.row));
    EXPECT_EQ(Hex(s.MidiOut()), Hex(r.heard));
  }
}

// Each key typed on Find asks again at once: the rows answer the line
// without a Return, Backspace included; Return then keeps them.
TEST(LibraryScreen, FindAnswersEachKeyAsItIsTyped) {
  const char* names[3] = {"Pipe Organ", "Warm Pad", "Epic"};
  ScreenLibrary lib(names);
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  ChooseLibraryItem(s, 1);
  const struct {
    uint8_t key;
    std::vector<std::string> rows;  // then an empty row
    const char* status;
  } kSteps[] = {
      {'p', {"Pipe Organ", "Warm Pad", "Epic"}, "3 voices of 3 in the library"},
      {'i', {"Pipe Organ", "Epic"}, "2 voices of 3 in the library"},
      {'x', {}, "0 voices of 3 in the library"},
      {8, {"Pipe Organ", "Epic"}, "2 voices of 3 in the library"},  // Backspace
      {13, {"Pipe Organ", "Epic"}, "2 voices of 3 in the library"},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.key);
    s.Key(step.key);
    s.WaitIdle();
    for (size_t r = 0; r <= step.rows.size(); ++r)
      EXPECT_EQ(Trimmed(NameText(static_cast<int>(r) + 1)),
                r < step.rows.size() ? step.rows[r] : "")
          << "row " << r + 1;
    EXPECT_EQ(Trimmed(StatusText()), step.status);
  }
  EXPECT_EQ(Trimmed(ReadTextAt(104, 35, 4)), "pi") << "no cursor after Return";
  s.Key(27);
  s.WaitIdle();
  EXPECT_FALSE(Trimmed(TitleText()).rfind("Library", 0) == 0) << "Esc left the screen";
}

// The wheel over the list scrolls it a row a turn (nowhere else); the list
// keys select an entry, scrolled into the box, and play it as a click does;
// Return plays the selected one again.
TEST(LibraryScreen, TheWheelAndTheListKeysMoveTheList) {
  ScreenLibrary lib;
  constexpr int kVoices = 30;
  std::vector<VoiceData> voices;
  Bytes banks[2];  // a bank holds 16
  for (int i = 1; i <= kVoices; ++i) {
    voices.push_back(VoiceWith({{kModFreq, i % 16}, {kModLevel, i}, {kCarLevel, 0}}));
    char name[16];
    std::snprintf(name, sizeof name, "Yv%02d", i);
    banks[i > kVoices / 2] = banks[i > kVoices / 2] + BankRecord(name, voices.back());
  }
  WriteFileBytes(lib.tree + "/many1.480", banks[0]);
  WriteFileBytes(lib.tree + "/many2.480", banks[1]);
  lib.Rescan();
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "yv");
  auto name = [](int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "Yv%02d", entry);
    return std::string(text);
  };
  constexpr int kWheel = 1, kScan = 2, kKey = 3;
  const struct {
    int kind;
    int value;  // notches, a scan code or a key
    int x, y;   // where the wheel turns
    int top;    // the entry in row 1 after it
    int heard;  // the entry played, 0 none
  } kSteps[] = {
      {kWheel, -1, 100, 200, 2, 0},  // towards the user: down the list
      {kWheel, -1, 100, 200, 3, 0},
      {kWheel, 1, 100, 200, 2, 0},
      {kWheel, -1, 300, 38, 2, 0},     // the search line
      {kWheel, -1, 320, 410, 2, 0},    // the status line
      {kScan, kScanDown, 0, 0, 1, 1},  // nothing selected: the first
      {kScan, kScanDown, 0, 0, 1, 2},
      {kScan, kScanEnd, 0, 0, 11, 30},
      {kScan, kScanUp, 0, 0, 11, 29},
      {kScan, kScanHome, 0, 0, 1, 1},
      {kScan, kScanPageDown, 0, 0, 2, 21},
      {kScan, kScanPageUp, 0, 0, 1, 1},
      {kKey, 13, 0, 0, 1, 1},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(testing::Message() << step.kind << " " << step.value);
    s.ClearMidiOut();
    if (step.kind == kWheel)
      s.Wheel(step.x, step.y, step.value);
    else if (step.kind == kScan)
      s.ExtendedKey(static_cast<uint8_t>(step.value));
    else
      s.Key(static_cast<uint8_t>(step.value));
    s.WaitIdle();
    // The selected row is inverted: the top from the first row that reads.
    const std::string first = Trimmed(NameText(1)), second = Trimmed(NameText(2));
    EXPECT_TRUE(first == name(step.top) ||
                (first != name(step.top - 1) && second == name(step.top + 1)))
        << first << " / " << second;
    EXPECT_EQ(
        Hex(s.MidiOut()),
        Hex(step.heard ? Message(voices[static_cast<size_t>(step.heard - 1)], 0) + Bytes{0xC0, 0x64}
                       : Bytes{}));
  }
  s.Key(27);
  s.WaitIdle();
}

// A list key steps over the gap between two groups of Duplicates.
TEST(LibraryScreen, TheListKeysStepOverTheGapsBetweenGroups) {
  ScreenLibrary lib;
  WriteFileBytes(lib.tree + "/copies.480",
                 BankRecord("Warm copy", lib.warm) + BankRecord("Cold copy", lib.cold));
  lib.Rescan();
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  ChooseLibraryItem(s, 2);  // two groups of two, a gap between
  const struct {
    uint8_t scan;
    VoiceData heard;
  } kSteps[] = {
      {kScanDown, lib.cold}, {kScanDown, lib.cold}, {kScanDown, lib.warm}, {kScanUp, lib.cold}};
  for (const auto& step : kSteps) {
    s.ClearMidiOut();
    s.ExtendedKey(step.scan);
    s.WaitIdle();
    EXPECT_EQ(Hex(s.MidiOut()), Hex(Message(step.heard, 0) + Bytes{0xC0, 0x64}));
  }
  s.Key(27);
  s.WaitIdle();
}

TEST(LibraryScreen, EscapeOrBackReturnsToTheMainScreenAsItWas) {
  ScreenLibrary lib;
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Esc" : "BACK");
    Session s;
    ShowBanks(s, {{"a"}, {"b", "c"}, {}, {}});
    s.Click(230, 40);  // bank 2's header: the current bank
    s.Park();
    const std::vector<uint8_t> before = Screen();
    Find(s, "zq");
    EXPECT_NE(Screen(), before);
    if (escape) {
      s.Key(27);
      s.WaitIdle();
    } else {
      s.Click(kBackX, kButtonY);
    }
    s.Park();
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(CurrentBank(), 2);
  }
}

TEST(LibraryScreen, OpenMakesTheResultsFileTheCurrentBank) {
  ScreenLibrary lib;
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "other");
  s.Click(kResultX, ResultY(1));
  s.Click(kOpenX, kButtonY);
  ASSERT_EQ(BankAt(1).count, 3);
  EXPECT_EQ(BankAt(1).slots[2].name.View(), "Other");
  EXPECT_EQ(BankAt(1).fileName.View(), "pads.480");
  EXPECT_FALSE(BankChanged(1)) << "the bank is what its file holds, as after File > Open";
  s.Click(kUndoX, kMainButtonY);
  EXPECT_EQ(BankAt(1).count, 1);
}

// A file of two voice messages, scanned into the library: its voices are
// listed as "live 1" and "live 2".
void AddSysExFile(ScreenLibrary& lib, const std::string& name) {
  WriteFileBytes(lib.tree + "/" + name, Message(lib.cold, 0) + Message(lib.other, 0));
  lib.Rescan();
}

// OPEN of a SysEx file: the bank holds its voices by the names the library
// showed, and belongs to no file, so that Save asks for a name.
TEST(LibraryScreen, OpenOfASysExFileNamesItsVoicesAsListedAndLeavesTheBankWithoutAFile) {
  ScreenLibrary lib;
  AddSysExFile(lib, "live.syx");
  Session s;
  ShowBanks(s, {{"a", "b", "c"}, {}, {}, {}});
  s.Run([] {
    SetBankFileName(1, "keys.480");
    BankAt(1).filePath.Assign("/somewhere/keys.480");
  });
  Find(s, "live");
  s.Click(kResultX, ResultY(1));
  s.Click(kOpenX, kButtonY);
  ASSERT_EQ(BankAt(1).count, 2);
  EXPECT_EQ(BankAt(1).slots[0].name.View(), "live 1");
  EXPECT_EQ(BankAt(1).slots[1].name.View(), "live 2");
  EXPECT_TRUE(SameVoice(BankAt(1).slots[1].data, lib.other));
  EXPECT_EQ(BankAt(1).fileName.View(), "");
  EXPECT_EQ(BankAt(1).filePath.View(), "");
}

// A SysEx file gone since the scan: OPEN says so and the bank is as it was.
TEST(LibraryScreen, AFailedOpenOfASysExFileChangesNothing) {
  ScreenLibrary lib;
  AddSysExFile(lib, "gonesyx.syx");
  Session s;
  ShowBanks(s, {{"a", "b"}, {}, {}, {}});
  Find(s, "gonesyx");
  s.Click(kResultX, ResultY(1));
  fs::remove(lib.tree + "/gonesyx.syx");
  s.Click(kOpenX, kButtonY);
  EXPECT_EQ(ReadTextAt(317 - 4 * 25, 230, 25), "Cannot open gonesyx.syx !");
  s.Click(kOkX, kOkY);
  ASSERT_EQ(BankAt(1).count, 2);
  EXPECT_EQ(BankAt(1).slots[0].name.View(), "a");
  EXPECT_EQ(BankAt(1).slots[1].name.View(), "b");
  s.Key(27);
  s.WaitIdle();
}

int SessionCount(const Session& s, int bank) {
  SessionRecord record{};
  if (!ParseSessionText(ReadFileText(s.SessionFile()), record)) return -1;
  return record.banks.banks[bank - 1].count;
}

// Each TAKE is in the session file before the next input (a kill on the
// screen keeps it), and each is a step of its own for UNDO.
TEST(LibraryScreen, EachTakeIsInTheSessionAtOnceAndOneUndoStep) {
  ScreenLibrary lib;
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  for (const int take : {1, 2, 3}) {
    s.Click(kResultX, ResultY(take == 2 ? 2 : 1));
    s.Click(kTakeX, kButtonY);
    EXPECT_EQ(SessionCount(s, 1), 1 + take) << "take " << take;
  }
  s.Key(27);
  s.WaitIdle();
  for (const int count : {3, 2, 1}) {
    s.Click(kUndoX, kMainButtonY);
    EXPECT_EQ(BankAt(1).count, count);
  }
}

TEST(LibraryScreen, TakeIntoAFullBankSaysSoAsTheMainScreenDoes) {
  ScreenLibrary lib;
  Session s;
  ShowBanks(s, {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"},
                {},
                {},
                {}});
  Find(s, "zq");
  s.Click(kResultX, ResultY(1));
  s.Click(kTakeX, kButtonY);
  EXPECT_EQ(ReadTextAt(317 - 4 * 14, 230, 14), "Bank is full !");
  s.Click(kOkX, kOkY);
  EXPECT_EQ(BankAt(1).count, 16);
  s.Key(27);
  s.WaitIdle();
}

// The status line counts voices, not the gaps between groups, and in the
// singular where there is one ("1 folder" too); Duplicates shows no text on its line.
TEST(LibraryScreen, TheStatusLineCountsVoicesAndFoldersAsTheyAre) {
  ScreenLibrary lib;
  WriteFileBytes(lib.tree + "/copies.480", BankRecord("Warm copy", lib.warm) +
                                               BankRecord("Cold copy", lib.cold) +
                                               BankRecord("Own", Voice(11)));
  lib.Rescan();
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "own");
  EXPECT_EQ(Trimmed(StatusText()), "1 voice of 6 in the library");
  s.Key(27);
  s.WaitIdle();
  ChooseLibraryItem(s, 2);  // Duplicates: two groups of two, a gap between
  EXPECT_EQ(Trimmed(TitleText()), "Library: Duplicates");
  EXPECT_EQ(Trimmed(StatusText()), "4 voices of 6 in the library");
  EXPECT_EQ(Trimmed(ReadTextAt(kRowTextX, 35, 40)), "Same voice:") << "no Find text";
  s.Type("x");
  s.WaitIdle();
  EXPECT_EQ(Trimmed(ReadTextAt(kRowTextX, 35, 40)), "Same voice:") << "takes no text";
  s.Key(27);
  s.WaitIdle();
}

// A folder added on the Folders page while a scan runs is scanned once
// that scan has ended.
TEST(LibraryScreen, AFolderAddedWhileAScanRunsIsScannedNext) {
  ScreenLibrary lib;
  const std::string many = lib.dir.path() + "/many", late = lib.dir.path() + "/late";
  fs::create_directories(many);
  fs::create_directories(late);
  // Enough voices whose sound the scan measures to keep it busy a while.
  for (int f = 0; f < 48; ++f) {
    Bytes bank;
    for (int v = 0; v < 16; ++v)
      bank = bank +
             BankRecord("M" + std::to_string(v),
                        VoiceWith({{kModFreq, f % 16}, {kModLevel, v * 4}, {kCarFreq, v % 16}}));
    WriteFileBytes(many + "/m" + std::to_string(f) + ".480", bank);
  }
  WriteFileBytes(late + "/late.480", BankRecord("Zz Late", Voice(13)));
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  ChooseLibraryItem(s, 6);
  s.Type(many);
  s.Enter();
  s.WaitIdle();
  const bool busy = ScanJobRunning() && !ScanJobEnded();
  s.Click(kSearchX, kSearchY);
  s.Type(late);
  s.Enter();
  s.WaitIdle();
  if (!busy) GTEST_SKIP() << "the first scan ended before the second folder came";
  EXPECT_TRUE(WaitForCataloguedVoice(s, "Zz Late")) << StatusText();
  s.Key(27);
  s.WaitIdle();
  Find(s, "zz late");
  EXPECT_EQ(Trimmed(NameText(1)), "Zz Late");
  s.Key(27);
  s.WaitIdle();
}

// A library with an unreadable file counts it on the status line; a click
// there lists it with why, and each way back shows the question's rows
// again without leaving the screen.
TEST(LibraryScreen, TheStatusLineListsTheUnreadableFilesAndEachWayBackShowsTheResults) {
  ScreenLibrary lib;
  const std::string broken = lib.AddUnreadable("broken.480");
  lib.Rescan();
  const struct {
    const char* what;
    bool escape;
    int x, y;  // the click back, when not Esc
  } kWaysBack[] = {
      {"a click on the status line", false, kStatusClickX, kStatusY + 3},
      {"BACK", false, kBackX, kButtonY},
      {"Esc", true, 0, 0},
  };
  for (const auto& way : kWaysBack) {
    SCOPED_TRACE(way.what);
    Session s;
    ShowBanks(s, {{"a"}, {}, {}, {}});
    Find(s, "zq");
    EXPECT_EQ(Trimmed(StatusText()), "2 voices of 3 in the library, 1 unreadable");
    s.Click(kStatusClickX, kStatusY + 3);
    s.Park();
    EXPECT_EQ(Trimmed(TitleText()), "Library: Unreadable files");
    ExpectUnreadableRow(1, broken, "no whole voice record");
    EXPECT_EQ(Trimmed(RowText(2)), "") << "one file, one row";
    EXPECT_EQ(Trimmed(StatusText()), "1 unreadable; BACK or a click here returns");
    s.ClearMidiOut();
    s.Click(kResultX, ResultY(1));
    EXPECT_TRUE(s.MidiOut().empty()) << "a file's row plays nothing";
    if (way.escape) {
      s.Key(27);
      s.WaitIdle();
    } else {
      s.Click(way.x, way.y);
    }
    s.Park();
    EXPECT_EQ(Trimmed(TitleText()), "Library: Find");
    EXPECT_EQ(Trimmed(NameText(1)), "Zq Cold");
    EXPECT_EQ(Trimmed(StatusText()), "2 voices of 3 in the library, 1 unreadable");
  }
}

// Without unreadable files the status line is no control: a click there
// changes nothing on the screen.
TEST(LibraryScreen, WithEveryFileReadTheStatusLineDoesNothing) {
  ScreenLibrary lib;
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  s.Park();
  EXPECT_EQ(Trimmed(StatusText()), "2 voices of 3 in the library");
  // The status line's frame holds two rows (a long scan progress takes both).
  EXPECT_EQ(s.Pixel(8, 398), 15);
  EXPECT_EQ(s.Pixel(632, 428), 15);
  EXPECT_EQ(Trimmed(ReadTextAt(kStatusX, kStatusY + 12, 76)), "") << "a short status, one row";
  const std::vector<uint8_t> before = Screen();
  s.MoveTo(kStatusClickX, kStatusY + 3);
  s.WaitIdle();
  EXPECT_EQ(Screen(), before) << "not shown as a control under the pointer";
  s.Click(kStatusClickX, kStatusY + 3);
  s.Park();
  EXPECT_EQ(Screen(), before);
}

// A rescan from the screen while the list shows the unreadable files: once
// it has ended, the list shows what the catalogue has now.
TEST(LibraryScreen, ARescanRefreshesTheListOfUnreadableFiles) {
  ScreenLibrary lib;
  const std::string broken = lib.AddUnreadable("broken.480");
  lib.Rescan();
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  s.Click(kStatusClickX, kStatusY + 3);
  const std::string cracked = lib.AddUnreadable("cracked.480");
  s.Click(kRescanX, kButtonY);
  s.Park();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Trimmed(RowText(2, 50)).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.WaitIdle();
  }
  ExpectUnreadableRow(1, broken, "no whole voice record");
  ExpectUnreadableRow(2, cracked, "no whole voice record");
  EXPECT_EQ(Trimmed(TitleText()), "Library: Unreadable files");
  EXPECT_EQ(Trimmed(StatusText()).substr(0, 8), "Scanned ");
  s.Click(kBackX, kButtonY);
  s.Park();
  const std::string status = Trimmed(StatusText());
  EXPECT_EQ(status.substr(0, 12), "2 voices of ");
  EXPECT_EQ(status.substr(status.size() - 14), ", 2 unreadable");
}

// A scan that could not write the catalogue says so on the status line,
// not that it scanned: here its thread finds a file where the catalogue's
// directory was.
TEST(LibraryScreen, AFailedScanSaysSoOnTheStatusLine) {
  ScreenLibrary lib;
  lib.Rescan();
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  // A scan the opening started must not be the one the click's waits for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto waitScanEnded = [&] {
    while (ScanJobRunning() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s.WaitIdle();
    }
  };
  waitScanEnded();
  const std::string home = fs::path(CataloguePath().bytes).parent_path().string();
  fs::rename(home, home + ".moved");
  WriteFileBytes(home, {1});
  s.Click(kRescanX, kButtonY);
  s.Park();
  // The line is read once no scan runs and it has been written: a look
  // between the click and the scan's start would see the old line.
  const std::string why = "the library cannot be written:";
  while ((ScanJobRunning() || Trimmed(StatusText()).substr(0, 30) != why) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.WaitIdle();
  }
  EXPECT_EQ(Trimmed(StatusText()).substr(0, 30), why);
  fs::remove(home);
  fs::rename(home + ".moved", home);
}

// A message the screen shows (TAKE or OPEN with no result picked) leaves
// the screen's controls working: the list, its buttons and BACK.
TEST(LibraryScreen, AfterAMessageTheScreensControlsStillAnswer) {
  ScreenLibrary lib;
  for (const int button : {kTakeX, kOpenX}) {
    SCOPED_TRACE(button == kTakeX ? "TAKE" : "OPEN");
    Session s;
    ShowBanks(s, {{"a"}, {}, {}, {}});
    Find(s, "zq");
    s.Click(button, kButtonY);
    EXPECT_EQ(ReadTextAt(317 - 4 * 21, 230, 21), "Pick a result first !");
    s.Click(kOkX, kOkY);
    s.ClearMidiOut();
    s.Click(kResultX, ResultY(2));
    EXPECT_EQ(Hex(s.MidiOut()), Hex(Message(lib.warm, 0) + Bytes{0xC0, 0x64}));
    s.Click(kTakeX, kButtonY);
    ASSERT_EQ(BankAt(1).count, 2);
    EXPECT_EQ(BankAt(1).slots[1].name.View(), "Zq Warm");
    s.Click(kBackX, kButtonY);
    s.Park();
    EXPECT_NE(Trimmed(TitleText()), "Library: Find") << "BACK left the screen";
  }
}

// A centred line of a dialog read back, wherever on the 4-pixel grid its
// text starts; "" for a line with nothing on it.
std::string DialogLineAt(int y) {
  for (const int x : {189, 193}) {
    const std::string text = ReadTextAt(x, y, x == 189 ? 32 : 31);
    if (text.find('?') != std::string::npos) continue;
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : Trimmed(text.substr(first));
  }
  return "?";
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// A damaged catalogue is moved aside when the screen opens it: the message
// that tells so shows all of itself, the place it went to too.
TEST(LibraryScreen, TheNoticeOfADamagedLibraryIsShownWhole) {
  ScreenLibrary lib;
  const std::string catalogue = CataloguePath().bytes;
  WriteFileBytes(catalogue, Bytes(4096, 0x5A));
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  ChooseLibraryItem(s, 1);
  std::string aside;
  for (const auto& e : fs::directory_iterator(fs::path(catalogue).parent_path()))
    if (e.path().filename().string().rfind("library.sqlite.damaged-", 0) == 0)
      aside = e.path().generic_string();
  ASSERT_FALSE(aside.empty());
  // Nothing of the file can be read, its folders neither: they are to be added again.
  const std::string notice = "the library was damaged; it was moved to " + aside +
                             ", and its folders could not be read from it: add them again";
  // The box's top frame line, on the frame's left side (x = 185); its first
  // line of text 14 pixels below it, the last at y = 240.
  int top = 216;
  while (top > 0 && GetPixel(185, top - 1) == 15) --top;
  EXPECT_LT(top, 216) << "the box grew upwards";
  std::string shown;
  for (int y = top + 14; y <= 240; y += 10) shown += WithoutSpaces(DialogLineAt(y));
  EXPECT_EQ(shown, WithoutSpaces(notice));
  s.Click(kOkX, kOkY);
  s.Key(27);
  s.WaitIdle();
}

// Library > List... answers with a tag's voices in the order they were
// tagged (Tagged... orders them by name).
TEST(LibraryScreen, AListShowsItsVoicesInTheirOrder) {
  ScreenLibrary lib;
  {
    Library library;
    ASSERT_TRUE(OpenLibrary(CataloguePath(), library));
    for (const VoiceData& v : {lib.warm, lib.other})
      ASSERT_TRUE(PutCatalogueTag(*library.catalogue, "Gig", FingerprintVoice(v)));
  }
  constexpr int kListRow = 9, kTaggedRow = 8;
  for (const auto& [row, title, first, second] :
       {std::tuple{kListRow, "Library: List", "Zq Warm", "Other"},
        std::tuple{kTaggedRow, "Library: Tagged", "Other", "Zq Warm"}}) {
    Session s;
    ShowBanks(s, {{"a"}, {}, {}, {}});
    ChooseLibraryItem(s, row);
    s.Type("Gig");
    s.Enter();
    s.WaitIdle();
    EXPECT_EQ(Trimmed(TitleText()), title);
    EXPECT_EQ(Trimmed(NameText(1)), first);
    EXPECT_EQ(Trimmed(NameText(2)), second);
    EXPECT_EQ(Trimmed(NameText(3)), "");
    s.Key(27);
    s.WaitIdle();
  }
}

// The tags the catalogue holds for a voice's fingerprint, as a new opening
// of the library reads them.
std::vector<std::string> StoredTags(const VoiceData& voice) {
  Library library;
  EXPECT_TRUE(OpenLibrary(CataloguePath(), library));
  std::vector<std::string> tags;
  for (const LibraryTag& t : library.index.tags)
    if (t.fingerprint == FingerprintVoice(voice)) tags.push_back(t.tag);
  return tags;
}

// The favourite's star: the row's first character.
std::string StarOf(int row) {
  return ReadTextAt(kRowTextX, kRowTextY + 16 * (row - 1), 1);
}

// F5 and FAV make the selected voice a favourite and take it back: the tag
// is in the catalogue by fingerprint, so a copy in another file is starred too.
TEST(LibraryScreen, TheFavouriteKeyAndButtonStarEveryCopyOfTheVoice) {
  ScreenLibrary lib;
  WriteFileBytes(lib.tree + "/copy.480", BankRecord("Zq Warm 2", lib.warm));
  lib.Rescan();
  struct Way {
    const char* what;
    void (*act)(Session&);
  };
  const Way kWays[] = {
      {"F5", [](Session& s) { s.ExtendedKey(0x3F); }},
      {"FAV", [](Session& s) { s.Click(kFavX, kButtonY); }},
  };
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    Session s;
    ShowBanks(s, {{"a"}, {}, {}, {}});
    Find(s, "zq");
    ASSERT_EQ(Trimmed(NameText(2)), "Zq Warm");
    ASSERT_EQ(Trimmed(NameText(3)), "Zq Warm 2");
    s.Click(kResultX, ResultY(2));
    way.act(s);
    s.WaitIdle();
    EXPECT_EQ(StoredTags(lib.warm), std::vector<std::string>{"Favourite"});
    EXPECT_EQ(Trimmed(StatusText()), "Zq Warm tagged Favourite");
    s.Click(kResultX, ResultY(1));  // the selection's bar off the stars
    EXPECT_EQ(StarOf(2), "*");
    EXPECT_EQ(StarOf(3), "*") << "the copy";
    s.Click(kResultX, ResultY(3));
    EXPECT_EQ(StarOf(1), " ") << "Zq Cold";
    way.act(s);  // on the copy: the same sound
    s.WaitIdle();
    EXPECT_TRUE(StoredTags(lib.warm).empty());
    EXPECT_EQ(StarOf(2), " ");
    s.Key(27);
    s.WaitIdle();
  }
}

// TAG asks for a tag on the search line and gives it; Library > Tagged...
// then finds the voice, and F6 with the same tag takes it off there.
TEST(LibraryScreen, TagAsksForATagThatTaggedThenFinds) {
  ScreenLibrary lib;
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  s.Click(kResultX, ResultY(1));  // Zq Cold
  s.Click(kTagX, kButtonY);
  EXPECT_EQ(Trimmed(ReadTextAt(kRowTextX, 35, 5)), "Tag:");
  s.Type("Gig");
  s.Enter();
  s.WaitIdle();
  EXPECT_EQ(StoredTags(lib.cold), std::vector<std::string>{"Gig"});
  EXPECT_TRUE(StoredTags(lib.warm).empty());
  EXPECT_EQ(Trimmed(StatusText()), "Zq Cold tagged Gig");
  EXPECT_EQ(Trimmed(ReadTextAt(kRowTextX, 35, 5)), "Name:") << "the search line again";
  s.Key(27);
  s.WaitIdle();
  ChooseLibraryItem(s, 8);  // Tagged..., on the last Find's "zq"
  s.Key(8);
  s.Key(8);
  s.Type("Gig");
  s.Enter();
  s.WaitIdle();
  EXPECT_EQ(Trimmed(NameText(1)), "Zq Cold");
  EXPECT_EQ(Trimmed(NameText(2)), "");
  s.Click(kResultX, ResultY(1));
  s.ExtendedKey(0x40);  // F6
  s.Type("Gig");
  s.Enter();
  s.WaitIdle();
  EXPECT_TRUE(StoredTags(lib.cold).empty());
  EXPECT_EQ(Trimmed(NameText(1)), "") << "Tagged asked again";
  EXPECT_EQ(Trimmed(StatusText()), "Zq Cold no longer tagged Gig");
  s.Key(27);
  s.WaitIdle();
}

// SAVE (and Ctrl+S) writes the answer's first 16 voices, in its order, as
// a bank file the main screen's Open reads: 48 bytes each, name first.
TEST(LibraryScreen, SaveWritesTheFirstSixteenVoicesOfTheAnswerAsABank) {
  ScreenLibrary lib;
  // Two banks of ten, the later names first: the answer orders by name.
  for (const int first : {11, 1}) {
    Bytes bank;
    for (int v = first; v < first + 10; ++v)
      bank = bank + BankRecord((v < 10 ? "Zs 0" : "Zs ") + std::to_string(v), Voice(v % 16));
    WriteFileBytes(lib.tree + "/many" + std::to_string(first) + ".480", bank);
  }
  lib.Rescan();
  for (const auto& [what, save] : {std::pair<const char*, void (*)(Session&)>{
                                       "SAVE", [](Session& s) { s.Click(kSaveX, kButtonY); }},
                                   {"Ctrl+S", [](Session& s) { s.Key(kKeyCtrlS); }}}) {
    SCOPED_TRACE(what);
    const std::string out = lib.dir.path() + "/" + what[0] + "out.480";
    Session s;
    ShowBanks(s, {{"a"}, {}, {}, {}});
    Find(s, "zs");
    save(s);
    s.WaitIdle();
    ASSERT_TRUE(SelectorOpen());
    TypeName(s, out);
    AcceptSelector(s);
    s.WaitIdle();
    const Bytes bytes = ReadFileBytes(out);
    ASSERT_EQ(bytes.size(), 16u * 48);
    for (int v = 1; v <= 16; ++v) {
      SCOPED_TRACE(v);
      const std::string name = (v < 10 ? "Zs 0" : "Zs ") + std::to_string(v);
      EXPECT_EQ(Bytes(bytes.begin() + (v - 1) * 48, bytes.begin() + v * 48),
                BankRecord(name, Voice(v % 16)));
    }
    EXPECT_EQ(Trimmed(TitleText()), "Library: Find") << "the screen again";
    EXPECT_EQ(Trimmed(NameText(1)), "Zs 01");
    EXPECT_EQ(Trimmed(StatusText()).substr(0, 18), "16 voices saved as");
    s.Key(27);
    s.WaitIdle();
  }
}

// The row of the Folders page that shows folder, or 0.
int FolderRow(const std::string& folder) {
  for (int row = 1; row <= 20; ++row)
    if (Trimmed(RowText(row)) == folder) return row;
  return 0;
}

// On the Folders page a click on a folder asks to forget it (Cancel keeps
// it); Del asks too, and OK takes it out of the library with its voices.
TEST(LibraryScreen, AFolderIsForgottenFromTheFoldersPageAfterAQuestion) {
  ScreenLibrary lib;
  lib.Rescan();
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  ChooseLibraryItem(s, 6);
  const int row = FolderRow(lib.tree);
  ASSERT_GT(row, 0);
  const auto folders = [] {
    Library library;
    EXPECT_TRUE(OpenLibrary(CataloguePath(), library));
    std::vector<std::string> paths;
    for (const DiskPath& f : ListCatalogueFolders(*library.catalogue)) paths.push_back(f.bytes);
    return paths;
  };
  const size_t before = folders().size();
  s.Click(kResultX, ResultY(row));
  EXPECT_TRUE(ShowsMessage("Forget folder and its voices ?"));
  ConfirmCancel(s);
  s.WaitIdle();
  EXPECT_EQ(folders().size(), before) << "Cancel keeps it";
  s.ExtendedKey(0x53);  // Del, on the folder still selected
  s.WaitIdle();
  EXPECT_TRUE(ShowsMessage("Forget folder and its voices ?"));
  ConfirmOk(s);
  s.WaitIdle();
  EXPECT_EQ(FolderRow(lib.tree), 0);
  EXPECT_EQ(folders().size(), before - 1);
  EXPECT_EQ(Trimmed(StatusText()), lib.tree + " forgotten");
  s.Key(27);
  s.WaitIdle();
  Library library;
  ASSERT_TRUE(OpenLibrary(CataloguePath(), library));
  for (const DiskPath& f : ListCatalogueFolders(*library.catalogue)) EXPECT_NE(f.bytes, lib.tree);
  for (const LibraryVoice& v : library.index.voices)
    EXPECT_NE(library.index.files[v.file].path, lib.tree + "/pads.480");
}

// Each row of a measured voice names its sound's category after the slot.
TEST(LibraryScreen, EachMeasuredVoicesRowNamesItsCategory) {
  ScreenLibrary lib;
  {
    Library library;
    ASSERT_TRUE(OpenLibrary(CataloguePath(), library));
    ScanRequest request;
    request.folders = {{lib.tree}};
    ScanProgress progress;
    ScanFolders(*library.catalogue, request, progress);
    ASSERT_TRUE(ReloadLibrary(library));
    uint32_t warm = kNoVoice;
    for (uint32_t v = 0; v < library.index.voices.size(); ++v)
      if (library.index.voices[v].name.View() == "Zq Warm") warm = v;
    ASSERT_NE(warm, kNoVoice);
    VoiceCategory category;
    ASSERT_TRUE(CategorizeVoice(library.index, warm, category));
    const std::string name = kVoiceCategoryNames[static_cast<int>(category)];
    Session s;
    ShowBanks(s, {{"a"}, {}, {}, {}});
    Find(s, "zq warm");
    EXPECT_EQ(Trimmed(ReadTextAt(kRowTextX + 8 * 22, kRowTextY, 12)), name);
    s.Key(27);
    s.WaitIdle();
  }
}

// Damage the loading does not meet (the index by fingerprint's pages) but
// the screen's RESCAN writing does: the catalogue is made again from its
// folders and the scan done, as the command line does.
TEST(LibraryScreen, DamageARescanFindsIsRepaired) {
  ScreenLibrary lib;
  lib.Rescan();
  const std::string db = CataloguePath().bytes;
  const Damage damage = DamageFingerprintIndex(db);
  if (damage == Damage::NoShell) GTEST_SKIP() << "no sqlite3 shell";
  ASSERT_EQ(damage, Damage::Done);
  WriteFileBytes(lib.tree + "/more.480", BankRecord("Zq More", Voice(7)));
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  s.Click(kRescanX, kButtonY);
  // Ended, and still so a while later: not between the damaged scan and the next.
  const auto ended = [&] {
    const std::string status = Trimmed(StatusText());
    return !ScanJobRunning() &&
           (status.rfind("Scanned ", 0) == 0 || status.rfind("the library cannot", 0) == 0);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int settled = 0; settled < 2 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    s.WaitIdle();
    settled = ended() ? settled + 1 : 0;
  }
  EXPECT_EQ(Trimmed(StatusText()).rfind("Scanned ", 0), 0u) << StatusText();
  s.Key(27);
  s.WaitIdle();
  Find(s, "\b\b\bmore");
  EXPECT_EQ(Trimmed(NameText(1)), "Zq More");
  s.Key(27);
  s.WaitIdle();
}

// A folder of the library that a RESCAN cannot enter (a disk not mounted)
// is counted on the status line and listed with the unreadable files; its
// voices stay.
TEST(LibraryScreen, AFolderARescanCannotEnterIsToldOnTheScreen) {
  ScreenLibrary lib;
  lib.Rescan();
  const std::string disk = lib.dir.path() + "/disk";
  fs::create_directories(disk);
  WriteFileBytes(disk + "/far.480", BankRecord("Zq Far", Voice(11)));
  {
    Library library;
    ASSERT_TRUE(OpenLibrary(CataloguePath(), library));
    AddCatalogueFolder(*library.catalogue, {disk});
    ScanRequest request;
    request.folders = {{disk}};
    request.features = false;
    ScanProgress progress;
    ScanFolders(*library.catalogue, request, progress);
  }
  fs::rename(disk, disk + ".away");
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  s.Click(kRescanX, kButtonY);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The status's two rows, without the spaces where they break.
  const auto status = [] {
    return WithoutSpaces(ReadTextAt(kStatusX, kStatusY, 76) +
                         ReadTextAt(kStatusX, kStatusY + 12, 76));
  };
  while ((ScanJobRunning() || status().find("entered") == std::string::npos) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.WaitIdle();
  }
  const std::string told = ",1foldercannotbeentered";
  EXPECT_EQ(status().substr(status().size() - told.size()), told) << status();
  s.Click(kStatusClickX, kStatusY + 3);
  ExpectUnreadableRow(1, disk, "cannot be entered");
  s.Click(kBackX, kButtonY);
  s.Park();
  std::vector<std::string> names;
  for (int row = 1; row <= 4; ++row) names.push_back(Trimmed(NameText(row)));
  EXPECT_EQ(names, (std::vector<std::string>{"Zq Cold", "Zq Far", "Zq Warm", ""}))
      << "its voices kept";
  s.Key(27);
  s.WaitIdle();
}

// Like selected leaves out the voices whose sound is not measured yet, and
// its status line says how many.
TEST(LibraryScreen, LikeCountsTheVoicesNotMeasuredYet) {
  ScreenLibrary lib;  // scanned without measuring
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Select(s, 1, 1);
  ChooseLibraryItem(s, 5);
  EXPECT_EQ(Trimmed(TitleText()), "Library: Like selected");
  const std::string status = Trimmed(StatusText());
  EXPECT_EQ(status, "0 voices of 3 in the library, 3 not measured yet");
  s.Key(27);
  s.WaitIdle();
}

// While another program measures the library's sounds, a RESCAN leaves
// them to it and says so.
TEST(LibraryScreen, ARescanSaysItLeftTheSoundsToAnotherScan) {
  ScreenLibrary lib;  // scanned without measuring
  lib.Rescan();
  FileLock other;
  ASSERT_EQ(TakeFileLock({CataloguePath().bytes + ".measuring"}, other), LockResult::Taken);
  Session s;
  ShowBanks(s, {{"a"}, {}, {}, {}});
  Find(s, "zq");
  s.Click(kRescanX, kButtonY);
  const std::string told = ",thesoundslefttoanotherscan";
  const auto status = [] {
    return WithoutSpaces(ReadTextAt(kStatusX, kStatusY, 76) +
                         ReadTextAt(kStatusX, kStatusY + 12, 76));
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((ScanJobRunning() || status().find("another") == std::string::npos) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.WaitIdle();
  }
  EXPECT_EQ(status().substr(status().size() - told.size()), told) << status();
  ReleaseFileLock(other);
  s.Key(27);
  s.WaitIdle();
}

}  // namespace
