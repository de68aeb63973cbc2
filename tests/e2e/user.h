#pragma once
// What a user does with the program, step by step, at the places its screens
// put things: the File menu, the file selector, the dialogs, the bank
// columns. Each step waits until the screen shows that it was taken. Also the
// two file formats, built here from their layout, to compare files with.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/desktop.h"

// The File menu's rows (separators count as rows).
enum class FileItem { kOpen = 1, kName, kSave, kErase, kImport = 6, kExport, kShell = 9, kQuit };

using VoiceBytes = std::array<uint8_t, 32>;

struct BankVoice {
  std::string name;  // as stored: up to 16 characters
  VoiceBytes data;
};

// A bank file: a 48-byte record per voice, the name padded with 0x00.
std::vector<uint8_t> BankFileBytes(const std::vector<BankVoice>& voices);
// The 72-byte single-voice message for a voice memory.
std::vector<uint8_t> VoiceMessage(const VoiceBytes& voice, uint8_t voiceNumber);
// A voice whose 32 bytes all differ from those of other seeds.
VoiceBytes PatternVoice(uint8_t seed);

class User : public Desktop {
 protected:
  // Presses "File", drags to the item and releases there.
  void ChooseFromFileMenu(FileItem item);

  // The file selector, once open with the given accept title.
  void WaitForSelector(const std::string& title);
  // Clicks the name field, empties it, types name and Enter (a relisting).
  void TypeSelectorName(const std::string& name);
  void AcceptSelector();
  void CancelSelector();
  // Types the name into the selector that is open and accepts it.
  void SelectorChoose(const std::string& title, const std::string& name);

  // Waits for a message box or question, answers it and waits until it is
  // gone (another dialog may follow at once).
  void WaitForMessage(const std::string& message);
  // Whether a dialog shows the message within timeoutMs; never fails the test.
  bool MessageAppears(const std::string& message, int timeoutMs);
  void AcknowledgeMessage(const std::string& message);  // MessageBox: OK
  void ConfirmOk(const std::string& question);          // ConfirmBox: OK
  void ConfirmCancel(const std::string& question);      // ConfirmBox: Cancel

  // Opens the bank file name (in the work directory) into the current bank.
  void OpenBank(const std::string& name);
  // Clicks the voice row of bank b, slot s and waits for its frame.
  void SelectVoice(int bank, int slot);

  void AnswerAt(const std::string& message, int x, int y);

  // Where the bank columns show things.
  static int RowX(int bank) { return 162 * (bank - 1) + 12; }
  static int RowY(int slot) { return 16 * slot + 41; }
  static int HeaderX(int bank) { return 162 * (bank - 1) + 27; }
};
