#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool IsDevNull(int fd) {
  struct stat st, null;
  return fstat(fd, &st) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == null.st_rdev;
}

// In a child, as the streams of the test process must stay. Each bit of the
// exit status is one fault.
int CheckClosedStreamsAreFilled() {
  struct stat before;
  if (fstat(STDOUT_FILENO, &before) != 0) return 64;
  close(STDIN_FILENO);
  close(STDERR_FILENO);
  OpenMissingStandardStreams();
  int faults = 0;
  if (!IsDevNull(STDIN_FILENO) || (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) != O_RDONLY)
    faults |= 1;
  if (!IsDevNull(STDERR_FILENO) || (fcntl(STDERR_FILENO, F_GETFL) & O_ACCMODE) != O_WRONLY)
    faults |= 2;
  struct stat after;
  if (fstat(STDOUT_FILENO, &after) != 0 || after.st_ino != before.st_ino ||
      after.st_dev != before.st_dev)
    faults |= 4;  // an open stream is left as it is
  const int next = open("/dev/null", O_RDONLY);
  if (next <= STDERR_FILENO) faults |= 8;  // no stream is free for the next file
  return faults;
}

TEST(Console, ClosedStandardStreamsAreOpenedOnDevNull) {
  const pid_t child = fork();
  if (child == 0) _exit(CheckClosedStreamsAreFilled());
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
