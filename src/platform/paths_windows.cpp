/*
 * Windows forms of the path helpers: conversion between UTF-8 and UTF-16 for API calls,
 * environment values read through the wide API, bases from APPDATA and LOCALAPPDATA, and arguments
 * from the UTF-16 command line.
 */
#include "platform/paths_windows.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "util/utf8.h"

namespace orvane {

std::wstring wide_text(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = 1;
    const char32_t cp = decode_utf8(utf8, i, len);
    i += len;
    // A code point above U+FFFF becomes a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, giving
    // 0xD800+0x3D=0xD83D, then 0xDC00+0x200=0xDE00.
    if (cp >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

std::string utf8_text(std::wstring_view wide) { return *utf8_of_utf16(wide, false); }

std::optional<std::filesystem::path> app_data_base() { return absolute_env("APPDATA"); }

std::optional<std::filesystem::path> user_cache_dir() { return absolute_env("LOCALAPPDATA"); }

std::optional<std::filesystem::path> env_path(const char* name) {
  // The C runtime's narrow environment is in the local code page; the
  // system's holds the value as it is.
  const std::wstring wide_name = wide_text(name);
  // The buffer starts at 256 units and grows to what the call asks for: a 300-unit value first
  // returns 301, then 300 into the 301-unit buffer.
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return std::nullopt;  // unset, or empty
    if (n < value.size()) {
      value.resize(n);
      return std::filesystem::path(value);
    }
    value.resize(n);  // n counts the terminating null when the buffer was short
  }
}

std::string_view platform_name() { return "windows"; }

// argc and argv are not used; the wide command line replaces them.
std::vector<std::string> program_arguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  // Element 0 is the program's own name and is skipped; the array the call returns is freed with
  // LocalFree.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(utf8_text(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace orvane
