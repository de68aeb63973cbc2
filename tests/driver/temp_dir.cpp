/*
 * Gives a test a scratch directory to work in, file helpers and a temporary drop of root rights.
 * TempDir changes the whole process's current directory, so relative names given to the helpers
 * resolve inside it while it lives. Nested objects must end in reverse order, since each restores
 * the state it found.
 */
#include "driver/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TempDir::TempDir() {
  previous_ = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "tavrel-test-XXXXXX").generic_string();
  // mkdtemp fills in the X's within pattern's own buffer and creates the directory with mode 0700.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary directory";
  path_ = pattern;
  fs::permissions(path_, fs::perms::all);  // an ordinary user may work in it too
  fs::current_path(path_);
}

TempDir::~TempDir() {
  fs::current_path(previous_);
  std::error_code ignored;
  // The iterator descends only after the loop body, so a directory a test locked is opened before
  // its entries are read.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void WriteFileBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream out(SystemName(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << name;
}

Bytes ReadFileBytes(const std::string& name) {
  std::ifstream in(SystemName(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& name) {
  const Bytes bytes = ReadFileBytes(name);
  return std::string(bytes.begin(), bytes.end());
}

bool PathExists(const std::string& name) {
  std::error_code ignored;
  // The link itself is examined, so a dangling symlink counts as existing.
  return fs::symlink_status(SystemName(name), ignored).type() != fs::file_type::not_found;
}

std::vector<std::string> DirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SystemName(directory)))
    names.push_back(NameOfPath(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
constexpr uid_t kNobody = 65534;
}

ActAsOrdinaryUser::ActAsOrdinaryUser() {
  if (geteuid() != 0) return;
  // The group goes first: without root's effective uid, setegid would be refused.
  if (setegid(kNobody) != 0 || seteuid(kNobody) != 0) {
    ADD_FAILURE() << "cannot act as an ordinary user";
    return;
  }
  switched_ = true;
}

ActAsOrdinaryUser::~ActAsOrdinaryUser() {
  if (!switched_) return;
  // Root's uid comes back first, as setegid needs it.
  if (seteuid(0) != 0 || setegid(0) != 0) ADD_FAILURE() << "cannot return to root";
}
