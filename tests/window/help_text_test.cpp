// The parameter pages against the voice's field table: every field is
// described on a page of its own group.
#include "window/help_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/voice_fields.h"

namespace {

// The first word of a page's title names the fields' operator.
constexpr const char* kPageGroups[] = {"MODULATOR", "CARRIER", "GLOBAL"};

// The names a page lists at its lines' starts: "LO, HI    key..." lists LO
// and HI, "TREMOLO LEVEL  the..." lists TREMOLO (its first word).
std::vector<std::string> ListedNames(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    line = line.substr(0, line.find("  "));
    while (!line.empty() && line[0] != ' ') {
      const size_t comma = line.find(", ");
      const std::string_view entry = line.substr(0, comma);
      names.emplace_back(entry.substr(0, entry.find(' ')));
      line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 2);
    }
  }
  return names;
}

std::vector<std::string> NamesOnGroupPages(FieldOperator op) {
  const char* group = kPageGroups[static_cast<int>(op)];
  std::vector<std::string> names;
  for (int p = 0; p < kParametersBook.count; ++p) {
    const HelpPage& page = kParametersBook.pages[p];
    if (std::strncmp(page.title, group, std::strlen(group)) != 0) continue;
    for (std::string& name : ListedNames(page.text)) names.push_back(std::move(name));
  }
  return names;
}

TEST(HelpText, EveryFieldIsListedOnItsGroupsPages) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const VoiceField& field = kVoiceFields[i];
    const std::vector<std::string> names = NamesOnGroupPages(field.op);
    EXPECT_NE(std::find(names.begin(), names.end(), field.name), names.end())
        << field.name << " of " << kPageGroups[static_cast<int>(field.op)];
  }
}

}  // namespace
