// A full disk on POSIX: the process's file size limit (RLIMIT_FSIZE, whose
// signal the suite ignores, so a write past it fails with EFBIG).
#include "driver/disk_faults.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

const char* const kFullDiskReason = "File too large !";

FullDisk::FullDisk(size_t room) {
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  saved_ = limit.rlim_cur;
  limit.rlim_cur = room;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FullDisk::~FullDisk() {
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(saved_);
  setrlimit(RLIMIT_FSIZE, &limit);
}

std::string WhyNoFullDisk() {
  return "";
}

void MakeUnopenableEntry(const std::string& name) {
  ASSERT_EQ(mkfifo(name.c_str(), 0666), 0) << name;
}

void ReleaseUnopenableEntries() {}
