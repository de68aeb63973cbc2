// Every test process gets a configuration directory of its own, so that no
// options file of the user's, nor one another test saved, is ever read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class PrivateConfig : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/tavrel-config-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::string dir_;
};

const auto* const kPrivateConfig = ::testing::AddGlobalTestEnvironment(new PrivateConfig);

}  // namespace
