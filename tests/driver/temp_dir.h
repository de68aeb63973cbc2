#pragma once
// A fresh temporary directory that is the current directory while it lives,
// and helpers to put files into it and read them back.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class TempDir {
 public:
  TempDir();
  ~TempDir();  // back to the previous directory, everything removed
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_, previous_;
};

// A name as the program holds it (its bytes, UTF-8 on Windows) as the
// system's file calls take it, and back; each system's in tests/posix/ and
// tests/windows/.
std::filesystem::path SystemName(const std::string& name);
std::string NameOfPath(const std::filesystem::path& path);

void WriteFileBytes(const std::string& name, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& name);
std::string ReadFileText(const std::string& name);  // empty when there is none
bool PathExists(const std::string& name);
// The names in a directory, sorted, "." and ".." left out.
std::vector<std::string> DirectoryNames(const std::string& directory = ".");

// While it lives, the process acts as an ordinary user when it runs as root,
// so that permissions are checked as they are for a user (root may write
// every file).
class ActAsOrdinaryUser {
 public:
  ActAsOrdinaryUser();
  ~ActAsOrdinaryUser();
  ActAsOrdinaryUser(const ActAsOrdinaryUser&) = delete;
  ActAsOrdinaryUser& operator=(const ActAsOrdinaryUser&) = delete;

 private:
  bool switched_ = false;
};
