/*
 * Copies the library into a session record, writes the record as lines of space-separated fields,
 * and reads such text back strictly. Parsing cuts the text into lines, each line into fields, and
 * decodes the fields straight into the record, in the same order in which the formatter writes
 * them. The first mismatch ends parsing with the record partly filled, so a record should go back
 * into the library only after parsing has succeeded.
 */
#include "core/session_text.h"

#include <cstring>

namespace {

constexpr char kHeader[] = "tavrel-session 2";
constexpr char kFirstHeader[] = "tavrel-session 1";  // no working voice, kept names only
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr int kMaxFields = 6;

void AppendHex(std::string& out, const uint8_t* bytes, size_t count) {
  // An empty value needs a visible mark, because SplitLine refuses empty fields.
  if (count == 0) {
    out += '-';
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    out += kHexDigits[bytes[i] >> 4];
    out += kHexDigits[bytes[i] & 15];
  }
}

void AppendText(std::string& out, std::string_view text) {
  AppendHex(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Capital digits give -1 and so damage the file: the byte 0x4A is read from "4a", not from "4A".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes a hexadecimal field into at most max bytes; "-" is none.
bool DecodeHex(std::string_view field, uint8_t* bytes, size_t max, size_t& count) {
  count = 0;
  if (field == "-") return true;
  // The length is checked before anything is written, so the loop can't run past max bytes. For a
  // 16-byte name, 32 digits pass and 34 are refused, as is an odd number of digits.
  if (field.empty() || field.size() % 2 != 0 || field.size() / 2 > max) return false;
  for (size_t i = 0; i < field.size(); i += 2) {
    const int high = HexValue(field[i]), low = HexValue(field[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[count++] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

template <size_t N>
bool DecodeText(std::string_view field, CountedText<N>& text) {
  // The buffer has the text's own capacity, so a field too long fails in DecodeHex and Assign
  // never cuts one short. After a failure the text is unchanged.
  uint8_t bytes[N];
  size_t count;
  if (!DecodeHex(field, bytes, N, count)) return false;
  text.Assign(std::string_view(reinterpret_cast<const char*>(bytes), count));
  return true;
}

// A decimal number from 0 to max, without sign or leading zeros.
bool DecodeNumber(std::string_view field, int max, int& value) {
  // Three digits at most keep the sum below 1000, so it can't overflow. "0" passes, "07" doesn't,
  // which leaves each number a single spelling.
  if (field.empty() || field.size() > 3 || (field.size() > 1 && field[0] == '0')) return false;
  value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= max;
}

bool DecodeVoice(std::string_view field, VoiceData& voice) {
  size_t count;
  // DecodeHex also accepts shorter fields and "-", so the count must be checked as well: a voice
  // is exactly 64 digits.
  return DecodeHex(field, voice.bytes, kVoiceBytes, count) && count == kVoiceBytes;
}

struct Line {
  std::string_view fields[kMaxFields];
  int count = 0;
};

// Splits at single spaces; false for empty fields or too many.
bool SplitLine(std::string_view text, Line& line) {
  line.count = 0;
  size_t start = 0;
  for (;;) {
    const size_t space = text.find(' ', start);
    // Without a further space the length is npos - start, which substr cuts to the rest of the
    // text. After a trailing space start equals the text's size, which substr allows; the field is
    // then empty and the line refused.
    const std::string_view field = text.substr(start, space - start);
    if (field.empty() || line.count == kMaxFields) return false;
    line.fields[line.count++] = field;
    if (space == std::string_view::npos) return true;
    start = space + 1;
  }
}

// Hands out the text's lines one by one; each must end with a line feed.
struct LineReader {
  // The part not yet read. ParseSessionText looks at it after the "end" line to refuse anything
  // that follows.
  std::string_view text;
  bool Next(Line& line) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view row = text.substr(0, end);
    text.remove_prefix(end + 1);
    return SplitLine(row, line);
  }
};

bool Is(const Line& line, const char* keyword, int fields) {
  // Callers index the fields right after this test, so the exact count matters: fields past it may
  // be unset or left over from an earlier line.
  return line.count == fields && line.fields[0] == keyword;
}

// Reads a bank's line and then as many voice lines as it announces. The number must equal b, so
// banks can't be missing, repeated or out of order. Slots past the count keep what the record held
// before.
bool ParseBank(LineReader& reader, int b, SessionRecord& record) {
  Line line;
  int number, count, changed;
  if (!reader.Next(line) || !Is(line, "bank", 6) || !DecodeNumber(line.fields[1], 4, number) ||
      number != b || !DecodeNumber(line.fields[2], kSlotCount, count) ||
      !DecodeNumber(line.fields[3], 1, changed))
    return false;
  Bank& bank = record.banks.banks[b - 1];
  bank.count = static_cast<uint8_t>(count);
  record.changed[b - 1] = changed == 1;
  if (!DecodeText(line.fields[4], bank.fileName) || !DecodeText(line.fields[5], bank.filePath))
    return false;
  for (int s = 0; s < count; ++s) {
    if (!reader.Next(line) || !Is(line, "voice", 3) ||
        !DecodeText(line.fields[1], bank.slots[s].name) ||
        !DecodeVoice(line.fields[2], bank.slots[s].data))
      return false;
  }
  return true;
}

// "keep K NAME DATA", or "keep K - -" for nothing kept; a first version's
// "keep K NAME" holds no voice, so nothing counts as kept.
bool ParseKeep(LineReader& reader, int k, bool firstVersion, KeptVoice& kept) {
  Line line;
  int number;
  // Clears what the record held before, since SameKept compares name and voice even for slots with
  // nothing kept.
  kept = {};
  if (!reader.Next(line) || !Is(line, "keep", firstVersion ? 3 : 4) ||
      !DecodeNumber(line.fields[1], kKeepSlots, number) || number != k ||
      !DecodeText(line.fields[2], kept.name))
    return false;
  // The name was decoded just to check that it is well formed. It is dropped so that the slot
  // equals an empty one.
  if (firstVersion) {
    kept.name.Assign("");
    return true;
  }
  // With no voice the name must be "-" too, so "keep 1 4a -" is damaged. The reverse, "keep 1 -
  // DATA", is a kept voice with an empty name.
  if (line.fields[3] == "-") return line.fields[2] == "-";
  kept.kept = true;
  return DecodeVoice(line.fields[3], kept.voice);
}

bool SameVoice(const VoiceData& a, const VoiceData& b) {
  return std::memcmp(a.bytes, b.bytes, kVoiceBytes) == 0;
}

bool SameKept(const KeptVoice& a, const KeptVoice& b) {
  return a.kept == b.kept && a.name.View() == b.name.View() && SameVoice(a.voice, b.voice);
}

// What a first-version file's edit buffer most likely held: the selected
// voice, as a click on it copies it there.
VoiceData FirstVersionWorkingVoice(const SessionRecord& record) {
  const Selection at = record.selection;
  // Bank 0 must be tested first, as it would index before the array. A slot past the bank's count
  // is a hidden one, whose data the file doesn't hold, so zeros are used.
  if (at.bank == 0 || at.slot > record.banks.banks[at.bank - 1].count) return VoiceData{};
  return record.banks.banks[at.bank - 1].slots[at.slot - 1].data;
}

}  // namespace

void TakeSessionRecord(SessionRecord& record) {
  record.banks = AllBanks();
  record.currentBank = static_cast<uint8_t>(CurrentBank());
  record.selection = CurrentSelection();
  record.working = EditBuffer();
  for (int k = 1; k <= kKeepSlots; ++k) record.kept[k - 1] = KeptVoiceAt(k);
}

void PutBackSessionRecord(const SessionRecord& record) {
  for (int b = 1; b <= kBankCount; ++b) BankAt(b) = record.banks.banks[b - 1];
  SetCurrentBank(record.currentBank);
  if (record.selection.bank == 0)
    ClearSelection();
  else
    SetSelection(record.selection.bank, record.selection.slot);
  EditBuffer() = record.working;
  for (int k = 1; k <= kKeepSlots; ++k) PutKeptVoice(k, record.kept[k - 1]);
}

bool SameSessionRecord(const SessionRecord& a, const SessionRecord& b) {
  // The small parts are compared first, so the banks' texts and voices are reached only when the
  // rest agrees.
  if (a.currentBank != b.currentBank || a.selection.bank != b.selection.bank ||
      a.selection.slot != b.selection.slot)
    return false;
  if (!SameVoice(a.working, b.working)) return false;
  for (int k = 0; k < kKeepSlots; ++k)
    if (!SameKept(a.kept[k], b.kept[k])) return false;
  for (int i = 0; i < kBankCount; ++i)
    if (a.changed[i] != b.changed[i] || !SameBankContent(a.banks.banks[i], b.banks.banks[i]))
      return false;
  return true;
}

std::string FormatSessionText(const SessionRecord& record) {
  std::string out = kHeader;
  // Each line brings the line feed that ends the line before it, which is why the last one is
  // written as "\nend\n".
  out += "\ncurrent " + std::to_string(record.currentBank);
  out += "\nselection " + std::to_string(record.selection.bank) + " " +
         std::to_string(record.selection.slot);
  out += "\nworking ";
  AppendHex(out, record.working.bytes, kVoiceBytes);
  for (int k = 0; k < kKeepSlots; ++k) {
    const KeptVoice& kept = record.kept[k];
    out += "\nkeep " + std::to_string(k + 1) + " ";
    if (!kept.kept) {
      out += "- -";
      continue;
    }
    AppendText(out, kept.name.View());
    out += ' ';
    AppendHex(out, kept.voice.bytes, kVoiceBytes);
  }
  for (int b = 1; b <= kBankCount; ++b) {
    const Bank& bank = record.banks.banks[b - 1];
    out += "\nbank " + std::to_string(b) + " " + std::to_string(bank.count) + " " +
           (record.changed[b - 1] ? "1 " : "0 ");
    AppendText(out, bank.fileName.View());
    out += ' ';
    AppendText(out, bank.filePath.View());
    for (int s = 0; s < bank.count; ++s) {
      out += "\nvoice ";
      AppendText(out, bank.slots[s].name.View());
      out += ' ';
      AppendHex(out, bank.slots[s].data.bytes, kVoiceBytes);
    }
  }
  out += "\nend\n";
  return out;
}

bool ParseSessionText(std::string_view text, SessionRecord& record) {
  const std::string_view header = kHeader;
  // Both headers must have the same length, because one prefix length serves to recognise either
  // and to skip it.
  static_assert(sizeof kHeader == sizeof kFirstHeader);
  // substr shortens the prefix when the text is too short, and the comparisons then fail. Past
  // them the text is known to hold the header and its line feed, so the substr for the reader
  // can't throw.
  const std::string_view top = text.substr(0, header.size() + 1);
  const bool firstVersion = top == std::string(kFirstHeader) + "\n";
  if (!firstVersion && top != std::string(kHeader) + "\n") return false;
  LineReader reader{text.substr(header.size() + 1)};
  Line line;
  int current, bank, slot;
  if (!reader.Next(line) || !Is(line, "current", 2) || !DecodeNumber(line.fields[1], 4, current) ||
      current < 1)
    return false;
  record.currentBank = static_cast<uint8_t>(current);
  // Bank and slot must be both zero or both set: "0 0" and "2 5" pass, "2 0" doesn't. The slot
  // isn't compared with its bank's count, as a selection may name a hidden slot.
  if (!reader.Next(line) || !Is(line, "selection", 3) ||
      !DecodeNumber(line.fields[1], kBankCount, bank) ||
      !DecodeNumber(line.fields[2], kSlotCount, slot) || (bank == 0) != (slot == 0))
    return false;
  record.selection = {static_cast<uint8_t>(bank), static_cast<uint8_t>(slot)};
  // For a first-version file the test stops at firstVersion, before Next, so no line is used up.
  if (!firstVersion && (!reader.Next(line) || !Is(line, "working", 2) ||
                        !DecodeVoice(line.fields[1], record.working)))
    return false;
  for (int k = 1; k <= kKeepSlots; ++k)
    if (!ParseKeep(reader, k, firstVersion, record.kept[k - 1])) return false;
  for (int b = 1; b <= kBankCount; ++b)
    if (!ParseBank(reader, b, record)) return false;
  if (!reader.Next(line) || !Is(line, "end", 1) || !reader.text.empty()) return false;
  // This has to wait until the selection and the banks have been read, as it looks the voice up in
  // them.
  if (firstVersion) record.working = FirstVersionWorkingVoice(record);
  return true;
}
