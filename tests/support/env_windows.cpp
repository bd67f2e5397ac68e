#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/scoped_env.h"

namespace orvane::test {

const char* const kAppDataVariable = "APPDATA";
const char* const kHomeVariable = "USERPROFILE";
const char* const kCacheVariable = "LOCALAPPDATA";

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

// Through the C runtime's wide environment: it keeps its narrow copy and the
// system's environment (what GetEnvironmentVariableW reads) in step.
std::optional<std::string> get_env(const char* name) {
  if (const wchar_t* v = _wgetenv(wide(name).c_str())) return utf8(v);
  return std::nullopt;
}

// The C runtime removes a variable set to an empty value, so an empty value
// is set on the system's environment only (where the program reads it).
void set_env(const char* name, const std::string& value) {
  if (value.empty()) {
    unset_env(name);
    SetEnvironmentVariableW(wide(name).c_str(), L"");
    return;
  }
  _wputenv_s(wide(name).c_str(), wide(value).c_str());
}

void unset_env(const char* name) { _wputenv_s(wide(name).c_str(), L""); }

}  // namespace orvane::test
