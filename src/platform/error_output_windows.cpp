#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/error_output.h"
#include "platform/paths_windows.h"

namespace orvane {
namespace {

// A standard handle the process was given: a file, a pipe, a console or a
// device such as NUL.
bool usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

std::mutex& write_mutex() {
  static std::mutex* mutex = new std::mutex();  // never destroyed: any thread may write until the end
  return *mutex;
}

}  // namespace

void set_up_error_output() {
  if (!usable(GetStdHandle(STD_ERROR_HANDLE)) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      SetStdHandle(STD_ERROR_HANDLE, console);
      // What the libraries write through the C runtime goes there too.
      static_cast<void>(std::freopen("CONOUT$", "wb", stderr));
    }
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void write_error_text(std::string_view text) {
  if (text.empty()) return;
  std::lock_guard<std::mutex> lock(write_mutex());
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (!usable(handle)) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows UTF-16 as it stands; bytes it would read in its own
    // code page.
    const std::wstring wide = wide_text(text);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
          written == 0) {
        return;
      }
      done += written;
    }
    return;
  }
  for (std::size_t done = 0; done < text.size();) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

}  // namespace orvane
