#include "driver/state_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string gShared;

// The whole test process: a private state home from the start to the end.
class PrivateStateHome : public ::testing::Environment {
 public:
  // The voice library too: no test reads or writes the user's own.
  PrivateStateHome() : path_(MakeStateHome()) {
    setenv("XDG_STATE_HOME", path_.c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
  }
  ~PrivateStateHome() override { RemoveStateHome(path_); }

 private:
  std::string path_;
};

::testing::Environment* const gProcessStateHome =
    ::testing::AddGlobalTestEnvironment(new PrivateStateHome);

}  // namespace

std::string MakeStateHome() {
  std::string pattern = (fs::temp_directory_path() / "tavrel-state-XXXXXX").generic_string();
  if (!mkdtemp(pattern.data())) return "/nonexistent-tavrel-state";
  // The program's own directory is there: a start after the first, which
  // opens no example banks.
  std::error_code ignored;
  fs::create_directory(pattern + "/tavrel", ignored);
  return pattern;
}

void RemoveStateHome(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

SharedStateHome::SharedStateHome() : path_(MakeStateHome()) {
  gShared = path_;
}

SharedStateHome::~SharedStateHome() {
  gShared.clear();
  RemoveStateHome(path_);
}

const std::string& SharedStateHomePath() {
  return gShared;
}
