// The questions a user is asked before work is lost: Open over a bank with
// changes not saved, and Quit, which offers Save beside OK and Cancel.
#include <gtest/gtest.h>

#include <string>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"

namespace {

constexpr int kButtonY = 336, kNameX = 358;

// Renames bank 1's first voice: the bank has a change not saved.
void ChangeBankOne(Session& s) {
  s.Click(20, 60);
  s.Click(kNameX, kButtonY);
  s.Type("X");
  s.Enter();
  s.WaitIdle();
  ASSERT_TRUE(BankChanged(1));
}

TEST(Questions, OpenOverAChangedBankAsksFirst) {
  const struct {
    bool changed;
    bool answerOk;
    const char* first;  // bank 1's first voice after
  } cases[] = {
      {false, true, "Other"},   // nothing to lose: no question
      {true, false, "PianoX"},  // Cancel keeps the changes
      {true, true, "Other"},
  };
  TempDir dir;
  WriteFileBytes("OTHER.480", BankRecord("Other", VoiceData{}));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.changed ? "changed" : "unchanged") + (c.answerOk ? ", OK" : ""));
    Session s;
    ShowBanks(s, {{"Piano"}});
    if (c.changed) ChangeBankOne(s);
    RunWithName(s, FileItem::Open, "OTHER.480");
    s.Park();
    if (c.changed) {
      ASSERT_TRUE(ShowsMessage("Replace changed bank 1 ?"));
      if (c.answerOk)
        ConfirmOk(s);
      else
        ConfirmCancel(s);
    } else {
      EXPECT_FALSE(ShowsMessage("Replace changed bank 1 ?"));
    }
    s.Park();
    EXPECT_EQ(SlotAt(1, 1).name.View(), c.first);
  }
}

// Save on the quit question saves each changed bank through its selector,
// then quits; a Save cancelled keeps the program running.
TEST(Questions, QuitOffersSaveBesideOkAndCancel) {
  TempDir dir;
  for (const bool cancelSave : {false, true}) {
    SCOPED_TRACE(cancelSave ? "Save cancelled" : "saved");
    Session s;
    ShowBanks(s, {{"Piano"}});
    ChangeBankOne(s);
    ChooseFileItem(s, FileItem::Quit);
    ASSERT_TRUE(ShowsMessage("Quit and lose changes ?"));
    EXPECT_TRUE(ShowsText(301, 265, "Save"));
    s.Click(317, 268);  // Save
    ASSERT_TRUE(SelectorOpen());
    if (cancelSave) {
      CancelSelector(s);
      s.Park();
      EXPECT_FALSE(s.Ended());
      continue;
    }
    TypeName(s, "QUIT.480");
    AcceptSelector(s);
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_EQ(ReadFileBytes("QUIT.480").size(), 48u);
  }
}

}  // namespace
