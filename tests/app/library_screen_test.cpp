// The Library screen as a user works it: Library > Find..., a name typed, a
// click on a result plays it (the bytes at the port), TAKE appends it to
// the current bank as one step that UNDO takes back, OPEN opens its file as
// the current bank, and Esc comes back to the main screen as it was.
#include "app/library_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "core/voice_fields.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "library/library.h"
#include "library/scan.h"
#include "platform/screenshot.h"
#include "platform/surface.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLibraryTitleX = 330, kTitleY = 10;
constexpr int kSearchX = 300, kSearchY = 38;
constexpr int kResultX = 100;
constexpr int kTakeX = 68, kOpenX = 180, kBackX = 572, kButtonY = 452;
constexpr int kUndoX = 478, kMainButtonY = 336;

int ResultY(int row) {
  return 64 + 16 * (row - 1);
}

int MenuRowY(int row) {
  return 33 + 16 * (row - 1);
}

VoiceData Voice(int freq) {
  VoiceData v{};
  WriteVoiceField(v, kModFreq, freq);
  WriteVoiceField(v, kCarLevel, 0);
  WriteVoiceField(v, kCarAr, 63);
  return v;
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
    Library library;
    EXPECT_TRUE(OpenLibrary(CataloguePath(), library));
    ScanRequest request;
    request.folders = {{tree}};
    request.features = false;
    ScanProgress progress;
    ScanFolders(*library.catalogue, request, progress);
  }
};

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
  s.Click(kUndoX, kMainButtonY);
  EXPECT_EQ(BankAt(1).count, 1);
}

}  // namespace
