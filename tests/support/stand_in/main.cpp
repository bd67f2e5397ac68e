// A stand-in for a program that Orvane starts (the installer, the file
// manager), for the Windows tests. Started as <folder>\<name>.exe, it writes
// <folder>\<name>.record in UTF-8: its command line exactly as it received it,
// its working folder, the number of its arguments and each argument as the
// system splits the line, one per line, and last the line "end". It then waits (up to 20 s) for
// <folder>\<name>.go to exist, writes <folder>\<name>.done and ends, so a test
// can tell whether whoever started it waited for it.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text, int length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

std::string utf8(const std::wstring& text) { return utf8(text.data(), static_cast<int>(text.size())); }

bool write_whole(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

}  // namespace

int main() {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::size_t dot = self.rfind(L'.');
  const std::wstring stem = dot == std::wstring::npos ? self : self.substr(0, dot);

  std::wstring cwd(32768, L'\0');
  cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));

  const wchar_t* line = GetCommandLineW();
  std::string record = utf8(line, lstrlenW(line)) + "\n" + utf8(cwd) + "\n";
  int count = 0;
  wchar_t** args = CommandLineToArgvW(line, &count);
  record += std::to_string(count > 0 ? count - 1 : 0) + "\n";
  for (int i = 1; i < count; ++i) record += utf8(args[i], lstrlenW(args[i])) + "\n";
  if (args != nullptr) LocalFree(args);
  record += "end\n";

  // Whole or not at all under its name; the test reads it until it ends with
  // its last line.
  if (!write_whole(stem + L".record.tmp", record)) return 1;
  if (!MoveFileExW((stem + L".record.tmp").c_str(), (stem + L".record").c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;

  for (int i = 0; i < 2000; ++i) {
    if (GetFileAttributesW((stem + L".go").c_str()) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(10);
  }
  return write_whole(stem + L".done", "done") ? 0 : 1;
}
