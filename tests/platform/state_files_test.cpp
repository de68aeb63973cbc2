/*
 * Tests where the program's per-user files go and how they are read and written. The first test
 * works on environment variables alone and compares the paths built from them. The other two work
 * in a temporary directory, on a read that stops at a cap and on a write that makes missing
 * directories and replaces whatever link stands at the name.
 */
#include "platform/state_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/scoped_env.h"
#include "driver/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(StateFiles, TheDirectoryFollowsTheXdgRuleAndIgnoresRelativePaths) {
  // The first column is given to all three XDG variables at once, so one row checks three base
  // directories. An absolute value wins even without HOME; an unset, empty or relative one falls
  // back to HOME. When HOME is no absolute path either, the result is empty.
  const struct {
    const char* own;   // XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_DATA_HOME; nullptr: unset
    const char* home;  // nullptr: unset
    const char* config;
    const char* state;
    const char* data;
  } cases[] = {
      {"/x", "/h", "/x/tavrel", "/x/tavrel", "/x/tavrel"},
      {nullptr, "/h", "/h/.config/tavrel", "/h/.local/state/tavrel", "/h/.local/share/tavrel"},
      {"", "/h", "/h/.config/tavrel", "/h/.local/state/tavrel", "/h/.local/share/tavrel"},
      {"x/relative", "/h", "/h/.config/tavrel", "/h/.local/state/tavrel", "/h/.local/share/tavrel"},
      {nullptr, "h/relative", "", "", ""},
      {nullptr, "", "", "", ""},
      {nullptr, nullptr, "", "", ""},
      {"/x", nullptr, "/x/tavrel", "/x/tavrel", "/x/tavrel"},
  };
  for (const auto& c : cases) {
    // A null pointer must not reach std::string, so an unset variable gets a text of its own.
    SCOPED_TRACE(std::string(c.own ? c.own : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    ScopedEnv config("XDG_CONFIG_HOME", c.own);
    ScopedEnv state("XDG_STATE_HOME", c.own);
    ScopedEnv data("XDG_DATA_HOME", c.own);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(StateDirectory(XdgBase::Config), c.config);
    EXPECT_EQ(StateDirectory(XdgBase::State), c.state);
    EXPECT_EQ(StateDirectory(XdgBase::Data), c.data);
  }
}

TEST(StateFiles, AReadStopsAtTheCap) {
  TempDir dir;
  WriteFileBytes("five", {'1', '2', '3', '4', '5'});
  fs::create_directory("directory");
  // A file exactly as long as the cap is read whole: five bytes with cap 5. With cap 4 it is
  // TooLong, and the first four bytes are still handed over. A directory counts as Missing, like
  // an absent file or an empty name.
  const struct {
    const char* name;
    size_t cap;
    StateRead want;
    const char* text;
  } cases[] = {
      {"five", 5, StateRead::Read, "12345"}, {"five", 4, StateRead::TooLong, "1234"},
      {"none", 4, StateRead::Missing, ""},   {"directory", 4, StateRead::Missing, ""},
      {"", 4, StateRead::Missing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Old content must be replaced even when nothing could be read.
    std::string text = "old";
    EXPECT_EQ(ReadStateFile(c.name, c.cap, text), c.want);
    EXPECT_EQ(text, c.text);
  }
}

TEST(StateFiles, AWriteMakesTheDirectoryAndReplacesALinkInsteadOfWritingThroughIt) {
  TempDir dir;
  WriteFileBytes("victim", {'v'});
  fs::create_directories("state/tavrel");
  fs::create_symlink(dir.path() + "/victim", "state/tavrel/options");
  // Writing through this link would create "nowhere", which is checked for after the loop.
  fs::create_symlink(dir.path() + "/nowhere", "state/tavrel/dangling");
  for (const char* name : {"options", "dangling", "new"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteStateFile(dir.path() + "/state/tavrel", name, "text\n"));
    const std::string path = dir.path() + "/state/tavrel/" + name;
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ReadFileBytes(path), (Bytes{'t', 'e', 'x', 't', '\n'}));
  }
  EXPECT_EQ(ReadFileBytes("victim"), Bytes{'v'});
  EXPECT_FALSE(PathExists("nowhere"));
  // Neither "made" nor "below" exists yet, so the write has to make both levels.
  ASSERT_TRUE(WriteStateFile(dir.path() + "/made/below", "options", "x"));
  EXPECT_EQ(ReadFileBytes("made/below/options"), Bytes{'x'});
  WriteFileBytes("file", {});
  // A plain file stands where a directory is needed, so the directory cannot be made and the write
  // reports false.
  EXPECT_FALSE(WriteStateFile(dir.path() + "/file/below", "options", "x"));
}

}  // namespace
