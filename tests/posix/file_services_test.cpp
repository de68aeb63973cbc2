// The file services on what only POSIX has: FIFOs, devices, symbolic links,
// the umask, a read-only mount, the pids of ended saves, the one drive and
// the process's environment strings.
#include "platform/file_services.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/temp_dir.h"
#include "platform/file_services_fixture.h"

// The fixture's tests set up entries by relative name in a directory of their own, which is the
// current one, call the file services and look at what is found, opened or left there. Work that
// must stay out of this process, such as the private mount, runs in forked children that leave
// through _exit and answer with their exit status. The drive and environment tests work on process
// state instead and need no fixture.
extern char** environ;

namespace fs = std::filesystem;

namespace {

TEST_F(FileServicesTest, FileSearchFindsOrdinaryFilesInNameOrderIgnoringCase) {
  for (const char* name : {"b.480", "A.480", "c.SYX", "Zeta.480", ".hidden.480"})
    WriteFileBytes(name, {1});
  fs::create_directory("sub.480");
  ASSERT_EQ(mkfifo("pipe.480", 0644), 0);
  fs::create_symlink("A.480", "link.480");
  fs::create_symlink("nowhere", "broken.480");
  // The directory, the FIFO, the broken link and .hidden.480 are left out although their names end
  // in .480; link.480 counts because it leads to an ordinary file. In byte order Zeta.480 would
  // come before b.480, since Z is 0x5A and b is 0x62.
  const auto found = FindAll("*.480", kAttrArchive);
  EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"A.480", "b.480", "link.480", "Zeta.480"}));
  EXPECT_EQ(AttributesOf(found, "b.480"), kAttrArchive);
}

TEST_F(FileServicesTest, TheRootHasNoParentEntry) {
  const auto root = FindAll("/*.*", kAttrDirectory);
  // 0xFF stands for a name that was not found. The check for tmp shows that the search did list
  // the root, so the missing parent entry is not just an empty result.
  EXPECT_EQ(AttributesOf(root, ".."), 0xFF);
  EXPECT_NE(AttributesOf(root, "tmp"), 0xFF);
}

// Root may write every file, but not on a read-only file system. The child
// mounts one in a mount namespace of its own, so nothing outside sees it.
constexpr int kNoNamespace = 77;

// Gives kNoNamespace when the set-up is refused, else the sum of the fault bits 1, 2, 4 and 8.
// That sum stays below 77, so the parent can tell the two apart in one exit status.
int CheckOnReadOnlyFileSystem(const std::string& mountPoint) {
  if (unshare(CLONE_NEWNS) != 0) return kNoNamespace;
  // A new namespace keeps the propagation of the mounts it copies. Without this step a shared
  // mount would pass the tmpfs on to the outside.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespace;
  if (mount("none", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) return kNoNamespace;
  const std::string bank = mountPoint + "/bank.480";
  WriteFileBytes(bank, {5, 6});
  // The file has to be written before this remount, as nothing can be written after it.
  if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    return kNoNamespace;
  int faults = 0;
  ByteFileHandle file = OpenByteFile(bank);
  if (!file)
    faults |= 1;
  else if (ReadByteFromFile(file.get()) != 5)
    faults |= 2;
  TextFile* text = OpenTextFile(bank);
  if (!text) faults |= 4;
  CloseTextFile(text);
  if (CreateByteFile(bank)) faults |= 8;
  return faults;
}

TEST_F(FileServicesTest, AFileOnAReadOnlyFileSystemOpensForReading) {
  fs::create_directory("ro");
  const std::string mountPoint = dir_.path() + "/ro";
  const pid_t child = fork();
  // _exit keeps the child from going on with the test and from running destructors and exit
  // handlers that belong to the parent.
  if (child == 0) _exit(CheckOnReadOnlyFileSystem(mountPoint));
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no mount namespace here";
  const int faults = WEXITSTATUS(status);
  EXPECT_FALSE(faults & 1) << "the byte file did not open";
  EXPECT_FALSE(faults & 2) << "the byte file read wrong";
  EXPECT_FALSE(faults & 4) << "the text file did not open";
  EXPECT_FALSE(faults & 8) << "a file was created on a read-only file system";
}

// Opening a FIFO to read waits for a writer, and /dev/zero never ends, so a service that took them
// as files could hang here instead of failing.
TEST_F(FileServicesTest, OnlyRegularFilesAreOpenedSoNothingHangs) {
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe.480", 0666), 0);
  EXPECT_EQ(OpenByteFile("folder"), nullptr);
  EXPECT_EQ(OpenByteFile("pipe.480"), nullptr);
  EXPECT_EQ(OpenTextFile("pipe.480"), nullptr);
  EXPECT_EQ(OpenTextFile("folder"), nullptr);
  EXPECT_EQ(OpenByteFile("/dev/zero"), nullptr);
  EXPECT_EQ(OpenByteFile("*.480"), nullptr);
  EXPECT_EQ(OpenByteFile(""), nullptr);
}

TEST_F(FileServicesTest, ANewFileGetsTheUsualPermissions) {
  // The umask belongs to the whole process, so it is fixed for the save and put back before the
  // checks. With 022 a mode of 0666 becomes 0644.
  const mode_t old = umask(022);
  CreateWith("new.syx", {1});
  umask(old);
  EXPECT_EQ(fs::status("new.syx").permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
}

TEST_F(FileServicesTest, ALinkIsFollowedAndStaysALink) {
  fs::create_directory("real");
  WriteFileBytes("real/bank.480", {1});
  fs::create_symlink("real/bank.480", "link.480");
  CreateWith("link.480", {5, 6});
  EXPECT_TRUE(fs::is_symlink("link.480"));
  EXPECT_EQ(ReadFileBytes("real/bank.480"), (Bytes{5, 6}));
}

// A pid no process has: a child that has ended and been waited for.
pid_t EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status;
  // An ended child keeps its pid as a zombie until it is waited for, and would still pass for a
  // live process.
  waitpid(child, &status, 0);
  return child;
}

std::string TemporaryName(long pid, int n) {
  return ".tavrel-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

TEST_F(FileServicesTest, CreatingRemovesTheStaleTemporaryFilesOfEndedSaves) {
  const pid_t ended = EndedProcessId();
  const std::string stale = TemporaryName(ended, 1), stale2 = TemporaryName(ended, 27);
  // Both pids are alive. Pid 1 may belong to another user, where a signal to it is refused, and
  // that must not be taken for a process that has ended.
  const std::string mine = TemporaryName(getpid(), 9999), init = TemporaryName(1, 3);
  const std::string staleFolder = TemporaryName(ended, 2);
  for (const std::string& name : {stale, stale2, mine, init}) WriteFileBytes(name, {1});
  fs::create_directory(staleFolder);
  fs::create_directory("sub");
  WriteFileBytes("sub/" + stale, {1});
  // Near misses of the name: a pid that is no number, no second number, no leading dot, and more
  // text after .tmp.
  const std::vector<std::string> others = {
      ".tavrel-x-1.tmp", ".tavrel-" + std::to_string(ended) + ".tmp",
      "tavrel-" + std::to_string(ended) + "-1.tmp", TemporaryName(ended, 1) + ".bak"};
  for (const std::string& name : others) WriteFileBytes(name, {1});
  // This save sets off the removal, so every file it might touch has to be there before it.
  CreateWith("bank.480", {1});
  EXPECT_FALSE(PathExists(stale)) << "its process is gone";
  EXPECT_FALSE(PathExists(stale2));
  EXPECT_TRUE(PathExists(mine)) << "a save of a live process";
  EXPECT_TRUE(PathExists(init));
  EXPECT_TRUE(PathExists(staleFolder)) << "only files are removed";
  EXPECT_TRUE(PathExists("sub/" + stale)) << "only in the directory saved into";
  for (const std::string& name : others) EXPECT_TRUE(PathExists(name)) << name;
}

TEST(FileServicesDrives, OneDriveThatIsAlwaysCurrent) {
  EXPECT_EQ(GetCurrentDrive(), 0);
  SetCurrentDrive(2);
  EXPECT_EQ(GetCurrentDrive(), 0);
}

TEST(FileServicesEnvironment, StringsInTheProcesssOrder) {
  // The variable is set before the strings are counted, because setenv can add one and move the
  // environ array.
  ASSERT_EQ(setenv("TAVREL_TEST_VARIABLE", "x=y", 1), 0);
  int n = 0;
  while (environ[n]) ++n;
  ASSERT_EQ(EnvironmentCount(), n);
  // Strings are numbered from 1, so string 1 is environ[0]; 0 and n + 1 fall outside and give an
  // empty string.
  for (int i = 1; i <= n; ++i) EXPECT_EQ(EnvironmentString(i), environ[i - 1]);
  EXPECT_EQ(EnvironmentString(n + 1), "");
  EXPECT_EQ(EnvironmentString(0), "");
  bool seen = false;
  for (int i = 1; i <= n; ++i) seen |= EnvironmentString(i) == "TAVREL_TEST_VARIABLE=x=y";
  EXPECT_TRUE(seen);
  unsetenv("TAVREL_TEST_VARIABLE");
}

}  // namespace
