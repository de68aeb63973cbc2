/*
 * The constructor notes the old value, and the destructor restores it or unsets the variable.
 */
#pragma once
// Sets an environment variable for one scope (nullptr: unset).
#include <cstdlib>
#include <string>

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) had_ = true, old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object.
  const char* name_;
  // Tells a variable that was unset from one set to an empty text.
  bool had_ = false;
  std::string old_;
};
