/*
 * Runs the file services as their callers do and returns results in a form a test can compare: a
 * whole search as a vector, or a whole file written in one call.
 */
#pragma once
// The file services' tests' fixture and readers, shared by the portable
// tests and POSIX's own (tests/posix/file_services_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/temp_dir.h"
#include "platform/file_services.h"

inline std::vector<DirEntry> FindAll(const std::string& mask, uint8_t attributes) {
  std::vector<DirEntry> found;
  DirSearch search;
  DirEntry entry;
  for (bool more = FindFirstEntry(search, mask, attributes, entry); more;
       more = FindNextEntry(search, entry))
    found.push_back(entry);
  return found;
}

inline std::vector<std::string> NamesOf(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

// A name missing from the list gives 0xFF, so comparing it with an expected combination of
// attributes fails.
inline uint8_t AttributesOf(const std::vector<DirEntry>& entries, const std::string& name) {
  for (const DirEntry& e : entries)
    if (e.name == name) return e.attributes;
  return 0xFF;
}

class FileServicesTest : public testing::Test {
 protected:
  TempDir dir_;
};

// A failed ASSERT returns from this helper only; the calling test runs on.
inline void CreateWith(const std::string& name, const Bytes& bytes) {
  ByteFileHandle file = CreateByteFile(name);
  ASSERT_NE(file, nullptr);
  for (uint8_t b : bytes) WriteByteToFile(file.get(), b);
  ASSERT_TRUE(FinishByteFile(std::move(file)));
}
