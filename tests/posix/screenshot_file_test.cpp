// Screenshots written over what is not a regular file on POSIX: a link, a
// FIFO, a device, a socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/temp_dir.h"
#include "platform/screenshot.h"
#include "platform/screenshot_picture.h"

namespace {

namespace fs = std::filesystem;

// The tests put something other than a regular file under the target's name, have WriteSurfacePng
// write to it and check that the entry keeps its kind. Where the picture can be read back,
// PaintMark comes before the write and ShowsMark looks for the mark in the decoded PNG.
// DirectoryNames shows that no extra file is left beside the target.
class ScreenshotFileTest : public testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(ScreenshotFileTest, ALinkIsFollowedAndStaysALink) {
  fs::create_directory("real");
  WriteFileBytes("real/shot.png", {1, 2, 3});
  // Owner only, 0600, so that a file made afresh with wider permissions would show in the check
  // below.
  fs::permissions("real/shot.png", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/shot.png", "shot.png");
  PaintMark();
  std::string error;
  ASSERT_TRUE(WriteSurfacePng("shot.png", &error)) << error;
  EXPECT_TRUE(fs::is_symlink("shot.png"));
  EXPECT_TRUE(ShowsMark(ReadPng("real/shot.png")));
  EXPECT_EQ(fs::status("real/shot.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"real", "shot.png"}));
  EXPECT_EQ(DirectoryNames("real"), (std::vector<std::string>{"shot.png"}));
}

TEST_F(ScreenshotFileTest, AFifoIsWrittenIntoAndStaysAFifo) {
  ASSERT_EQ(mkfifo("shot.png", 0644), 0);
  // The reader is there before the writer comes, and drains until it is done.
  const int fd = open("shot.png", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::atomic<bool> done{false};
  std::vector<uint8_t> received;
  std::thread reader([&] {
    uint8_t buffer[4096];
    for (;;) {
      // done is read before the pipe is. If it was set by then, every byte is already in the pipe,
      // and an empty read means the end; read afterwards, it could hide bytes that came in
      // between.
      const bool last = done.load();
      const ssize_t got = read(fd, buffer, sizeof buffer);
      // Without a writer read gives 0, and with one but no data it gives -1, so neither alone ends
      // the loop.
      if (got > 0)
        received.insert(received.end(), buffer, buffer + got);
      else if (last)
        break;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  PaintMark();
  std::string error;
  const bool written = WriteSurfacePng("shot.png", &error);
  // Set whether or not the write succeeded, or join would wait for ever. The checks come after
  // join, with the thread finished.
  done = true;
  reader.join();
  close(fd);
  EXPECT_TRUE(written) << error;
  EXPECT_TRUE(ShowsMark(DecodePng(received)));
  EXPECT_TRUE(fs::is_fifo("shot.png"));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"shot.png"}));
}

// A plain open for writing would wait here until a reader came.
TEST_F(ScreenshotFileTest, AFifoNobodyReadsIsAnErrorNotAWait) {
  ASSERT_EQ(mkfifo("shot.png", 0644), 0);
  std::string error;
  EXPECT_FALSE(WriteSurfacePng("shot.png", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_fifo("shot.png"));
}

TEST_F(ScreenshotFileTest, ADeviceIsWrittenIntoAndStaysADevice) {
  // A null device of its own, so that nothing outside the test is at stake.
  if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device";
  std::string error;
  EXPECT_TRUE(WriteSurfacePng("null", &error)) << error;
  EXPECT_TRUE(fs::is_character_file("null"));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"null"}));
}

TEST_F(ScreenshotFileTest, NothingElseThatIsNotARegularFileIsReplaced) {
  fs::create_directory("folder");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // A relative name, since sun_path has room for only 108 bytes on Linux.
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("nowhere", "broken");
  for (const char* name : {"folder", "socket", "broken"}) {
    std::string error;
    EXPECT_FALSE(WriteSurfacePng(name, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // Closing a bound socket leaves its directory entry in place, so the check for a socket below
  // still holds.
  close(listener);
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(fs::is_socket("socket"));
  EXPECT_TRUE(fs::is_symlink("broken"));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"broken", "folder", "socket"}));
}

}  // namespace
