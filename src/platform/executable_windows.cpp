/*
 * Asks the system for the running module's path, doubling a buffer that starts at MAX_PATH until
 * the path fits without filling it.
 */
#include <windows.h>

#include <string>

#include "platform/executable.h"
#include "platform/files.h"

namespace orvane {

namespace fs = std::filesystem;

Result<fs::path> running_executable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return fail(windows_error_text(GetLastError()));
    // A full buffer means the path may have been cut.
    if (n < path.size()) {
      path.resize(n);
      return fs::path(path);
    }
    // Sizes run 260, 520 and so on up to 33280; a path that still fills 33280 gives up with the
    // insufficient-buffer text.
    if (path.size() >= 32768) return fail(windows_error_text(ERROR_INSUFFICIENT_BUFFER));
    path.resize(path.size() * 2);
  }
}

}  // namespace orvane
