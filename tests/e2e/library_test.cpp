// The Library screen in a real window while its scan runs: a close of the
// window ends the program as a quit does (status 0), the scan stopped after
// its batch.
#include "library/library.h"

#include <filesystem>

#include "e2e/user.h"

namespace {

class LibraryWindow : public User {};

TEST_F(LibraryWindow, ACloseWhileTheScanRunsEndsWithStatus0) {
  std::filesystem::create_directories(PathOf("many"));
  const std::vector<uint8_t> bank =
      BankFileBytes({{"One", PatternVoice(1)}, {"Two", PatternVoice(2)}});
  for (int i = 0; i < 4000; ++i) WriteBytes("many/B" + std::to_string(i) + ".480", bank);
  {
    Library library;
    ASSERT_TRUE(OpenLibrary({WorkDir() + "/.local/share/tavrel/library.sqlite"}, library));
    AddCatalogueFolder(*library.catalogue, {PathOf("many")});
  }
  Launch();
  Press(330, 10);
  WaitForText(314, 28, "Find...");
  MoveTo(340, 129);  // Rescan, the seventh row
  WaitForColour(308, 129, 15);
  Release(340, 129);
  WaitForText(10, 8, "Library: Rescan");
  PressCloseButton();
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
