// A private data folder for the database of kept names, for the length of a test: the user's
// real database is never touched, and VORN_STATE (off for the whole suite) is lifted.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "temp_files.h"

namespace vorn::testing {

class StateHome {
 public:
  StateHome() : old_home_(value_of("XDG_DATA_HOME")), old_state_(value_of("VORN_STATE")) {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    unsetenv("VORN_STATE");
  }
  ~StateHome() {
    restore("XDG_DATA_HOME", old_home_);
    restore("VORN_STATE", old_state_);
  }
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;

  std::string folder() const { return (dir_.path() / "vorn").string(); }
  std::string database() const { return folder() + "/vorn.sqlite3"; }
  const TempDir& dir() const { return dir_; }

 private:
  static std::optional<std::string> value_of(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }

  TempDir dir_;
  std::optional<std::string> old_home_;
  std::optional<std::string> old_state_;
};

}  // namespace vorn::testing
