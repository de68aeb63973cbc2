// The one capped whole-file read under the bank, voice and state files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/temp_dir.h"
#include "platform/file_services.h"

namespace fs = std::filesystem;

namespace {

TEST(WholeFile, AReadTellsMissingReadTooLongAndFailed) {
  TempDir dir;
  WriteFileBytes("five", {'1', '2', '3', '4', '5'});
  WriteFileBytes("empty", {});
  fs::create_directory("directory");
  const struct {
    const char* name;
    size_t cap;
    WholeRead want;
    const char* bytes;
  } cases[] = {
      {"five", 5, WholeRead::Read, "12345"},
      {"five", 6, WholeRead::Read, "12345"},
      {"five", 4, WholeRead::TooLong, "1234"},
      {"five", 0, WholeRead::TooLong, ""},
      {"empty", 0, WholeRead::Read, ""},
      {"none", 4, WholeRead::Missing, ""},
      {"directory", 4, WholeRead::Missing, ""},
      // A regular file of the process's memory: its first page is not mapped.
      {"/proc/self/mem", 4, WholeRead::Failed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cap " + std::to_string(c.cap));
    std::vector<uint8_t> bytes = {'o', 'l', 'd'};
    EXPECT_EQ(ReadWholeFile(DiskPath{c.name}, c.cap, bytes), c.want);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  }
}

}  // namespace
