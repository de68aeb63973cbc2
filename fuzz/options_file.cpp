// The options file's reader: for any text it must not fail, every complaint
// names a line of the text, and what it read written out reads back the same
// with no complaint.
#include "state/options_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SavedOptions read;
  std::vector<OptionsComplaint> complaints;
  ParseOptionsText(text, read, complaints);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (const OptionsComplaint& c : complaints)
    if (c.line < 1 || static_cast<size_t>(c.line) > lines) std::abort();
  const std::string written = FormatOptionsText(read);
  SavedOptions again;
  std::vector<OptionsComplaint> none;
  ParseOptionsText(written, again, none);
  if (!none.empty() || FormatOptionsText(again) != written) std::abort();
  return 0;
}
