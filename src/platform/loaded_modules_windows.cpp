#include <windows.h>
// After <windows.h>, which it needs.
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "platform/loaded_modules.h"

namespace orvane {

namespace {

wchar_t lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Whether `name` starts with the ASCII text `prefix`, in any case of letters.
bool starts_with(const wchar_t* name, std::string_view prefix) {
  for (const char c : prefix) {
    if (*name == L'\0' || lower(*name) != lower(static_cast<wchar_t>(static_cast<unsigned char>(c)))) return false;
    ++name;
  }
  return true;
}

}  // namespace

void keep_modules_loaded(std::string_view prefix) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (snapshot == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> found;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
    if (starts_with(entry.szModule, prefix)) found.emplace_back(entry.szModule);
  }
  CloseHandle(snapshot);
  // Pinned, a module stays until the process ends, whatever FreeLibrary is
  // called on it; pinning one twice does nothing more.
  for (const std::wstring& name : found) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name.c_str(), &module);
  }
}

}  // namespace orvane
