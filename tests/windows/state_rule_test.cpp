// Where the state files live on Windows: the options under %APPDATA%, the
// session and the library under %LOCALAPPDATA%, an absolute XDG variable
// first (the counterpart of the XDG rule's test on POSIX).
#include <gtest/gtest.h>

#include <string>

#include "driver/scoped_env.h"
#include "platform/state_files.h"

namespace {

TEST(WindowsStateRule, TheProfilesFoldersUnlessAnXdgVariableNamesAWholePath) {
  const struct {
    const char* own;    // XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_DATA_HOME; nullptr: unset
    const char* roam;   // APPDATA
    const char* local;  // LOCALAPPDATA
    const char* config;
    const char* state;
  } cases[] = {
      {nullptr, "C:\\u\\Roaming", "C:\\u\\Local", "C:/u/Roaming/Tavrel", "C:/u/Local/Tavrel"},
      {"D:\\x", "C:\\u\\Roaming", "C:\\u\\Local", "D:/x/tavrel", "D:/x/tavrel"},
      {"x\\relative", "C:\\u\\Roaming", "C:\\u\\Local", "C:/u/Roaming/Tavrel", "C:/u/Local/Tavrel"},
      {"", "C:/u/Roaming", "C:/u/Local", "C:/u/Roaming/Tavrel", "C:/u/Local/Tavrel"},
      {nullptr, "relative", "", "", ""},
      {nullptr, nullptr, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.own ? c.own : "(unset)") + " " + (c.roam ? c.roam : "(unset)"));
    ScopedEnv config("XDG_CONFIG_HOME", c.own);
    ScopedEnv state("XDG_STATE_HOME", c.own);
    ScopedEnv data("XDG_DATA_HOME", c.own);
    ScopedEnv roam("APPDATA", c.roam);
    ScopedEnv local("LOCALAPPDATA", c.local);
    EXPECT_EQ(StateDirectory(XdgBase::Config), c.config);
    EXPECT_EQ(StateDirectory(XdgBase::State), c.state);
    EXPECT_EQ(StateDirectory(XdgBase::Data), c.state) << "the library beside the session";
  }
}

}  // namespace
