#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/paths_windows.h"
#include "support/scoped_env.h"

namespace orvane::test {

const char* const kAppDataVariable = "APPDATA";
const char* const kHomeVariable = "USERPROFILE";
const char* const kCacheVariable = "LOCALAPPDATA";

// Through the C runtime's wide environment: it keeps its narrow copy and the
// system's environment (what GetEnvironmentVariableW reads) in step.
std::optional<std::string> get_env(const char* name) {
  if (const wchar_t* v = _wgetenv(wide_text(name).c_str())) return utf8_text(v);
  return std::nullopt;
}

// The C runtime removes a variable set to an empty value, so an empty value
// is set on the system's environment only (where the program reads it).
void set_env(const char* name, const std::string& value) {
  if (value.empty()) {
    unset_env(name);
    SetEnvironmentVariableW(wide_text(name).c_str(), L"");
    return;
  }
  _wputenv_s(wide_text(name).c_str(), wide_text(value).c_str());
}

void unset_env(const char* name) { _wputenv_s(wide_text(name).c_str(), L""); }

}  // namespace orvane::test
