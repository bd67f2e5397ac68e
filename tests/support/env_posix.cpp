/*
 * Gives the scoped-environment helpers their POSIX variable names, and reads, sets and removes
 * variables through getenv, setenv with overwrite on, and unsetenv.
 */
#include <cstdlib>

#include "support/scoped_env.h"

namespace orvane::test {

const char* const kAppDataVariable = "XDG_CONFIG_HOME";
const char* const kHomeVariable = "HOME";
const char* const kCacheVariable = "XDG_CACHE_HOME";

std::optional<std::string> get_env(const char* name) {
  if (const char* v = std::getenv(name)) return std::string(v);
  return std::nullopt;
}

void set_env(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

void unset_env(const char* name) { ::unsetenv(name); }

}  // namespace orvane::test
