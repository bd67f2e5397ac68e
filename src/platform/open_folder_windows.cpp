#include "platform/open_folder.h"

#include <windows.h>

#include <system_error>

#include "platform/detached_process.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"

namespace orvane {

bool open_in_file_manager(const std::filesystem::path& folder, const std::string& program) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) return false;
  return start_detached(program, {utf8_of(absolute)}, true).ok();
}

// The system's own explorer.exe, by its full path: a bare name is looked up
// in the working folder before the system's folders, where a program of that
// name that came with a downloaded show would be started instead.
bool open_in_file_manager(const std::filesystem::path& folder) {
  std::wstring windows(MAX_PATH, L'\0');
  const UINT n = GetWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
  if (n == 0 || n >= windows.size()) return false;
  windows.resize(n);
  return open_in_file_manager(folder, utf8_of(std::filesystem::path(windows) / "explorer.exe"));
}

}  // namespace orvane
