#pragma once
// Where the program keeps its session file in tests: never the user's own.
// The test process gets a private XDG_STATE_HOME before any test runs (so
// the programs tests start as processes inherit it), and each Session a
// fresh directory of its own, unless a SharedStateHome lives: then every
// Session uses that one, so a second run can find what the first left.
#include <string>

class SharedStateHome {
 public:
  SharedStateHome();
  ~SharedStateHome();
  SharedStateHome(const SharedStateHome&) = delete;
  SharedStateHome& operator=(const SharedStateHome&) = delete;
  const std::string& path() const { return path_; }
  std::string SessionFile() const { return path_ + "/tavrel/session"; }

 private:
  std::string path_;
};

// A new directory to be a state home, holding the program's own directory
// (empty) as a start after the first finds it; RemoveStateHome takes it away.
std::string MakeStateHome();
void RemoveStateHome(const std::string& path);

// The directory a Session starting now should use: the shared one if one
// lives, else empty (the Session makes its own).
const std::string& SharedStateHomePath();
