/*
 * Turns the text of the options file into a SavedOptions record and back, and swaps single groups
 * of lines in an existing text. ParseOptionsText cuts the text into lines and ApplyLine picks a
 * parser by the key; a parser writes to the record only when its whole value is good, so a bad
 * line leaves the earlier value standing. FormatOptionsText builds a complete new text, while
 * WithWindowPlace and WithControllerMappings drop the lines of their keys and append new ones at
 * the end. No state is kept between calls.
 */
#include "state/options_file.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr char kOn[] = "on";
constexpr char kOff[] = "off";

struct AuditionName {
  AuditionChoice choice;
  const char* name;
};
// Used in both directions: ParseAudition finds the choice by its name, FormatOptionsText the name
// by its choice. A choice without a row here would be left out of the written text.
constexpr AuditionName kAuditionNames[] = {
    {AuditionChoice::Default, "default"},
    {AuditionChoice::Note, "note"},
    {AuditionChoice::Phrase, "phrase"},
    {AuditionChoice::Nothing, "nothing"},
};

// Taking \r as blank lets files with CR LF line ends be read, since lines are cut at \n alone. In
// "  a b " first is 2 and last is 4, so three characters are kept, the inner space among them.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ParseSwitch(std::string_view value, bool& out) {
  if (value == kOn) return out = true, true;
  if (value == kOff) return out = false, true;
  return false;
}

bool ParseAudition(std::string_view value, AuditionChoice& out) {
  for (const AuditionName& row : kAuditionNames)
    if (value == row.name) return out = row.choice, true;
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Texts (a directory, a port's name) are written in double quotes, so that
// every byte comes back as it was, spaces at either end too: inside, \"
// stands for a quote, \\ for a backslash and \xHH for a control byte.
constexpr char kQuote = '"', kEscape = '\\';
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Takes an unsigned char because a plain char may be signed: bytes from 0x80 up would then be
// negative and count as below 0x20.
bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

std::string QuoteText(std::string_view text) {
  std::string quoted(1, kQuote);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == kQuote || c == kEscape) {
      quoted += kEscape;
      quoted += c;
    } else if (IsControl(byte)) {
      // A line feed, 0x0A, becomes \x0A: the high half is 0, the low half 10, the digit A. Written
      // raw, it would cut the value in two when the lines are read back.
      quoted += {kEscape, 'x', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    } else {
      quoted += c;
    }
  }
  return quoted + kQuote;
}

// value[0] must be the opening quote, as ParseText has checked, so the loop starts at 1. The text
// is gathered in a local and reaches out only at a closing quote that ends the value.
bool ParseQuotedText(std::string_view value, std::string& out) {
  std::string text;
  for (size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (c == kQuote) {
      if (i + 1 != value.size()) return false;  // something after the closing quote
      out = std::move(text);
      return true;
    }
    if (IsControl(static_cast<unsigned char>(c))) return false;
    if (c != kEscape) {
      text += c;
      continue;
    }
    if (++i == value.size()) return false;
    if (value[i] == kQuote || value[i] == kEscape) {
      text += value[i];
    } else if (value[i] == 'x' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
               HexDigit(value[i + 2]) >= 0) {
      // For \x41 this gives 4 * 16 + 1 = 65, the letter A. i then stands on the second digit and
      // the loop's own step passes it.
      text += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return false;  // no closing quote
}

// A text without quotes, as older files have it, is taken as it stands (its
// ends trimmed with the line's); only a printable line can be kept so.
bool ParseText(std::string_view value, std::string& out) {
  if (!value.empty() && value[0] == kQuote) return ParseQuotedText(value, out);
  for (const unsigned char c : value)
    if (IsControl(c)) return false;
  out = value;
  return true;
}

// The bytes a message with this status byte takes; 0 for the ones a phrase
// does not hold (system messages).
int MessageLength(uint8_t status) {
  // The mask drops the channel, so 0x93 is looked up as 0x90 and gives 3. A first byte below 0x80
  // is no status byte and gives 0, which ParseEvent refuses.
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 2;
    case 0xF0:
      return 0;
    default:
      return status & 0x80 ? 3 : 0;
  }
}

// One event: "MS HH HH HH", the time in milliseconds and the message in hex.
bool ParseEvent(std::string_view text, uint32_t notBefore, PhraseEvent& event) {
  text = Trim(text);
  size_t i = 0;
  uint64_t ms = 0;
  // Stops once ms is past the limit, so a long row of digits cannot overflow: the last step starts
  // from 60000 at most and ends at 600009 at most.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && ms <= kPhraseMsMax)
    ms = ms * 10 + static_cast<uint64_t>(text[i++] - '0');
  // Refuses a missing time, one over the limit and one earlier than the event before; equal times
  // pass.
  if (i == 0 || ms > kPhraseMsMax || ms < notBefore) return false;
  event.ms = static_cast<uint32_t>(ms);
  event.count = 0;
  while (i < text.size()) {
    if (text[i] != ' ') return false;
    while (i < text.size() && text[i] == ' ') ++i;
    // The count is tested before the store below, as bytes has room for three.
    if (i + 2 > text.size() || event.count == 3) return false;
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0 || (i + 2 < text.size() && text[i + 2] != ' ')) return false;
    event.bytes[event.count++] = static_cast<uint8_t>(high * 16 + low);
    i += 2;
  }
  // The test for no bytes comes first, because bytes[0] is not set when the text holds only a
  // time. "250 90 3C 40" gives ms 250 and three bytes, the length that 0x90 asks for.
  if (event.count == 0 || MessageLength(event.bytes[0]) != event.count) return false;
  for (int b = 1; b < event.count; ++b)
    if (event.bytes[b] & 0x80) return false;
  return true;
}

// Events separated by ",", in time order.
bool ParsePhrase(std::string_view value, std::vector<PhraseEvent>& out) {
  std::vector<PhraseEvent> events;
  // An empty value is valid and clears the phrase; FormatOptionsText writes the key even without
  // events. Otherwise it is all or nothing: one bad event, or a comma at the end, leaves out as it
  // was.
  if (value.empty()) return out.clear(), true;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    PhraseEvent event;
    // The last event's time is the lower bound for the next. When no comma is left, comma - start
    // is still far larger than what remains, and substr stops at the end.
    if (events.size() == kPhraseEventsMax ||
        !ParseEvent(value.substr(start, comma - start), events.empty() ? 0 : events.back().ms,
                    event))
      return false;
    events.push_back(event);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  out = std::move(events);
  return true;
}

// "X Y WIDTH HEIGHT": the window's place and size, a size of 640x480 or more.
bool ParseWindowPlace(std::string_view value, WindowPlace& out) {
  const std::string text(value);
  // Starts from the present record so that a "full-screen" line read earlier is not lost; the two
  // keys may come in either order.
  WindowPlace place = out;
  char end = 0;
  // The final %c catches anything after the fourth number: "10 20 800 600 x" gives 5 conversions,
  // not 4, and is refused.
  if (std::sscanf(text.c_str(), "%d %d %d %d %c", &place.x, &place.y, &place.width, &place.height,
                  &end) != 4 ||
      place.width < 640 || place.height < 480 || place.width > 32767 || place.height > 32767)
    return false;
  place.set = true;
  out = place;
  return true;
}

// "CH CC FIELD": channel 1 to 16, controller 0 to 127, the field's name.
bool ParseLearn(std::string_view value, std::vector<ControllerMapping>& out) {
  const std::string text(value);
  int channel = 0, number = 0, used = 0;
  // %n stores how far the scan came and is not counted in the result, so 2 means both numbers were
  // read. The field's name starts at used.
  if (std::sscanf(text.c_str(), "%d %d %n", &channel, &number, &used) != 2 || used == 0 ||
      channel < 1 || channel > 16 || number < 0 || number > 127)
    return false;
  VoiceFieldId field;
  if (!FindLearnField(Trim(value.substr(static_cast<size_t>(used))), field)) return false;
  // Channels are held from 0, so 1 in the file is stored as 0 and PutControllerMappings adds the 1
  // again. Each line appends, where a repeat of another key replaces the earlier value.
  out.push_back({static_cast<uint8_t>(channel - 1), static_cast<uint8_t>(number), field});
  return true;
}

// Returns the reason a line with that key and value is skipped; empty when
// it was taken.
std::string ApplyLine(std::string_view key, std::string_view value, SavedOptions& o) {
  bool ok;
  if (key == "keep-backup")
    ok = ParseSwitch(value, o.keepBackup);
  else if (key == "midi-thru")
    ok = ParseSwitch(value, o.midiThru);
  else if (key == "inverted-selection")
    ok = ParseSwitch(value, o.invertedSelection);
  else if (key == "startup-dir")
    ok = ParseText(value, o.startupDir);
  else if (key == "midi-in")
    ok = ParseText(value, o.midiIn);
  else if (key == "midi-out")
    ok = ParseText(value, o.midiOut);
  else if (key == "audition")
    ok = ParseAudition(value, o.audition);
  else if (key == "phrase")
    ok = ParsePhrase(value, o.phrase);
  else if (key == "window")
    ok = ParseWindowPlace(value, o.window);
  else if (key == "full-screen")
    ok = ParseSwitch(value, o.window.fullScreen);
  else if (key == "learn")
    ok = ParseLearn(value, o.learn);
  else
    return "unknown key \"" + std::string(key) + "\"";
  if (ok) return {};
  return "bad value for \"" + std::string(key) + "\"";
}

}  // namespace

void ParseOptionsText(std::string_view text, SavedOptions& options,
                      std::vector<OptionsComplaint>& complaints) {
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    // For a last line without a line feed this goes one past the size, which ends the loop.
    start = end + 1;
    // Blank lines and comments are counted too, so that a complaint names the line an editor would
    // show.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // Only the first "=" divides the line; a directory's name may hold more of them.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      complaints.push_back({number, "no \"=\""});
      continue;
    }
    const std::string reason =
        ApplyLine(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), options);
    if (!reason.empty()) complaints.push_back({number, reason});
  }
}

namespace {

void PutWindowPlace(std::string& text, const WindowPlace& place) {
  // The longest text is 75 characters, with four numbers of 11 characters and "off", so 96 bytes
  // hold it and its end.
  char line[96];
  std::snprintf(line, sizeof line, "window = %d %d %d %d\nfull-screen = %s\n", place.x, place.y,
                place.width, place.height, place.fullScreen ? kOn : kOff);
  text += line;
}

void PutControllerMappings(std::string& text, const std::vector<ControllerMapping>& mappings) {
  for (const ControllerMapping& m : mappings)
    text += "learn = " + std::to_string(m.channel + 1) + " " + std::to_string(m.number) + " " +
            LearnFieldName(m.field) + "\n";
}

// The text's lines but those whose key is one of keys.
std::string WithoutKeys(std::string_view text, std::initializer_list<std::string_view> keys) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    // The key of "# window = 1" is "# window", so commented-out lines are kept. A line without "="
    // is kept as well.
    const std::string_view key = Trim(line.substr(0, equals));
    if (equals != std::string_view::npos && std::find(keys.begin(), keys.end(), key) != keys.end())
      continue;
    out += line;
    // Gives the last line a line feed even if it had none, so that what the callers append starts
    // on a line of its own.
    out += '\n';
  }
  return out;
}

}  // namespace

std::string WithWindowPlace(std::string_view text, const WindowPlace& place) {
  std::string out = WithoutKeys(text, {"window", "full-screen"});
  PutWindowPlace(out, place);
  return out;
}

std::string WithControllerMappings(std::string_view text,
                                   const std::vector<ControllerMapping>& mappings) {
  std::string out = WithoutKeys(text, {"learn"});
  PutControllerMappings(out, mappings);
  return out;
}

std::string FormatOptionsText(const SavedOptions& o) {
  std::string text = "# Tavrel options, written by Options > Save options.\n";
  auto put = [&text](const char* key, std::string_view value) {
    text += key;
    text += " = ";
    text += value;
    text += '\n';
  };
  put("keep-backup", o.keepBackup ? kOn : kOff);
  put("midi-thru", o.midiThru ? kOn : kOff);
  put("inverted-selection", o.invertedSelection ? kOn : kOff);
  if (!o.startupDir.empty()) put("startup-dir", QuoteText(o.startupDir));
  if (!o.midiIn.empty()) put("midi-in", QuoteText(o.midiIn));
  if (!o.midiOut.empty()) put("midi-out", QuoteText(o.midiOut));
  for (const AuditionName& row : kAuditionNames)
    if (row.choice == o.audition) put("audition", row.name);
  std::string phrase;
  for (const PhraseEvent& e : o.phrase) {
    // At most 21 characters are needed: the separator's 2, 10 digits and three bytes of 3 each.
    // This relies on count being 3 or less.
    char part[32];
    int n = std::snprintf(part, sizeof part, "%s%u", phrase.empty() ? "" : ", ", e.ms);
    for (int b = 0; b < e.count; ++b)
      n += std::snprintf(part + n, sizeof part - static_cast<size_t>(n), " %02X", e.bytes[b]);
    phrase += part;
  }
  put("phrase", phrase);
  // A place never set has size 0, which ParseWindowPlace would refuse at the next start.
  if (o.window.set) PutWindowPlace(text, o.window);
  PutControllerMappings(text, o.learn);
  return text;
}
