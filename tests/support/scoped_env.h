// The process's environment from tests: values are UTF-8 texts on every
// system, and ScopedEnv sets a variable for one scope.
#pragma once

#include <optional>
#include <string>

namespace orvane::test {

// The variable's value; none when it is not set.
std::optional<std::string> get_env(const char* name);
// Sets the variable (to an empty value too, where the system keeps one).
void set_env(const char* name, const std::string& value);
void unset_env(const char* name);

// The variables that place the user's folders on this system: the folder
// under which the program keeps its data folder ("XDG_CONFIG_HOME" on Linux,
// "APPDATA" on Windows), the user's cache ("XDG_CACHE_HOME", "LOCALAPPDATA")
// and the home folder ("HOME", "USERPROFILE").
extern const char* const kAppDataVariable;
extern const char* const kCacheVariable;
extern const char* const kHomeVariable;

class ScopedEnv {
 public:
  // `value` nullptr: the variable is removed for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name), old_(get_env(name)) { set(value); }
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const char* value) {
    if (value) {
      set_env(name_, value);
    } else {
      unset_env(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

// For the scope, the variables that make this test program run one shard of
// its cases are removed: the test program started again for one named case
// then runs that case, whichever shard the starting one runs.
struct NoTestShards {
  ScopedEnv total{"GTEST_TOTAL_SHARDS", nullptr};
  ScopedEnv index{"GTEST_SHARD_INDEX", nullptr};
};

}  // namespace orvane::test
